#pragma once

class Database;

// Groups writes so that they land together or not at all; rolls back unless committed.
// Inside another transaction it is a savepoint, so a route may group its own writes
// also when the router already runs the whole request in a transaction.
class Transaction final
{
public:
    explicit Transaction(Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_database;
    bool m_nested = false;
    bool m_open = true;
};
