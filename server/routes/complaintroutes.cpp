/*
 * Lets staff file tickets with their school and the administration file them with the platform,
 * then list, answer and resolve them. What a caller may see is decided in one place:
 * visibleSender() supplies the value that the Visible condition tests, and both the list and
 * visibleTicket() use the pair. Resolving and replying start from visibleTicket(), so a hidden
 * ticket ends in a 404 before anything else is checked. ticketRecord() builds the shape that lists
 * and replies share, with the ticket's thread inside.
 */
#include "routes/complaintroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxSubjectLength = 150;
constexpr int MaxMessageLength = 5000;
// These two texts are stored in complain_type and compared again when a ticket is resolved or
// answered, so changing one would cut off the tickets already stored.
const QString ToPlatform = u"school-to-admin"_s;
const QString ToSchool = u"staff-to-school"_s;

// ticketRecord() reads these by position, so the two must change together.
constexpr const char *TicketColumns = "id, subject, message, complain_type, sender_id, status, created_at";
// The administration handles every ticket of the school; others see only their own.
constexpr const char *Visible = "school_id = ?1 AND (?2 IS NULL OR sender_id = ?2)";

// The value for ?2 of Visible. NULL makes its "?2 IS NULL" true and so lifts the limit by sender;
// a staff id keeps the limit in force.
SqlValue visibleSender(const Principal &principal)
{
    return principal.hasAnyRole(Roles::administrators()) ? SqlValue(nullptr) : SqlValue(principal.staffId());
}

// Runs a query for the replies of each ticket, so a page of 50 tickets costs 50 of them besides
// the staff lookups. The row must stay on its ticket until this returns, since its columns are
// read after the thread.
QJsonObject ticketRecord(Database &database, RecordLookup &lookup, const Statement &row)
{
    QJsonArray replies;
    // Oldest first; replies with the same time follow their rowid, so a thread reads in the order
    // it was written.
    Statement reply = database.query("SELECT message, sender_model, created_at FROM complaint_replies "
                                     "WHERE complaint_id = ? ORDER BY created_at, rowid",
                                     { row.text(0) });
    while (reply.next()) {
        replies.append(QJsonObject { { u"message"_s, reply.text(0) },
                                     { u"senderModel"_s, reply.text(1) },
                                     { u"createdAt"_s, reply.text(2) } });
    }
    return { { u"_id"_s, row.text(0) },
             { u"subject"_s, row.text(1) },
             { u"message"_s, row.text(2) },
             { u"complainType"_s, row.text(3) },
             { u"senderId"_s, lookup.staff(row.text(4)) },
             { u"status"_s, row.text(5) },
             { u"createdAt"_s, row.text(6) },
             { u"replies"_s, replies } };
}

Reply complaints(RequestContext &context)
{
    const ListQuery query = context.list(200);
    const Principal &principal = context.principal();
    // Worked out once and bound to both statements, so the total counts the same tickets that the
    // pages show.
    const SqlValue sender = visibleSender(principal);
    Database &database = context.database();
    RecordLookup lookup(database, principal.schoolId());
    QJsonArray items;
    Statement row
        = database.query(std::string("SELECT ") + TicketColumns + " FROM complaints WHERE " + Visible
                             + " ORDER BY created_at DESC, id LIMIT ?3 OFFSET ?4",
                         { principal.schoolId(), sender, qint64(query.limit), qint64(query.offset()) });
    while (row.next())
        items.append(ticketRecord(database, lookup, row));
    const qint64 total = database.scalar(std::string("SELECT COUNT(*) FROM complaints WHERE ") + Visible,
                                         { principal.schoolId(), sender });
    return Reply::list(u"data"_s, items, total, query);
}

// The ticket of the path as the caller may see it; 404 for another school's or another
// staff member's ticket, so their existence does not show.
QJsonObject visibleTicket(RequestContext &context)
{
    const Principal &principal = context.principal();
    Database &database = context.database();
    RecordLookup lookup(database, principal.schoolId());
    // The ticket id is ?3, after the two parameters that Visible claims. For an administrator any
    // ticket of the school matches, for others just one they sent.
    Statement row = database.query(std::string("SELECT ") + TicketColumns + " FROM complaints WHERE "
                                       + Visible + " AND id = ?3",
                                   { principal.schoolId(), visibleSender(principal), context.pathPart(1) });
    if (!row.next())
        throw HttpError(404, u"There is no such ticket."_s);
    return ticketRecord(database, lookup, row);
}

// A missing text and one of nothing but spaces get the same 422. The name is the word shown to the
// user and may differ from the field: a ticket's "message" is asked for as the "explanation".
QString requiredText(const JsonBody &body, const QString &field, int maxLength, const QString &name)
{
    const QString text = body.optionalText(field, maxLength).value_or(QString()).trimmed();
    if (text.isEmpty())
        throw HttpError(422, u"Enter the %1."_s.arg(name));
    return text;
}

