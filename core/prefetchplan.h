#pragma once

#include "core/apitypes.h"

#include <QStringList>

// Which lists a sync down warms the offline cache with, and who may read them.
namespace PrefetchPlan {

struct Entry
{
    QString path;
    QueryParams params;
    QStringList roles; // empty: every role
    // The list comes a page at a time and its screen reads every page, `page` 2, 3… after the
    // first until the first reply's `total`: the prefetch reads the same pages, so that the
    // offline cache answers each of them exactly.
    bool paged = false;
};

// A paged list is read no further than this, whatever its `total` says: 50,000 students
// at 500 a page, and no endless reading for a server that miscounts.
constexpr int maximumPages = 100;

// Page `page` of a paged list as its screen asks for it: the first page's parameters,
// followed from the second page on by `page`.
QueryParams pageParams(const QueryParams &firstPage, int page);
// The `limit` among a list's parameters; 0 without one.
qint64 limitOf(const QueryParams &params);
// How many pages the list has by its first page's reply: the reply's `total` over the
// `limit` of the first page's parameters; 1 without a usable total, at most maximumPages.
int pageCount(const QJsonValue &firstPageBody, const QueryParams &firstPage);

// Roles that see the dashboard overview, and the school heads.
const QStringList &overviewRoles();
const QStringList &headRoles();

// The entries for a role (a lower-case staff type), in the order they are sent.
QList<Entry> entriesFor(const QString &role);

// The grouped class reply made flat: a group with a list `classes` gives its
// classes, anything else stands for itself.
QJsonArray flattenClasses(const QJsonValue &reply);

} // namespace PrefetchPlan
