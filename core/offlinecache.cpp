#include "offlinecache.h"

#include <QDateTime>

QString endpointOf(const QString &path)
{
    const qsizetype question = path.indexOf(QLatin1Char('?'));
    return question < 0 ? path : path.left(question);
}

void OfflineCache::put(const QString &key, const QJsonValue &data, const QString &path)
{
    CacheEntry entry { data, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), endpointOf(path) };
    const auto found = m_indexByKey.constFind(key);
    if (found != m_indexByKey.constEnd()) {
        m_entries[*found].entry = std::move(entry);
        return;
    }
    m_indexByKey.insert(key, m_entries.size());
    m_entries.push_back({ key, std::move(entry) });
}

std::optional<CacheEntry> OfflineCache::get(const QString &key) const
{
    const auto found = m_indexByKey.constFind(key);
    if (found == m_indexByKey.constEnd())
        return std::nullopt;
    return m_entries[*found].entry;
}

std::optional<CacheEntry> OfflineCache::latestForPath(const QString &path) const
{
    const QString endpoint = endpointOf(path);
    const CacheEntry *latest = nullptr;
    for (const Slot &slot : m_entries) {
        if (slot.entry.endpoint == endpoint && (!latest || slot.entry.cachedAt > latest->cachedAt))
            latest = &slot.entry;
    }
    if (!latest)
        return std::nullopt;
    return *latest;
}

void OfflineCache::clear()
{
    m_entries.clear();
    m_indexByKey.clear();
}
