/*
 * Serves the lists of a school's sessions, terms and sections, creates new ones, and makes a
 * session or a term the current one. A create reads and checks the form first, then opens a
 * transaction for the duplicate check and the insert, and after the commit reads the new row back
 * for the reply. The SELECT texts and row converters are shared by the lists and by those single
 * reads, so both give a record the same shape. Sessions and terms start inactive and are linked:
 * both activations update the two tables in one transaction to keep the current term inside the
 * current session.
 */
#include "routes/academicperiodroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/schoollist.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QRegularExpression>

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxNameLength = 100;
constexpr int MaxDateLength = 40;
// The exact spellings a term may have; the comparison is case-sensitive, so "1ST" is refused. The
// list is also joined into the error text as "1st, 2nd, 3rd".
const QStringList TermNames = { u"1st"_s, u"2nd"_s, u"3rd"_s };

using ToJson = std::function<QJsonObject(const Statement &, RecordLookup &)>;

// Ends inside an open WHERE clause on purpose: the list appends an ORDER BY and loadRecord appends
// " AND id = ?". The school id must stay the first placeholder, since loadRecord binds it first.
constexpr const char *SelectSessions = "SELECT id, name, open_date, close_date, status, created_by "
                                       "FROM sessions WHERE school_id = ?";

// Reads columns by position, so the order here must follow SelectSessions: 0 is the id, 5 is
// created_by. A column added to the SELECT belongs at its end, or these numbers shift.
QJsonObject sessionRecord(const Statement &row, RecordLookup &lookup)
{
    return { { u"_id"_s, row.text(0) },      { u"session"_s, row.text(1) },
             { u"openDate"_s, row.text(2) }, { u"closeDate"_s, row.text(3) },
             { u"status"_s, row.text(4) },   { u"createdBy"_s, lookup.staff(row.text(5)) } };
}

// Both joined tables have an id, a status and a school_id, so the columns carry their table's
// alias; a bare name would be ambiguous to SQL.
constexpr const char *SelectTerms
    = "SELECT t.id, t.term, s.name, t.open_date, t.close_date, t.status, t.created_by FROM terms t "
      "JOIN sessions s ON s.id = t.session_id WHERE t.school_id = ?";

// Field 2 is the session's name taken from the join, such as 2025/2026, not its id.
QJsonObject termRecord(const Statement &row, RecordLookup &lookup)
{
    return { { u"_id"_s, row.text(0) },
             { u"term"_s, row.text(1) },
             { u"session"_s, row.text(2) },
             { u"openDate"_s, row.text(3) },
             { u"closeDate"_s, row.text(4) },
             { u"status"_s, row.text(5) },
             { u"createdBy"_s, lookup.staff(row.text(6)) } };
}

constexpr const char *SelectSections
    = "SELECT id, name, status, created_by, created_at FROM sections WHERE school_id = ?";

QJsonObject sectionRecord(const Statement &row, RecordLookup &lookup)
{
    return { { u"_id"_s, row.text(0) },
             { u"name"_s, row.text(1) },
             { u"status"_s, row.text(2) },
             { u"createdBy"_s, lookup.staff(row.text(3)) },
             { u"createdAt"_s, row.text(4) } };
}

const SchoolList Sessions { u"sessions"_s, 100, "sessions",
                            std::string(SelectSessions) + " ORDER BY open_date DESC", sessionRecord };
// Terms created here store their dates as yyyy-MM-dd, so sorting that text in descending order
// puts the latest start first.
const SchoolList Terms { u"terms"_s, 100, "terms", std::string(SelectTerms) + " ORDER BY t.open_date DESC",
                         termRecord };
// Sections have no dates of their own to sort by, so rowid serves as the order.
const SchoolList Sections { u"sections"_s, 100, "sections", std::string(SelectSections) + " ORDER BY rowid",
                            sectionRecord };

