#include "localsettingsstore.h"

#include "corelogging.h"
#include "sqlitedatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

const SqliteDatabase::Migrations migrations = {
    { QStringLiteral(
        "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)") },
};

const QString tag = QStringLiteral("[localSettings]");

} // namespace

LocalSettingsStore::LocalSettingsStore(const QString &databasePath)
    : m_database(std::make_unique<SqliteDatabase>(databasePath, lcLocalSettings, tag))
{
    if (!m_database->open(migrations)) {
        qCWarning(lcLocalSettings).noquote()
            << tag << "Local settings are unavailable, keeping them in memory for this run:"
            << m_database->errorText();
        m_database.reset();
        return;
    }
    load();
}

LocalSettingsStore::~LocalSettingsStore() = default;

QString LocalSettingsStore::defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/quillory-settings.db");
}

void LocalSettingsStore::load()
{
    QSqlQuery query(m_database->connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT key, value FROM settings"))) {
        qCWarning(lcLocalSettings).noquote()
            << tag << "Could not read the local settings:" << query.lastError().text();
        return;
    }
    while (query.next())
        m_values.insert(query.value(0).toString(), query.value(1).toString());
}

std::optional<QString> LocalSettingsStore::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

bool LocalSettingsStore::setValue(const QString &key, const QString &text)
{
    // A null text would be bound as SQL NULL; an empty one is what the caller meant.
    const QString stored = text.isNull() ? QStringLiteral("") : text;
    m_values.insert(key, stored);
    if (!m_database)
        return false;
    if (!m_database->execute(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"),
                             { key, stored })) {
        qCWarning(lcLocalSettings).noquote()
            << tag << "Could not write" << key << ":" << m_database->errorText();
        return false;
    }
    return true;
}

bool LocalSettingsStore::remove(const QString &key)
{
    m_values.remove(key);
    if (!m_database)
        return false;
    if (!m_database->execute(QStringLiteral("DELETE FROM settings WHERE key = ?"), { key })) {
        qCWarning(lcLocalSettings).noquote()
            << tag << "Could not remove" << key << ":" << m_database->errorText();
        return false;
    }
    return true;
}

QStringList LocalSettingsStore::keysWithPrefix(const QString &prefix) const
{
    QStringList keys;
    for (auto it = m_values.lowerBound(prefix); it != m_values.constEnd() && it.key().startsWith(prefix);
         ++it)
        keys.append(it.key());
    return keys;
}
