#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

// Bounds the password hashing under way at once. Each Argon2id hash takes 64 MiB, so a storm
// of sign-ins would otherwise take the server's memory and every worker; beyond the slots a
// few callers wait briefly and the rest are told at once that the server is busy.
class HashingSlots final
{
public:
    class Slot final
    {
    public:
        explicit Slot(HashingSlots &slots);
        ~Slot();
        Slot(Slot &&other) noexcept;
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;
        Slot &operator=(Slot &&) = delete;

    private:
        HashingSlots *m_slots;
    };

    HashingSlots(int running, int waiting, std::chrono::milliseconds patience);

    // A slot to hash in, or empty when the server is too busy for more.
    std::optional<Slot> take();

private:
    void release();

    const int m_running;
    const int m_waiting;
    const std::chrono::milliseconds m_patience;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_busy = 0;
    int m_queued = 0;
};
