/*
 * Keeps encoded replies for one generation at a time, with the map, its byte count and its
 * generation changed under one mutex.
 */
#include "http/replycache.h"

QByteArray ReplyCache::find(const std::string &key)
{
    const std::lock_guard lock(m_mutex);
    if (m_storedGeneration != m_generation.load())
        return {};
    const auto found = m_replies.find(key);
    return found == m_replies.end() ? QByteArray() : found->second;
}

void ReplyCache::store(const std::string &key, quint64 generation, const QByteArray &encoded)
{
    const std::lock_guard lock(m_mutex);
    // A reply begun in generation 4 is dropped once a write has moved the count to 5.
    if (generation != m_generation.load())
        return;
    if (m_storedGeneration != generation || m_bytes + encoded.size() > MaxBytes) {
        m_replies.clear();
        m_bytes = 0;
        m_storedGeneration = generation;
    }
    const auto [entry, inserted] = m_replies.try_emplace(key, encoded);
    // A key already present keeps its first reply, so its bytes are not counted twice.
    if (inserted)
        m_bytes += encoded.size();
}

void ReplyCache::invalidate()
{
    const std::lock_guard lock(m_mutex);
    ++m_generation;
    m_replies.clear();
    m_bytes = 0;
}
