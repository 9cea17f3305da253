#pragma once

#include "storage/statement.h"

#include <QString>

// One SQLite connection. A connection is used by one thread at a time
// (ConnectionPool hands them out); WAL mode lets readers run beside the writer.
class Database final
{
public:
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Statement query(std::string_view sql, std::initializer_list<SqlValue> params = {});
    void execute(std::string_view sql, std::initializer_list<SqlValue> params = {});
    // Runs several statements without parameters, as migrations need.
    void executeScript(const char *sql);

    qint64 scalar(std::string_view sql, std::initializer_list<SqlValue> params = {});

    // True between BEGIN and COMMIT/ROLLBACK on this connection.
    bool inTransaction() const;

private:
    sqlite3 *m_connection = nullptr;
};
