/*
 * Serves one page of a school's activity log, newest first, optionally narrowed by area and
 * outcome. Each filter parameter is checked first and becomes either a bound value or a null. The
 * same WHERE text and the same three values then drive both the page query and the total, so the
 * count agrees with the filters. The school comes from the signed-in principal, not from the
 * request.
 */
#include "routes/activitylogroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// Areas are the log's own words ("student", "school_fees_payment"); nothing else reaches the query.
SqlValue moduleFilter(const QString &module)
{
    // One lower-case letter, then up to 39 more letters or underscores: "school_fees_payment"
    // passes, while "Fees" and "fees2" end in a 422.
    static const QRegularExpression word(u"^[a-z][a-z_]{0,39}$"_s);
    // Null switches the condition off in the SQL, so an empty parameter and "all" both select each
    // area.
    if (module.isEmpty() || module == u"all"_s)
        return nullptr;
    if (!word.match(module).hasMatch())
        throw HttpError(422, u"'module' must be an area of the log, such as student or fees."_s);
    return module;
}

SqlValue statusFilter(const QString &status)
{
    if (status.isEmpty() || status == u"all"_s)
        return nullptr;
    if (status != u"success"_s && status != u"failed"_s)
        throw HttpError(422, u"'status' must be success or failed."_s);
    return status;
}

Reply activities(RequestContext &context)
{
    const ListQuery query = context.list(10);
    const QString schoolId = context.principal().schoolId();
    const SqlValue module = moduleFilter(context.parameter("module"));
    const SqlValue status = statusFilter(context.parameter("status"));
    // A numbered placeholder can stand in two places for one bound value. With ?2 null, the left
    // side of its OR is true for each row and the comparison stops mattering. The page query
    // continues with ?4 and ?5, so these numbers must stay as they are.
    constexpr const char *Filter
        = " WHERE school_id = ?1 AND (?2 IS NULL OR module = ?2) AND (?3 IS NULL OR status = ?3)";
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    QJsonArray items;
    // Entries can share a created_at; rowid settles their order, so a row is not repeated or lost
    // between two pages.
    Statement row
        = database.query(std::string("SELECT id, module, action, details, status, staff_id, created_at "
                                     "FROM activity_logs")
                             + Filter + " ORDER BY created_at DESC, rowid DESC LIMIT ?4 OFFSET ?5",
                         { schoolId, module, status, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        items.append(QJsonObject { { u"_id"_s, row.text(0) },
                                   { u"module"_s, row.text(1) },
                                   { u"action"_s, row.text(2) },
                                   { u"details"_s, row.text(3) },
                                   { u"status"_s, row.text(4) },
                                   { u"userId"_s, row.isNull(5) ? QJsonValue() : lookup.staff(row.text(5)) },
                                   { u"createdAt"_s, row.text(6) } });
    }
    const qint64 total = database.scalar(std::string("SELECT COUNT(*) FROM activity_logs") + Filter,
                                         { schoolId, module, status });
    // The request's own filters come back with the page, so a copy kept for later can be told apart.
    QJsonObject page { { u"activities"_s, items },
                       { u"totalActivities"_s, total },
                       { u"page"_s, query.page },
                       { u"limit"_s, query.limit } };
    // With no filter applied the variant holds no QString, and the key is left out of the reply.
    if (const auto *chosen = std::get_if<QString>(&module))
        page.insert(u"module"_s, *chosen);
    if (const auto *chosen = std::get_if<QString>(&status))
        page.insert(u"status"_s, *chosen);
    return Reply::ok({ { u"data"_s, page } });
}

} // namespace

void registerActivityLogRoutes(Router &router)
{
    router.get("/activity-logs/school", Access::onlyRoles(Roles::administrators()), activities);
}
