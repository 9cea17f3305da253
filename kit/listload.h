#pragma once

#include "core/apitypes.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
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
    // For a page, a filter or a search the server answers: the offline cache's copy of
    // another request (another page, filter or search) is no answer for this one.
    bool exactOnly = false;
};

// A list as a read left it: the records, or the text to show, and where it came from.
struct ListLoad
{
    QJsonArray records;
    // The reply's whole body, for what a paged list sends beside its records (totals, figures).
    QJsonObject body;
    QString error;
    bool fromOfflineCache = false;
    bool offlineApproximate = false;
    std::optional<QDateTime> cachedAt;
};

// The records of a reply: the payload when it is a list, else the list under `key`
// in the payload or in the body. A reply holding none of these (HTML, an empty body,
// a number, a record without the list) is a failure to read it, never an empty list.
// A request that is exactOnly, answered offline with another request's copy, gets
// notAvailableOfflineText() and no records.
ListLoad readList(const ApiResult &result, const ListRequest &request);

// The first of the lists that the offline cache answered, if any: the one the offline notice speaks of.
QString notAvailableOfflineText();

const ListLoad *firstFromOfflineCache(std::initializer_list<const ListLoad *> loads);
// The first error among the lists: what a banner shared by them shows, until each list's
// own reload clears its error.
QString firstError(std::initializer_list<const ListLoad *> loads);

// The list as the server gives it; when the server's reply cannot be read, the
// error says so and the records are the offline cache's copy, marked as such, if any.

QCoro::Task<ListLoad> loadList(ApiClient &api, ListRequest request);