// One record of the caller's school in the shape its list gives; 404 when there is none.
QJsonObject loadRecord(RequestContext &context, const char *select, const char *idColumn, const QString &id,
                       const ToJson &toJson, const QString &missing)
{
    const QString schoolId = context.principal().schoolId();
    RecordLookup lookup(context.database(), schoolId);
    // The school id is part of the condition, so an id that belongs to another school finds no row
    // and gives the same 404 as an unknown one. The column name is pasted into the SQL and must
    // therefore be a literal from this code; the id from the request is bound as a parameter.
    Statement row
        = context.database().query(std::string(select) + " AND " + idColumn + " = ?", { schoolId, id });
    if (!row.next())
        throw HttpError(404, missing);
    return toJson(row, lookup);
}

QJsonObject loadSession(RequestContext &context, const QString &id)
{
    return loadRecord(context, SelectSessions, "id", id, sessionRecord, u"There is no such session."_s);
}

// Passes "t.id" because a plain id would be ambiguous between terms and sessions in the joined
// query.
QJsonObject loadTerm(RequestContext &context, const QString &id)
{
    return loadRecord(context, SelectTerms, "t.id", id, termRecord, u"There is no such term."_s);
}

QJsonObject loadSection(RequestContext &context, const QString &id)
{
    return loadRecord(context, SelectSections, "id", id, sectionRecord, u"There is no such section."_s);
}

// Trims the text so that " 1st " matches the entry "1st" and stored names carry no outer spaces
// into the duplicate checks.
QString requiredName(const JsonBody &body, const QString &field)
{
    return body.requiredText(field, MaxNameLength).trimmed();
}

// The messages reach the people who fill in the forms, so they name a date as the
// forms do ("the start date"), never by its field.
QDateTime requiredDate(const JsonBody &body, const QString &field, const QString &name)
{
    // Built up front because two failures share it: a field that optionalText refuses and a text
    // that does not parse as a date.
    const HttpError unreadable(
        400, u"The %1 must be a date written as YYYY-MM-DD or an ISO 8601 date-time."_s.arg(name));
    std::optional<QString> text;
    // The refusal of optionalText is replaced so that the person filling in the form reads "start
    // date" instead of the field name.
    try {
        text = body.optionalText(field, MaxDateLength);
    } catch (const HttpError &) {
        throw unreadable;
    }
    // An absent or blank field gets its own message, and must be caught before parsing, where
    // blank text would be reported as a badly written date.
    if (!text || text->trimmed().isEmpty())
        throw HttpError(400, u"The %1 is required."_s.arg(name));
    const QDateTime date = parseDateOrDateTime(text->trimmed());
    if (!date.isValid())
        throw unreadable;
    return date;
}

// A start and an end, with the end strictly later once requiredPeriod has returned it.
struct Period
{
    QDateTime open;
    QDateTime close;
};

Period requiredPeriod(const JsonBody &body)
{
    // Braces evaluate their entries from left to right, so when both dates are bad the start date
    // is the one reported.
    const Period period { requiredDate(body, u"openDate"_s, u"start date"_s),
                          requiredDate(body, u"closeDate"_s, u"end date"_s) };
    // Equal moments are refused too: 2025-09-08 for both dates gives a 400.
    if (period.close <= period.open)
        throw HttpError(400, u"The end date must come after the start date."_s);
    return period;
}

// Checks the form with the pattern and the years by arithmetic: 2025/2026 passes because 2026 is
// 2025 + 1, while 2025/2027 matches the pattern but is refused. The static pattern is compiled
// once and reused by later requests.
QString sessionTitle(const JsonBody &body)
{
    const QString title = requiredName(body, u"session"_s);
    static const QRegularExpression years(u"^([0-9]{4})/([0-9]{4})$"_s);
    const QRegularExpressionMatch match = years.match(title);
    if (!match.hasMatch() || match.captured(2).toInt() != match.captured(1).toInt() + 1)
        throw HttpError(400,
                        u"'session' must be two consecutive years written as YYYY/YYYY, e.g. 2025/2026."_s);
    return title;
}

