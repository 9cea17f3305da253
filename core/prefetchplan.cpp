/*
 * Holds a fixed table of list requests and works out which of them a given role gets and how many
 * pages a paged list takes. entriesFor() filters the table by role. For a paged entry, pageCount()
 * reads the first reply's total, and pageParams() then builds the request for each later page. The
 * functions keep no state beyond constant lists built on first use, so they can be called in any
 * order.
 */
#include "core/prefetchplan.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace PrefetchPlan {

namespace {

QueryParams limit(int count)
{
    return { { QStringLiteral("limit"), count } };
}

QStringList headsAnd(const QStringList &others)
{
    return headRoles() + others;
}

const QList<Entry> &allEntries()
{
    // Table order is sending order. An empty role list opens an entry to every role, and a
    // trailing true marks it as paged. "/staff" stands twice because its parameters differ, and
    // they are part of the offline cache key.
    static const QList<Entry> entries = {
        { QStringLiteral("/session"), limit(100), {} },
        { QStringLiteral("/term"), limit(100), {} },
        { QStringLiteral("/section"), limit(100), {} },
        { QStringLiteral("/class"), limit(200), {} },
        { QStringLiteral("/subject"), limit(200), {} },
        { QStringLiteral("/student"), limit(500), {}, true },
        { QStringLiteral("/subject-class/get"), limit(200), {} },
        { QStringLiteral("/notification"), limit(100), {} },
        { QStringLiteral("/complain/school"), {}, {} },
        { QStringLiteral("/school-settings"), {}, {} },
        { QStringLiteral("/exam-settings"), {}, {} },
        { QStringLiteral("/attendance/my-classes"), {}, { QStringLiteral("teacher") } },
        { QStringLiteral("/staff"), limit(300), headsAnd({ QStringLiteral("admin-officer") }), true },
        { QStringLiteral("/staff"),
          { { QStringLiteral("staffType"), QStringLiteral("teacher") }, { QStringLiteral("limit"), 300 } },
          headsAnd({ QStringLiteral("admin-officer") }) },
        { QStringLiteral("/teacherClass/history"), {}, headsAnd({ QStringLiteral("admin-officer") }) },
        { QStringLiteral("/result/results"), limit(200),
          headsAnd({ QStringLiteral("exam-officer"), QStringLiteral("teacher") }) },
        { QStringLiteral("/schoolfees"), limit(100), headsAnd({ QStringLiteral("finance-officer") }) },
        { QStringLiteral("/payment/get-all-school-fees-transaction"), limit(200),
          headsAnd({ QStringLiteral("finance-officer") }) },
        { QStringLiteral("/expenses"), limit(200), headsAnd({ QStringLiteral("finance-officer") }) },
        { QStringLiteral("/inventory"), limit(500),
          headsAnd({ QStringLiteral("admin-officer"), QStringLiteral("finance-officer") }) },
        { QStringLiteral("/application"), limit(100),
          headsAnd({ QStringLiteral("admin-officer"), QStringLiteral("exam-officer") }) },
        { QStringLiteral("/calendar"), {}, {} },
    };
    return entries;
}

} // namespace

const QStringList &overviewRoles()
{
    // The four head roles are spelled out again here, so a change to headRoles() does not reach
    // this list.
    static const QStringList roles
        = { QStringLiteral("director"),       QStringLiteral("principal"),     QStringLiteral("head-master"),
            QStringLiteral("head-mistress"),  QStringLiteral("admin-officer"), QStringLiteral("exam-officer"),
            QStringLiteral("finance-officer") };
    return roles;
}

const QStringList &headRoles()
{
    static const QStringList roles = { QStringLiteral("director"), QStringLiteral("principal"),
                                       QStringLiteral("head-master"), QStringLiteral("head-mistress") };
    return roles;
}

QList<Entry> entriesFor(const QString &role)
{
    QList<Entry> entries;
    for (const Entry &entry : allEntries()) {
        // The match is exact and case-sensitive; an unknown role still gets the entries without
        // roles.
        if (entry.roles.isEmpty() || entry.roles.contains(role))
            entries.append(entry);
    }
    return entries;
}

QueryParams pageParams(const QueryParams &firstPage, int page)
{
    QueryParams params = firstPage;
    // Page 1 goes out without a page parameter, so its cache key stays that of the plain first
    // request.
    if (page > 1)
        params.append({ QStringLiteral("page"), page });
    return params;
}

qint64 limitOf(const QueryParams &params)
{
    for (const auto &[name, value] : params) {
        if (name == QLatin1String("limit"))
            return value.toInteger();
    }
    return 0;
}

int pageCount(const QJsonValue &firstPageBody, const QueryParams &firstPage)
{
    const qint64 limit = limitOf(firstPage);
    // A missing or non-numeric total reads as 0 and so ends as one page.
    const qint64 total = firstPageBody.toObject().value(QLatin1String("total")).toInteger();
    // Also keeps a missing limit, read as 0, out of the division below.
    if (limit <= 0 || total <= limit)
        return 1;
    // Bounded before the division rounds up, so that no total can overflow it.
    return int((std::min(total, qint64(maximumPages) * limit) + limit - 1) / limit);
}

// Opens one level of grouping only. A group's own fields are dropped, a group with an empty list
// adds nothing, and a reply that is not an array gives an empty result.
QJsonArray flattenClasses(const QJsonValue &reply)
{
    QJsonArray flat;
    for (const QJsonValue &element : reply.toArray()) {
        const QJsonValue classes = element.toObject().value(QLatin1String("classes"));
        if (classes.isArray()) {
            for (const QJsonValue &item : classes.toArray())
                flat.append(item);
        } else {
            flat.append(element);
        }
    }
    return flat;
}

} // namespace PrefetchPlan
