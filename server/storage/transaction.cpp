#include "storage/transaction.h"

#include "storage/database.h"

Transaction::Transaction(Database &database)
    : m_database(database)
{
    // IMMEDIATE takes the write lock up front, so two writers wait on the busy
    // timeout instead of failing halfway with SQLITE_BUSY on lock upgrade.
    m_database.executeScript("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_database.executeScript("ROLLBACK");
    } catch (...) {
        // The connection already rolled back on its own (for example after a disk error).
    }
}

void Transaction::commit()
{
    m_database.executeScript("COMMIT");
    m_open = false;
}