// Sessions and terms are only ever activated: making one current makes the others inactive.
// The status comes in the query, and also in the body for terms.
void requireActivation(RequestContext &context)
{
    // The query wins over the body: with ?status=active the body is not read, and ?status=inactive
    // is refused whatever the body says. The test for an empty body lets a request without one
    // reach the 'status' message below instead of being parsed as JSON.
    QString status = context.parameter("status");
    if (status.isEmpty() && !context.request().body.empty())
        status = context.body().optionalText(u"status"_s, MaxNameLength).value_or(QString());
    if (status != u"active"_s)
        throw HttpError(400,
                        u"'status' must be active: a session or term is made current by activating it."_s);
}

// Called inside the create's transaction, so that two creates of one name cannot both pass.
void refuseDuplicate(Database &database, std::string_view countSql, std::initializer_list<SqlValue> params,
                     const QString &message)
{
    if (database.scalar(countSql, params) > 0)
        throw HttpError(409, message);
}

// The title and dates are checked before the transaction opens, so a badly filled form is refused
// before any query here runs. The new session is inactive; activateSession makes it current.
Reply createSession(RequestContext &context)
{
    const JsonBody body = context.body();
    const QString title = sessionTitle(body);
    const Period period = requiredPeriod(body);
    const Principal &principal = context.principal();
    Database &database = context.database();
    Transaction transaction(database);
    refuseDuplicate(database, "SELECT COUNT(*) FROM sessions WHERE school_id = ? AND name = ?",
                    { principal.schoolId(), title }, u"The session %1 already exists."_s.arg(title));
    const QString id = RecordId::make();
    database.execute("INSERT INTO sessions (id, school_id, name, open_date, close_date, status, created_by, "
                     "created_at) VALUES (?, ?, ?, ?, ?, 'inactive', ?, ?)",
                     { id, principal.schoolId(), title, isoTimestamp(period.open), isoTimestamp(period.close),
                       principal.staffId(), isoNow() });
    transaction.commit();
    return Reply::created(
        { { u"message"_s, u"Session created."_s }, { u"data"_s, loadSession(context, id) } });
}

// The current term belongs to the current session: a term of another session stops being current,
// and the school has no current term until one of the new session's terms is activated.
Reply activateSession(RequestContext &context)
{
    requireActivation(context);
    const QString id = context.pathPart(1);
    // Must come before the updates: it answers 404 for an id the school does not have. Without it,
    // such an id would match no row in the CASE below and every session of the school would turn
    // inactive.
    const QJsonObject session = loadSession(context, id);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    Transaction transaction(database);
    // One statement switches the new session on and the others off. If A is active and B is
    // activated, A becomes inactive and B active.
    database.execute(
        "UPDATE sessions SET status = CASE WHEN id = ? THEN 'active' ELSE 'inactive' END WHERE school_id = ?",
        { id, schoolId });
    // Terms of the activated session keep their status, so activating the session that is already
    // current does not lose its current term.
    database.execute("UPDATE terms SET status = 'inactive' WHERE school_id = ? AND session_id <> ?",
                     { schoolId, id });
    transaction.commit();
    // The session is loaded again because the copy read before the updates still holds the old
    // status; its name has not changed, so the message can use it.
    return Reply::ok(
        { { u"message"_s, u"%1 is now the active session."_s.arg(session.value(u"session"_s).toString()) },
          { u"data"_s, loadSession(context, id) } });
}

Reply createTerm(RequestContext &context)
{
    const JsonBody body = context.body();
    const QString term = requiredName(body, u"term"_s);
    if (!TermNames.contains(term))
        throw HttpError(400, u"'term' must be one of: %1."_s.arg(TermNames.join(u", "_s)));
    const QString sessionName = requiredName(body, u"session"_s);
    const Period period = requiredPeriod(body);
    const Principal &principal = context.principal();
    Database &database = context.database();
    Transaction transaction(database);
    QString sessionId;
    {
        Statement row = database.query("SELECT id FROM sessions WHERE school_id = ? AND name = ?",
                                       { principal.schoolId(), sessionName });
        if (!row.next())
            throw HttpError(404, u"There is no session %1: create the session first."_s.arg(sessionName));
        sessionId = row.text(0);
    }
    // The school need not be in this condition, because sessionId was just found among the
    // caller's own sessions. The same term name may exist again under another session.
    refuseDuplicate(database, "SELECT COUNT(*) FROM terms WHERE session_id = ? AND term = ?",
                    { sessionId, term }, u"The %1 term of %2 already exists."_s.arg(term, sessionName));
    const QString id = RecordId::make();
    // Only the calendar day of each date is stored, for example 2025-09-08, unlike sessions, whose
    // dates go through isoTimestamp.
    database.execute("INSERT INTO terms (id, school_id, session_id, term, open_date, close_date, status, "
                     "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, 'inactive', ?, ?)",
                     { id, principal.schoolId(), sessionId, term, period.open.date().toString(Qt::ISODate),
                       period.close.date().toString(Qt::ISODate), principal.staffId(), isoNow() });
    transaction.commit();
    return Reply::created({ { u"message"_s, u"Term created."_s }, { u"data"_s, loadTerm(context, id) } });
}

