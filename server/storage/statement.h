#pragma once

#include "storage/sqlvalue.h"

#include <initializer_list>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Rows are read with next() and the typed column getters.
class Statement final
{
public:
    Statement(sqlite3 *connection, std::string_view sql, std::initializer_list<SqlValue> params);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;

    // Steps to the next row; false when the statement has finished.
    bool next();
    // Runs a statement that returns no rows.
    void run();

    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;

private:
    void bind(int index, const SqlValue &value);

    sqlite3 *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};
