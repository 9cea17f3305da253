#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class SqliteDatabase;

// The persistent key → text store behind every persisted store (the school
// context, the mutation queue, the workspace layout, secure storage fallbacks).
// Reads are answered from a copy loaded at open; writes go to disk at once on the
// calling thread, so a value handed to setValue is on disk when it returns (a
// queued write must survive the process being killed right after). Without a
// usable database file it keeps working in memory for this run.
class LocalSettingsStore final
{
public:
    explicit LocalSettingsStore(const QString &databasePath);
    ~LocalSettingsStore();
    LocalSettingsStore(const LocalSettingsStore &) = delete;
    LocalSettingsStore &operator=(const LocalSettingsStore &) = delete;

    // The store's file in the user's application data folder.
    static QString defaultDatabasePath();

    bool isPersistent() const { return m_database != nullptr; }

    std::optional<QString> value(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    // False when the value could not be written to disk; it is kept in memory all the same.
    bool setValue(const QString &key, const QString &text);
    bool remove(const QString &key);
    // In key order.
    QStringList keysWithPrefix(const QString &prefix) const;

private:
    void load();

    std::unique_ptr<SqliteDatabase> m_database;
    QMap<QString, QString> m_values;
};