// The current term belongs to the current session: activating a term activates its session too.
Reply activateTerm(RequestContext &context)
{
    requireActivation(context);
    const QString id = context.pathPart(1);
    // Answers 404 before anything changes. With an unknown id the subquery below would yield NULL,
    // and the updates would leave the school without a current term or session.
    const QJsonObject term = loadTerm(context, id);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    Transaction transaction(database);
    // Covers the terms of all the school's sessions, not just the siblings of this one, so a
    // current term of another session is switched off as well.
    database.execute(
        "UPDATE terms SET status = CASE WHEN id = ? THEN 'active' ELSE 'inactive' END WHERE school_id = ?",
        { id, schoolId });
    database.execute(
        "UPDATE sessions SET status = CASE WHEN id = (SELECT session_id FROM terms WHERE id = ?) "
        "THEN 'active' ELSE 'inactive' END WHERE school_id = ?",
        { id, schoolId });
    transaction.commit();
    return Reply::ok({ { u"message"_s,
                         u"The %1 term of %2 is now the active term."_s.arg(
                             term.value(u"term"_s).toString(), term.value(u"session"_s).toString()) },
                       { u"data"_s, loadTerm(context, id) } });
}

Reply createSection(RequestContext &context)
{
    const QString name = requiredName(context.body(), u"name"_s);
    const Principal &principal = context.principal();
    Database &database = context.database();
    Transaction transaction(database);
    // NOCASE ignores the case of ASCII letters, so "primary" is refused when "Primary" exists. The
    // name is stored as typed, apart from the trimming.
    refuseDuplicate(database, "SELECT COUNT(*) FROM sections WHERE school_id = ? AND name = ? COLLATE NOCASE",
                    { principal.schoolId(), name }, u"A section named %1 already exists."_s.arg(name));
    const QString id = RecordId::make();
    // Unlike sessions and terms, a section is active from the start; no route here activates one.
    database.execute("INSERT INTO sections (id, school_id, name, status, created_by, created_at) "
                     "VALUES (?, ?, ?, 'active', ?, ?)",
                     { id, principal.schoolId(), name, principal.staffId(), isoNow() });
    transaction.commit();
    return Reply::created(
        { { u"message"_s, u"Section created."_s }, { u"data"_s, loadSection(context, id) } });
}

} // namespace

// The three lists may share one reply per school because they are the same for any signed-in
// caller; a list that came to depend on the caller would have to drop that. The group in a pattern
// is what the handler reads with pathPart(1).
void registerAcademicPeriodRoutes(Router &router)
{
    const Access administrators = Access::onlyRoles(Roles::administrators());
    router.get("/session", Access::signedIn().sameReplyForTheSchool(), Sessions);
    router.post("/session/create", administrators, createSession);
    // Despite the word in the path, this makes the named session the active one, and
    // requireActivation demands the status "active".
    router.patch(R"(/session/deactivate/([^/]+))", administrators, activateSession);
    router.get("/term", Access::signedIn().sameReplyForTheSchool(), Terms);
    router.post("/term", administrators, createTerm);
    router.patch(R"(/term/([^/]+))", administrators, activateTerm);
    router.get("/section", Access::signedIn().sameReplyForTheSchool(), Sections);
    router.post("/section/create", administrators, createSection);
}
