#include "core/offlinedatabase.h"

#include "core/corelogging.h"
#include "core/sqlitedatabase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const SqliteDatabase::Migrations migrations = {
    { QStringLiteral(
        "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, record TEXT NOT NULL)") },
    // Each record's fields get columns of their own, the data kept as the JSON text of
    // its value, so that loading the cache no longer needs to parse every record. Fields
    // missing or not text in a record read as empty, as they did from the record, and
    // records that were not a JSON object never loaded, so they are left behind. The
    // CASE keeps json_type away from text that is not JSON, which it would fail on.
    { QStringLiteral("CREATE TABLE entries_by_column (key TEXT PRIMARY KEY NOT NULL, "
                     "cached_at TEXT NOT NULL, endpoint TEXT NOT NULL, data TEXT)"),
      QStringLiteral("INSERT INTO entries_by_column (key, cached_at, endpoint, data) SELECT key, "
                     "CASE json_type(record, '$.cachedAt') WHEN 'text' THEN record ->> '$.cachedAt' "
                     "ELSE '' END, "
                     "CASE json_type(record, '$.endpoint') WHEN 'text' THEN record ->> '$.endpoint' "
                     "ELSE '' END, "
                     "record -> '$.data' FROM entries "
                     "WHERE CASE WHEN json_valid(record) THEN json_type(record) = 'object' ELSE 0 END"),
      QStringLiteral("DROP TABLE entries"),
      QStringLiteral("ALTER TABLE entries_by_column RENAME TO entries") },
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
    // As a blob the data arrives as the UTF-8 bytes stored, sparing a round trip
    // through UTF-16 of every entry's data.
    if (!query.exec(QStringLiteral(
            "SELECT key, cached_at, endpoint, CAST(data AS BLOB) FROM entries ORDER BY key"))) {
        qCWarning(lcOfflineCache).noquote()
            << tag << "Could not read the offline database:" << query.lastError().text();
        return rows;
    }
    while (query.next()) {
        StoredEntry entry { query.value(1).toString(), query.value(2).toString(), std::nullopt };
        if (!query.isNull(3))
            entry.data = query.value(3).toByteArray();
        rows.emplace_back(query.value(0).toString(), std::move(entry));
    }
    return rows;
}

bool OfflineDatabase::write(const QString &key, const StoredEntry &entry)
{
    if (!m_available)
        return false;
    // Bound as text, not as bytes, so that new rows hold the same type as the migrated ones.
    const QVariant data
        = entry.data ? QVariant(QString::fromUtf8(*entry.data)) : QVariant(QMetaType::fromType<QString>());
    if (!m_database->execute(
            QStringLiteral(
                "INSERT OR REPLACE INTO entries (key, cached_at, endpoint, data) VALUES (?, ?, ?, ?)"),
            { key, entry.cachedAt, entry.endpoint, data })) {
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