// The direction comes from the route, not from the body. A body may repeat it in complainType or
// leave it out, but one that contradicts the path is refused, so a ticket cannot be filed the
// wrong way round.
Reply fileTicket(RequestContext &context, const QString &direction)
{
    const JsonBody body = context.body();
    const std::optional<QString> named = body.optionalText(u"complainType"_s, MaxSubjectLength);
    if (named && *named != direction)
        throw HttpError(422, u"'complainType' must be %1 on this path."_s.arg(direction));
    const QString subject = requiredText(body, u"subject"_s, MaxSubjectLength, u"subject"_s);
    const QString message = requiredText(body, u"message"_s, MaxMessageLength, u"explanation"_s);
    const Principal &principal = context.principal();
    const QString id = RecordId::make();
    context.database().execute(
        "INSERT INTO complaints (id, school_id, subject, message, complain_type, "
        "sender_id, status, created_at) VALUES (?, ?, ?, ?, ?, ?, 'pending', ?)",
        { id, principal.schoolId(), subject, message, direction, principal.staffId(), isoNow() });
    // Sends back the id and status alone. "pending" is written here and in the INSERT, so the two
    // must be kept the same.
    return Reply::created({ { u"message"_s, u"Ticket filed: %1."_s.arg(subject) },
                            { u"data"_s, QJsonObject { { u"_id"_s, id }, { u"status"_s, u"pending"_s } } } });
}

// The order of checks decides the answer: a ticket the caller may not see gives 404, one sent to
// the platform gives 403 even to an administrator, and a staff member's own ticket to the school
// gives 403 because they can see it but not close it.
Reply resolve(RequestContext &context)
{
    const QJsonObject ticket = visibleTicket(context);
    // Tickets to the platform are closed by its support team, which works outside any school.
    if (ticket.value(u"complainType"_s).toString() != ToSchool)
        throw HttpError(403, u"Only the platform's support team can resolve a ticket sent to it."_s);
    // The role is checked here because the route is open to all who are signed in.
    if (!context.principal().hasAnyRole(Roles::administrators()))
        throw HttpError(403, u"Only the school's administration can resolve this ticket."_s);
    // The old status is not looked at, so resolving a ticket twice gives the same result and the
    // same reply.
    context.database().execute("UPDATE complaints SET status = 'resolved' WHERE id = ? AND school_id = ?",
                               { ticket.value(u"_id"_s).toString(), context.principal().schoolId() });
    return Reply::ok(
        { { u"message"_s, u"Ticket resolved: %1."_s.arg(ticket.value(u"subject"_s).toString()) } });
}

// Adds a message to a ticket the caller can see and returns the ticket with its whole thread. The
// status plays no part: a resolved ticket can still be answered and stays resolved.
Reply reply(RequestContext &context)
{
    const QJsonObject ticket = visibleTicket(context);
    const QString message = requiredText(context.body(), u"message"_s, MaxMessageLength, u"reply"_s);
    const Principal &principal = context.principal();
    const bool bySender
        = ticket.value(u"senderId"_s).toObject().value(u"_id"_s).toString() == principal.staffId();
    // The thread shows which side spoke: a staff member about their own ticket to the school, or
    // the school (answering them, or writing to the platform).
    const bool staffSide = bySender && ticket.value(u"complainType"_s).toString() == ToSchool;
    const QString side = staffSide ? u"Staff"_s : u"School"_s;
    const QString id = ticket.value(u"_id"_s).toString();
    // complaint_replies is given no school id; the reply is tied to the school through its ticket,
    // which visibleTicket() has already checked.
    context.database().execute("INSERT INTO complaint_replies (id, complaint_id, message, sender_model, "
                               "created_at) VALUES (?, ?, ?, ?, ?)",
                               { RecordId::make(), id, message, side, isoNow() });
    // Read again, because the record fetched at the start lacks the reply just added. It is sent
    // both under data and at the top level.
    const QJsonObject updated = visibleTicket(context);
    return Reply::created({ { u"message"_s, u"Reply posted."_s },
                            { u"data"_s, QJsonObject { { u"complaint"_s, updated } } },
                            { u"complaint"_s, updated } });
}

} // namespace

void registerComplaintRoutes(Router &router)
{
    router.get("/complain/school", Access::signedIn(), complaints);
    // The lambdas fix the direction for each path, and the access rule goes with it: writing to
    // the platform is for administrators, writing to the school for anyone signed in.
    router.post("/complain/school-to-admin", Access::onlyRoles(Roles::administrators()),
                [](RequestContext &context) { return fileTicket(context, ToPlatform); });
    router.post("/complain/staff-to-school", Access::signedIn(),
                [](RequestContext &context) { return fileTicket(context, ToSchool); });
    router.patch(R"(/complain/school/([^/]+)/resolve)", Access::signedIn(), resolve);
    router.post(R"(/complain/school/([^/]+)/reply)", Access::signedIn(), reply);
}
