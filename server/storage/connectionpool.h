#pragma once

#include "storage/database.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// Hands each request thread a connection of its own for the length of a request,
// opening new ones on demand and keeping them for reuse.
class ConnectionPool final
{
public:
    class Lease final
    {
    public:
        Lease(ConnectionPool &pool, std::unique_ptr<Database> database);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

        Database &operator*() const { return *m_database; }
        Database *operator->() const { return m_database.get(); }

    private:
        ConnectionPool &m_pool;
        std::unique_ptr<Database> m_database;
    };

    explicit ConnectionPool(QString path);

    Lease acquire();

private:
    void release(std::unique_ptr<Database> database);

    QString m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Database>> m_idle;
};
