#include "storage/transaction.h"

#include "storage/database.h"

Transaction::Transaction(Database &database)
    : m_database(database)
    , m_nested(database.inTransaction())
{
    // IMMEDIATE takes the write lock up front, so two writers wait on the busy
    // timeout instead of failing halfway with SQLITE_BUSY on lock upgrade.
    m_database.executeScript(m_nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_database.executeScript(m_nested ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
    } catch (...) {
        // The connection already rolled back on its own (for example after a disk error).
    }
}

void Transaction::commit()
{
    m_database.executeScript(m_nested ? "RELEASE nested" : "COMMIT");
    m_open = false;
}
