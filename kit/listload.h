#pragma once

#include "core/apitypes.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <initializer_list>
#include <optional>

class ApiClient;

// One list a screen reads: where from, with the same parameters as the sync down's
// prefetch (so the offline cache answers exactly), under which key the records
// come when the reply wraps them, and the sentence shown when it fails.
struct ListRequest
{
    QString path;
    QueryParams params;
    QString key;
    QString fallback;
    // A 404 reads as an empty list where it means "none yet" (a school without terms).
    bool notFoundIsEmpty = false;
};

// A list as a read left it: the records, or the text to show, and where it came from.
struct ListLoad
{
    QJsonArray records;
    QString error;
    bool fromOfflineCache = false;
    bool offlineApproximate = false;
    std::optional<QDateTime> cachedAt;
};

// The records of a reply: the payload when it is a list, else the list under `key`
// in the payload or in the body.
ListLoad readList(const ApiResult &result, const ListRequest &request);

// The first of the lists that the offline cache answered, if any: the one the offline notice speaks of.
const ListLoad *firstFromOfflineCache(std::initializer_list<const ListLoad *> loads);

QCoro::Task<ListLoad> loadList(ApiClient &api, ListRequest request);
