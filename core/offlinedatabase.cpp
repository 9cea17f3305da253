#include "offlinedatabase.h"

#include "corelogging.h"
#include "sqlitedatabase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const SqliteDatabase::Migrations migrations = {
    { QStringLiteral(
        "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, record TEXT NOT NULL)") },
};

const QString tag = QStringLiteral("[offlineCache]");

} // namespace

OfflineDatabase::OfflineDatabase(QString path)
    : m_database(std::make_unique<SqliteDatabase>(std::move(path), lcOfflineCache, tag))
{ }

OfflineDatabase::~OfflineDatabase() = default;

bool OfflineDatabase::open()
{
    m_available = m_database->open(migrations);
    if (!m_available) {
        qCWarning(lcOfflineCache).noquote()
            << tag << "Offline database unavailable, using memory only:" << m_database->errorText();
    }
    return m_available;
}

std::vector<OfflineDatabase::Row> OfflineDatabase::readAll()
{
    std::vector<Row> rows;
    if (!m_available)
        return rows;
    QSqlQuery query(m_database->connection());
    query.setForwardOnly(true);
    // As a blob the record arrives as the UTF-8 bytes stored, sparing a round trip
    // through UTF-16 of every record.
    if (!query.exec(QStringLiteral("SELECT key, CAST(record AS BLOB) FROM entries ORDER BY key"))) {
        qCWarning(lcOfflineCache).noquote()
            << tag << "Could not read the offline database:" << query.lastError().text();
        return rows;
    }
    while (query.next())
        rows.emplace_back(query.value(0).toString(), query.value(1).toByteArray());
    return rows;
}

bool OfflineDatabase::write(const QString &key, const QByteArray &record)
{
    if (!m_available)
        return false;
    if (!m_database->execute(QStringLiteral("INSERT OR REPLACE INTO entries (key, record) VALUES (?, ?)"),
                             { key, QString::fromUtf8(record) })) {
        qCWarning(lcOfflineCache).noquote()
            << tag << "Could not write" << key << "to the offline database:" << m_database->errorText();
        return false;
    }
    return true;
}

bool OfflineDatabase::clear()
{
    if (!m_available)
        return true;
    if (!m_database->execute(QStringLiteral("DELETE FROM entries"))) {
        qCWarning(lcOfflineCache).noquote()
            << tag << "Could not empty the offline database:" << m_database->errorText();
        return false;
    }
    return true;
}
