#include "routes/complaintroutes.h"

#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"

using namespace Qt::Literals::StringLiterals;

namespace {

Reply complaints(RequestContext &context)
{
    const ListQuery query = context.list(200);
    const Principal &principal = context.principal();
    // The administration handles every ticket of the school; others follow their own.
    const SqlValue sender
        = principal.hasAnyRole(Roles::administrators()) ? SqlValue(nullptr) : SqlValue(principal.staffId());
    Database &database = context.database();
    RecordLookup lookup(database, principal.schoolId());
    QJsonArray items;
    Statement row
        = database.query("SELECT id, subject, message, complain_type, sender_id, status, created_at "
                         "FROM complaints WHERE school_id = ?1 AND (?2 IS NULL OR sender_id = ?2) "
                         "ORDER BY created_at DESC, id LIMIT ?3 OFFSET ?4",
                         { principal.schoolId(), sender, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        QJsonArray replies;
        Statement reply = database.query("SELECT message, sender_model, created_at FROM complaint_replies "
                                         "WHERE complaint_id = ? ORDER BY created_at, rowid",
                                         { row.text(0) });
        while (reply.next()) {
            replies.append(QJsonObject { { u"message"_s, reply.text(0) },
                                         { u"senderModel"_s, reply.text(1) },
                                         { u"createdAt"_s, reply.text(2) } });
        }
        items.append(QJsonObject { { u"_id"_s, row.text(0) },
                                   { u"subject"_s, row.text(1) },
                                   { u"message"_s, row.text(2) },
                                   { u"complainType"_s, row.text(3) },
                                   { u"senderId"_s, lookup.staff(row.text(4)) },
                                   { u"status"_s, row.text(5) },
                                   { u"createdAt"_s, row.text(6) },
                                   { u"replies"_s, replies } });
    }
    const qint64 total = database.scalar(
        "SELECT COUNT(*) FROM complaints WHERE school_id = ?1 AND (?2 IS NULL OR sender_id = ?2)",
        { principal.schoolId(), sender });
    return Reply::list(u"data"_s, items, total, query);
}

} // namespace

void registerComplaintRoutes(Router &router)
{
    router.get("/complain/school", Access::signedIn(), complaints);
}
