#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

// The encoded replies of school-wide lists, kept until the next write. Every client of a
// school fetches the same lists after each sync, and building a list of a few hundred
// records costs tens of times more than sending it (see docs/performance.md), so one build
// serves them all. Any write through the router empties the cache; a reply built while a
// write was under way is stored under the generation it started in and never served after.
class ReplyCache final
{
public:
    // Beyond this the cache starts over rather than choosing what to drop.
    static constexpr qsizetype MaxBytes = 64 * 1024 * 1024;

    quint64 generation() const { return m_generation.load(); }
    // Empty when there is no reply for the key in the current generation.
    QByteArray find(const std::string &key);
    void store(const std::string &key, quint64 generation, const QByteArray &encoded);
    // After any write.
    void invalidate();

private:
    std::atomic<quint64> m_generation = 0;
    std::mutex m_mutex;
    std::unordered_map<std::string, QByteArray> m_replies;
    quint64 m_storedGeneration = 0;
    qsizetype m_bytes = 0;
};
