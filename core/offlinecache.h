#pragma once

#include "cacheentry.h"

#include <QHash>
#include <QObject>

#include <optional>
#include <vector>

// Remembers the body of every successful read so that the client can keep
// showing data without a network. Lookups are answered from memory only.
class OfflineCache final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void put(const QString &key, const QJsonValue &data, const QString &path = {});
    std::optional<CacheEntry> get(const QString &key) const;
    // The newest entry recorded for the endpoint of path (its query string is ignored);
    // among entries written in the same millisecond the one inserted first wins.
    std::optional<CacheEntry> latestForPath(const QString &path) const;
    void clear();

    qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    struct Slot
    {
        QString key;
        CacheEntry entry;
    };

    // Insertion order matters for ties in latestForPath, so entries live in a
    // vector and the hash only finds a key's place.
    std::vector<Slot> m_entries;
    QHash<QString, size_t> m_indexByKey;
};

QString endpointOf(const QString &path);
