#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class SqliteDatabase;

// The offline database "quillory-offline": one table "entries" of cache entries
// stored under their keys. It is used only on the offline cache's worker thread.
class OfflineDatabase final
{
public:
    // The data stays JSON text here, so that nothing has to be parsed to load the
    // whole cache; the offline cache parses an entry's data when it is first read.
    struct StoredEntry
    {
        QString cachedAt;
        QString endpoint;
        // None when the entry holds no data value at all.
        std::optional<QByteArray> data;
    };
    using Row = std::pair<QString, StoredEntry>;

    explicit OfflineDatabase(QString path);
    ~OfflineDatabase();
    OfflineDatabase(const OfflineDatabase &) = delete;
    OfflineDatabase &operator=(const OfflineDatabase &) = delete;

    // Logs a warning and leaves the database unavailable when it cannot be opened.
    bool open();
    bool isAvailable() const { return m_available; }

    // In key order; empty when the database is unavailable or cannot be read.
    std::vector<Row> readAll();
    bool write(const QString &key, const StoredEntry &entry);
    bool clear();

private:
    std::unique_ptr<SqliteDatabase> m_database;
    bool m_available = false;
};
