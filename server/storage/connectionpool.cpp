/*
 * Keeps idle connections in a mutex-guarded stack; a Lease owns one and its destructor puts it
 * back, so the pool must outlive its leases.
 */
#include "storage/connectionpool.h"

ConnectionPool::Lease::Lease(ConnectionPool &pool, std::unique_ptr<Database> database)
    : m_pool(pool)
    , m_database(std::move(database))
{ }

ConnectionPool::Lease::~Lease()
{
    m_pool.release(std::move(m_database));
}

ConnectionPool::ConnectionPool(QString path)
    : m_path(std::move(path))
{ }

ConnectionPool::Lease ConnectionPool::acquire()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<Database> database = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(database));
        }
    }
    // Opened after the lock is released, so a slow open does not hold up other threads.
    return Lease(*this, std::make_unique<Database>(m_path));
}

void ConnectionPool::release(std::unique_ptr<Database> database)
{
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(database));
}
