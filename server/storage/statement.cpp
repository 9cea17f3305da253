/*
 * Wraps SQLite's cycle of prepare, bind, step and finalize. The constructor compiles the SQL and
 * binds its values, so a constructed statement is ready for next() or run(), and the column
 * getters read the row on which next() last returned true. Failed prepare, bind and step calls end
 * in one helper that throws StorageError with the connection's latest message.
 */
#include "storage/statement.h"

#include "storage/storageerror.h"

#include <sqlite3.h>

namespace {

[[noreturn]] void fail(sqlite3 *connection, const char *step)
{
    throw StorageError(std::string(step) + ": " + sqlite3_errmsg(connection));
}

} // namespace

Statement::Statement(sqlite3 *connection, std::string_view sql, std::initializer_list<SqlValue> params)
    : m_connection(connection)
{
    if (sqlite3_prepare_v2(connection, sql.data(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
        fail(connection, "prepare");
    // SQLite numbers parameters from 1, so the first value in the list goes to the first
    // placeholder.
    int index = 1;
    for (const SqlValue &value : params)
        bind(index++, value);
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement::Statement(Statement &&other) noexcept
    : m_connection(other.m_connection)
    , m_statement(other.m_statement)
{
    // sqlite3_finalize() ignores null, so the moved-from object's destructor does not free the
    // statement a second time.
    other.m_statement = nullptr;
}

void Statement::bind(int index, const SqlValue &value)
{
    int result = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
        result = sqlite3_bind_null(m_statement, index);
    } else if (const auto *number = std::get_if<qint64>(&value)) {
        result = sqlite3_bind_int64(m_statement, index, *number);
    } else if (const auto *real = std::get_if<double>(&value)) {
        result = sqlite3_bind_double(m_statement, index, *real);
    } else {
        const QByteArray utf8 = std::get<QString>(value).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; utf8 is gone before the
        // statement is stepped.
        result = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    if (result != SQLITE_OK)
        fail(m_connection, "bind");
}

bool Statement::next()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    fail(m_connection, "step");
}

void Statement::run()
{
    while (next()) { }
}

QString Statement::text(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // SQL NULL arrives as a null pointer and becomes a null QString. The byte count is read after
    // the text call, which may convert the value to UTF-8.
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
