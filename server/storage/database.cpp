#include "storage/database.h"

#include "storage/storageerror.h"

#include <sqlite3.h>

namespace {

// Long enough to ride out another connection's write transaction under load.
constexpr int BusyTimeoutMs = 10000;

} // namespace

Database::Database(const QString &path)
{
    const QByteArray file = path.toUtf8();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.constData(), &m_connection, flags, nullptr) != SQLITE_OK) {
        const std::string message = m_connection ? sqlite3_errmsg(m_connection) : "out of memory";
        sqlite3_close(m_connection);
        throw StorageError("open " + file.toStdString() + ": " + message);
    }
    sqlite3_busy_timeout(m_connection, BusyTimeoutMs);
    // FULL makes every acknowledged write survive a power cut, not only a process kill;
    // writes are rare next to reads, so the extra fsync costs little.
    executeScript("PRAGMA journal_mode = WAL;"
                  "PRAGMA synchronous = FULL;"
                  "PRAGMA foreign_keys = ON;");
}

Database::~Database()
{
    sqlite3_close(m_connection);
}

Statement Database::query(std::string_view sql, std::initializer_list<SqlValue> params)
{
    return Statement(m_connection, sql, params);
}

void Database::execute(std::string_view sql, std::initializer_list<SqlValue> params)
{
    query(sql, params).run();
}

void Database::executeScript(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_connection, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StorageError("exec: " + message);
    }
}

qint64 Database::scalar(std::string_view sql, std::initializer_list<SqlValue> params)
{
    Statement statement = query(sql, params);
    return statement.next() ? statement.integer(0) : 0;
}

bool Database::inTransaction() const
{
    return sqlite3_get_autocommit(m_connection) == 0;
}
