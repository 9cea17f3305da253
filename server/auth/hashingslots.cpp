/*
 * Counts the hashes under way and the callers queued for one, both under m_mutex, and gives a
 * place back when the Slot holding it is destroyed.
 */
#include "auth/hashingslots.h"

HashingSlots::Slot::Slot(HashingSlots &slots)
    : m_slots(&slots)
{ }

HashingSlots::Slot::~Slot()
{
    if (m_slots)
        m_slots->release();
}

// Clearing the source keeps one place from being released twice.
HashingSlots::Slot::Slot(Slot &&other) noexcept
    : m_slots(std::exchange(other.m_slots, nullptr))
{ }

HashingSlots::HashingSlots(int running, int waiting, std::chrono::milliseconds patience)
    : m_running(running)
    , m_waiting(waiting)
    , m_patience(patience)
{ }

std::optional<HashingSlots::Slot> HashingSlots::take()
{
    std::unique_lock lock(m_mutex);
    // With running 2 and waiting 1, a third caller queues here and a fourth is refused at once.
    if (m_busy >= m_running) {
        if (m_queued >= m_waiting)
            return std::nullopt;
        ++m_queued;
        const bool freed = m_freed.wait_for(lock, m_patience, [this] { return m_busy < m_running; });
        --m_queued;
        if (!freed)
            return std::nullopt;
    }
    ++m_busy;
    return Slot(*this);
}

void HashingSlots::release()
{
    {
        const std::lock_guard lock(m_mutex);
        --m_busy;
    }
    m_freed.notify_one();
}
