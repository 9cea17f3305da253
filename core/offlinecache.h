#pragma once

#include "core/cacheentry.h"
#include "core/offlinedatabase.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LocalSettingsStore;
class SerialWorker;

// Remembers the body of every successful read so that the client can keep
// showing data without a network. Lookups are answered from memory only; the
// offline database receives copies of writes on a worker thread, so neither a
// lookup nor a put ever waits for the disk. Stored data is parsed only when it is
// first read: parsing the whole cache at start would take most of the start-up.
class OfflineCache final : public QObject
{
    Q_OBJECT

public:
    // Memory only: nothing survives the run.
    explicit OfflineCache(QObject *parent = nullptr);
    // Mirrored to the offline database at databasePath; legacy copies are taken
    // from settings.
    OfflineCache(LocalSettingsStore &settings, const QString &databasePath, QObject *parent = nullptr);
    // Waits for the writes already handed to the worker.
    ~OfflineCache() override;

    // The offline database's file in the user's application data folder.
    static QString defaultDatabasePath();

    // Loads every stored entry and moves legacy copies from the local settings into the database.
    QCoro::Task<> hydrate();
    // dataText, when given, is data's JSON text as it came: stored as it is, it spares
    // the worker writing the value out again. With data undefined, the text is parsed
    // only when the entry is first read.
    // An entry holding a list or a record is never replaced by data that holds neither
    // (text, a number, null, nothing), nor by a text that proves not to be JSON: a broken
    // reply must not take the place of the good copy that offline reads depend on.
    void put(const QString &key, const QJsonValue &data, const QString &path = {},
             const QByteArray &dataText = {});
    std::optional<CacheEntry> get(const QString &key) const;
    // The newest entry recorded for the endpoint of path (its query string is ignored);
    // among entries written in the same millisecond the one inserted first wins.
    std::optional<CacheEntry> latestForPath(const QString &path) const;
    // Empties memory, the database and the legacy copies.
    QCoro::Task<> clear();

    // Entries whose stored data has not been read yet count as well.
    qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    struct Slot
    {
        QString key;
        QString cachedAt;
        QString endpoint;
        // Parsed from unparsedData on the first read, which then lets go of the text.
        mutable QJsonValue data;
        mutable std::optional<QByteArray> unparsedData;
        // A text put here is checked on the worker; until then the list or record it
        // replaced waits here, to come back if the text is not JSON.
        std::shared_ptr<Slot> replaced;
        quint64 putNumber = 0;

        bool holdsListOrRecord() const;
    };

    void set(Slot slot);
    void writeInBackground(const QString &key, const CacheEntry &entry, const QByteArray &dataText = {});
    // Checks dataText on the worker before it is stored, and reports back which it was.
    void checkAndWriteInBackground(const QString &key, const CacheEntry &entry, const QByteArray &dataText,
                                   quint64 putNumber);
    void onTextChecked(const QString &key, quint64 putNumber, bool readable);
    void takeStoredEntries(std::vector<OfflineDatabase::Row> stored);
    void migrateLegacyCopies();
    // The entry at index with its data parsed, or nothing when the stored data
    // proves unreadable; such an entry is dropped from memory.
    std::optional<CacheEntry> readAt(size_t index) const;
    void drop(size_t index) const;

    // Insertion order matters for ties in latestForPath, so entries live in a
    // vector and the hash only finds a key's place. Reading an entry may drop it
    // (its stored data being unreadable), hence mutable.
    mutable std::vector<Slot> m_entries;
    mutable QHash<QString, size_t> m_indexByKey;
    quint64 m_putCount = 0;

    LocalSettingsStore *m_settings = nullptr;
    // Touched only on the worker thread, through work handed to m_worker.
    std::unique_ptr<OfflineDatabase> m_database;
    std::unique_ptr<SerialWorker> m_worker;
};

QString endpointOf(const QString &path);
