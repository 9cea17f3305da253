#pragma once

#include <QJsonValue>
#include <QString>

struct CacheEntry
{
    QJsonValue data;
    QString cachedAt; // ISO 8601 in UTC with milliseconds; compared as text
    QString endpoint; // the request path before any "?"
};
