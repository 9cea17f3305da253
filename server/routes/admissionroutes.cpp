/*
 * Runs a school's admissions: staff open, close and reopen cycles, parents send applications to an
 * open cycle without signing in, and staff list and decide on them. The staff handlers take the
 * school from the signed-in principal and put it in their queries, while submit takes it from the
 * cycle the form is sent to. Handlers check their input before they write and refuse by throwing
 * HttpError, except for the rate limit, which answers with a Reply that carries the wait. The
 * column lists and the record builders belong together, because the builders read columns by
 * position.
 */
#include "routes/admissionroutes.h"

#include "auth/temporarypassword.h"
#include "http/httperror.h"
#include "http/ratelimiter.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"

#include <QDate>
#include <QRegularExpression>

#include <httplib.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper bounds handed to the body's text readers. The address has none of its own and gets twice
// the title's, 300.
constexpr int MaxTitleLength = 150;
constexpr int MaxTextLength = 2000;
constexpr int MaxNameLength = 120;
constexpr int MaxShortLength = 60;
// An application is a short form; anything larger is not one.
constexpr size_t MaxApplicationBytes = 16 * 1024;

// Built once on the first call. All the staff routes below share this one list, so a role added
// here gains the lists, the cycles and the decisions together.
const QStringList &admissionsStaff()
{
    static const QStringList roles = Roles::administrators() + QStringList { u"exam-officer"_s };
    return roles;
}

// cycleRecord reads these by position, 0 for the id up to 9 for the count, so a new column belongs
// at the end or the indexes there must move. The query has to name admission_cycles as c. The
// count is worked out on reading, so there is no stored figure to keep in step.
constexpr const char *CycleColumns
    = "c.id, c.title, c.description, c.session_id, c.application_fee, c.start_date, "
      "c.end_date, c.max_applications, c.status, "
      "(SELECT COUNT(*) FROM applications a WHERE a.cycle_id = c.id)";

// Gives a fee without a fraction as an integer: 5000.0 becomes 5000, while 2500.5 stays as it is.
QJsonValue wholeWhenWhole(double value)
{
    return value == std::floor(value) ? QJsonValue(qint64(value)) : QJsonValue(value);
}

QJsonObject cycleRecord(RecordLookup &lookup, const Statement &row)
{
    // When the lookup gives null for the session, the bare id goes out instead, so a client must
    // accept either form in sessionId.
    const QJsonValue session = lookup.session(row.text(3));
    QJsonObject cycle { { u"_id"_s, row.text(0) },
                        { u"title"_s, row.text(1) },
                        { u"description"_s, row.text(2) },
                        { u"sessionId"_s, session.isNull() ? QJsonValue(row.text(3)) : session },
                        { u"applicationFee"_s, wholeWhenWhole(row.real(4)) },
                        { u"startDate"_s, row.text(5) },
                        { u"endDate"_s, row.text(6) },
                        { u"status"_s, row.text(8) },
                        { u"currentApplications"_s, row.integer(9) } };
    // A cycle without a cap has no maxApplications field at all, which a client can tell from a
    // number.
    if (!row.isNull(7))
        cycle.insert(u"maxApplications"_s, row.integer(7));
    return cycle;
}

// Lists the school's cycles, newest first. The rowid settles the order of cycles created at the
// same moment, so that one does not appear on two pages or on none.
Reply cycles(RequestContext &context)
{
    const ListQuery query = context.list(100);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    QJsonArray items;
    Statement row = database.query(std::string("SELECT ") + CycleColumns
                                       + " FROM admission_cycles c WHERE c.school_id = ? "
                                         "ORDER BY c.created_at DESC, c.rowid DESC LIMIT ? OFFSET ?",
                                   { schoolId, qint64(query.limit), qint64(query.offset()) });
    while (row.next())
        items.append(cycleRecord(lookup, row));
    // Counts with the same school filter but without the page limits, so the client can work out
    // how many pages there are.
    const qint64 total
        = database.scalar("SELECT COUNT(*) FROM admission_cycles WHERE school_id = ?", { schoolId });
    return Reply::list(u"data"_s, items, total, query);
}

// Reads a date that must be given. A missing field becomes empty text, which is no valid date, and
// so gets the same 422 as a malformed one; name is the wording put into that message.
QDate requiredDate(const JsonBody &body, const QString &field, const QString &name)
{
    const QString text = body.optionalText(field, 40).value_or(QString()).trimmed();
    // Only the date part counts: 2025-09-01T00:00:00.000Z and 2025-09-01 both give 1 September,
    // whatever follows the tenth character.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        throw HttpError(422, u"Choose the %1."_s.arg(name));
    return date;
}

// The one stored form for dates here. submit reads the first ten characters back, so the year,
// month and day must stay in front.
QString startOfDay(QDate date)
{
    return date.toString(Qt::ISODate) + u"T00:00:00.000Z"_s;
}

// Creates a cycle for the caller's school. Every check comes before the INSERT, so a refused
// request leaves nothing behind, and the first failing check decides the message.
Reply openCycle(RequestContext &context)
{
    const JsonBody body = context.body();
    const QString title = body.optionalText(u"title"_s, MaxTitleLength).value_or(QString()).trimmed();
    const QString description
        = body.optionalText(u"description"_s, MaxTextLength).value_or(QString()).trimmed();
    if (title.isEmpty() || description.isEmpty())
        throw HttpError(422, u"Enter the cycle's title and description."_s);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const QString sessionId = body.optionalText(u"sessionId"_s, 64).value_or(QString());
    // Matching the school as well as the id means another school's session is refused just like
    // one that does not exist.
    if (database.scalar("SELECT COUNT(*) FROM sessions WHERE id = ? AND school_id = ?",
                        { sessionId, schoolId })
        == 0)
        throw HttpError(422, u"Choose one of the school's sessions."_s);
    // The fee has to be sent even when applying is free: 0 passes, a missing fee does not.
    const std::optional<double> fee = body.optionalNumber(u"applicationFee"_s);
    if (!fee || *fee < 0)
        throw HttpError(422, u"The application fee must be a number of naira, 0 or more."_s);
    // The cap may be left out. If given, 50 passes while 0 and 2.5 are refused; a missing one is
    // stored as NULL, which submit takes as no limit.
    const std::optional<double> cap = body.optionalNumber(u"maxApplications"_s);
    if (cap && (*cap < 1 || *cap != std::floor(*cap)))
        throw HttpError(422, u"The cap on applications must be a whole number of at least 1."_s);
    const QDate start = requiredDate(body, u"startDate"_s, u"date the portal opens"_s);
    const QDate end = requiredDate(body, u"endDate"_s, u"date the portal closes"_s);
    // Equal dates pass and make a portal that is open for one day, since submit counts both the
    // first and the last day.
    if (end < start)
        throw HttpError(422, u"The portal cannot close before it opens."_s);
    // A missing status means open. A cycle cannot be created closed; that status comes from
    // setCycleStatus.
    const QString status = body.optionalText(u"status"_s, 10).value_or(u"open"_s);
    if (status != u"open"_s && status != u"draft"_s)
        throw HttpError(422, u"A new cycle is open or a draft."_s);
    const QString id = RecordId::make();
    database.execute(
        "INSERT INTO admission_cycles (id, school_id, title, description, session_id, application_fee, "
        "start_date, end_date, max_applications, status, created_by, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { id, schoolId, title, description, sessionId, *fee, startOfDay(start), startOfDay(end),
          cap ? SqlValue(qint64(*cap)) : SqlValue(nullptr), status, context.principal().staffId(),
          isoNow() });
    return Reply::created({ { u"message"_s, u"Admission cycle %1 opened."_s.arg(title) },
                            { u"data"_s, QJsonObject { { u"_id"_s, id }, { u"status"_s, status } } } });
}

// Closing a closed cycle, or opening an open one, changes nothing and succeeds, so a replay is harmless.
Reply setCycleStatus(RequestContext &context, const QString &status)
{
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    // The title is fetched for the message, and the same query proves that the cycle is the
    // school's own; one of another school gets the 404 too.
    Statement row = database.query("SELECT title FROM admission_cycles WHERE id = ? AND school_id = ?",
                                   { context.pathPart(1), schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such admission cycle."_s);
    const QString title = row.text(0);
    // Only the status changes. A reopened cycle still refuses applications when its closing date
    // has passed or its cap is reached, because submit checks those separately.
    database.execute("UPDATE admission_cycles SET status = ? WHERE id = ? AND school_id = ?",
                     { status, context.pathPart(1), schoolId });
    return Reply::ok({ { u"message"_s,
                         status == u"open"_s ? u"%1 is open for applications."_s.arg(title)
                                             : u"%1 is closed."_s.arg(title) } });
}

// Read by position in applicationRecord, for both the list and the reply to a decision, so the
// order here and the indexes there must change together.
constexpr const char *ApplicationColumns = "id, tracking_id, child_full_name, gender, class_to_be_enrolled, "
                                           "date_of_birth, previous_school, address, "
                                           "parent_full_name, parent_phone, parent_email, payment_status, "
                                           "application_status, review_notes, cycle_id";

// Shapes a row as the client reads it, with the child's details and the parent's email in nested
// records. The last column, the cycle's id, goes out as applicationId, and the application's own
// id is _id.
QJsonObject applicationRecord(const Statement &row)
{
    return { { u"_id"_s, row.text(0) },
             { u"trackingId"_s, row.text(1) },
             { u"childFullName"_s, row.text(2) },
             { u"child"_s,
               QJsonObject { { u"gender"_s, row.text(3) },
                             { u"classToBeEnrolled"_s, row.text(4) },
                             { u"dateOfBirth"_s, row.text(5) },
                             { u"previousSchool"_s, row.text(6) },
                             { u"address"_s, row.text(7) } } },
             { u"parentFullName"_s, row.text(8) },
             { u"parentFullPhoneNumber"_s, row.text(9) },
             { u"parent"_s, QJsonObject { { u"email"_s, row.text(10) } } },
             { u"paymentStatus"_s, row.text(11) },
             { u"applicationStatus"_s, row.text(12) },
             { u"reviewNotes"_s, row.text(13) },
             { u"applicationId"_s, row.text(14) } };
}

// Lists one cycle's applications, oldest first, with the rowid settling equal times so that pages
// do not overlap.
Reply applications(RequestContext &context)
{
    const ListQuery query = context.list(200);
    const QString schoolId = context.principal().schoolId();
    // This parameter holds the id of a cycle, not of a single application.
    const QString cycleId = context.parameter("applicationId");
    Database &database = context.database();
    // Checked first so that an unknown cycle, or another school's, gives a 404 instead of an empty
    // list. It also lets the total below count by cycle alone.
    if (database.scalar("SELECT COUNT(*) FROM admission_cycles WHERE id = ? AND school_id = ?",
                        { cycleId, schoolId })
        == 0)
        throw HttpError(404, u"There is no such admission cycle."_s);
    QJsonArray items;
    Statement row = database.query(std::string("SELECT ") + ApplicationColumns
                                       + " FROM applications WHERE cycle_id = ? AND school_id = ? "
                                         "ORDER BY created_at, rowid LIMIT ? OFFSET ?",
                                   { cycleId, schoolId, qint64(query.limit), qint64(query.offset()) });
    while (row.next())
        items.append(applicationRecord(row));
    const qint64 total = database.scalar("SELECT COUNT(*) FROM applications WHERE cycle_id = ?", { cycleId });
    return Reply::list(u"data"_s, items, total, query);
}

// Records a staff decision. Under review and waitlisted can still be changed, but approved and
// rejected are final: waitlisted to approved goes through, while approved to rejected, or approved
// a second time, gets a 409.
Reply decide(RequestContext &context)
{
    static const QStringList decisions = { u"approved"_s, u"rejected"_s, u"under_review"_s, u"waitlisted"_s };
    const JsonBody body = context.body();
    const QString status = body.optionalText(u"applicationStatus"_s, 20).value_or(QString());
    if (!decisions.contains(status))
        throw HttpError(422, u"An application can be approved, rejected, put under review or waitlisted."_s);
    const QString notes = body.optionalText(u"reviewNotes"_s, MaxTextLength).value_or(QString()).trimmed();
    // The notes are already trimmed, so a reason made of spaces is refused as well.
    if (status == u"rejected"_s && notes.isEmpty())
        throw HttpError(422, u"Give the reason for declining."_s);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    Statement row = database.query("SELECT child_full_name, application_status FROM applications "
                                   "WHERE id = ? AND school_id = ?",
                                   { context.pathPart(1), schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such application."_s);
    const QString name = row.text(0);
    const QString current = row.text(1);
    // A decision stands: a second reviewer's contrary decision must not silently replace it.
    if (current == u"approved"_s || current == u"rejected"_s)
        throw HttpError(409,
                        u"The application of %1 was already %2."_s.arg(
                            name, current == u"approved"_s ? u"accepted"_s : u"declined"_s));
    // The notes are written with each decision, so one sent without notes clears those of an
    // earlier review. The reviewer and the time are likewise those of the latest decision.
    database.execute(
        "UPDATE applications SET application_status = ?, review_notes = ?, reviewed_by = ?, "
        "reviewed_at = ? WHERE id = ? AND school_id = ?",
        { status, notes, context.principal().staffId(), isoNow(), context.pathPart(1), schoolId });
    // Reads the row again so that the reply shows what is now stored. The id alone is enough here,
    // since the first query has tied it to the school.
    Statement updated
        = database.query(std::string("SELECT ") + ApplicationColumns + " FROM applications WHERE id = ?",
                         { context.pathPart(1) });
    // Moves to the row; applicationRecord reads the current row and does not advance by itself.
    updated.next();
    return Reply::ok({ { u"message"_s, u"Decision on %1 recorded."_s.arg(name) },
                       { u"data"_s, applicationRecord(updated) } });
}

// Reads a text that must be given. Trimming comes before the test, so blanks count as missing, but
// maxLength applies to the text as sent, with its outer spaces.
QString requiredText(const JsonBody &body, const QString &field, int maxLength, const QString &name)
{
    const QString text = body.optionalText(field, maxLength).value_or(QString()).trimmed();
    if (text.isEmpty())
        throw HttpError(422, u"Enter the %1."_s.arg(name));
    return text;
}

// Missing and blank texts both come back empty, so callers need a single test for either.
QString optionalText(const JsonBody &body, const QString &field, int maxLength)
{
    return body.optionalText(field, maxLength).value_or(QString()).trimmed();
}

// Takes a nested record out of the body. A missing or null field gives an empty record, so its
// optional fields simply read as absent and requiredText still refuses what must be there; text, a
// number or a list in its place is a 400.
JsonBody part(const JsonBody &body, const QString &field)
{
    const QJsonValue value = body.object().value(field);
    if (!value.isUndefined() && !value.isNull() && !value.isObject())
        throw HttpError(400, u"The field '%1' must be a record."_s.arg(field));
    return JsonBody(value.toObject());
}

// Every sending counts, refused ones too: a flood of bad forms costs the server as much as good ones.
std::optional<Reply> tooManyApplications(RequestContext &context, RateLimiter &applicationLimit)
{
    // Calling take already counts this request, so it must run exactly once per sending. An empty
    // result means the form may go on.
    const std::optional<std::chrono::seconds> wait = applicationLimit.take(clientAddress(context.request()));
    if (!wait)
        return std::nullopt;
    const qint64 seconds = wait->count();
    // The wait goes out twice: in words for the parent and as a number for the Retry-After header.
    return Reply::retryLater(
        429,
        u"Too many applications were sent from this connection. Please wait %1 and try again."_s.arg(
            seconds == 1 ? u"1 second"_s : u"%1 seconds"_s.arg(seconds)),
        *wait);
}

// The parents' form, sent without a staff sign-in: limited per client address, every field
// checked and bounded, and the cycle must be open, within its dates and below its cap.
Reply submit(RequestContext &context, RateLimiter &applicationLimit)
{
    // Comes before the size check, the parsing and the database, so a sender over the limit costs
    // little work and forms refused further down have still been counted.
    if (std::optional<Reply> refusal = tooManyApplications(context, applicationLimit))
        return *refusal;
    // Measured on the raw body before it is parsed. Exactly 16384 bytes still pass.
    if (context.request().body.size() > MaxApplicationBytes)
        throw HttpError(413, u"An application is at most 16 KiB."_s);
    // An optional plus, a digit, then 5 to 18 more digits, spaces or hyphens. 0803 123 4567 fits
    // with 1 and 12 characters; a number with brackets or letters does not.
    static const QRegularExpression phone(u"^\\+?[0-9][0-9 -]{5,18}$"_s);
    Database &database = context.database();
    // Nobody is signed in, so there is no school to filter by. The cycle is found by its id alone,
    // and its own school is the one the application is stored under.
    Statement cycle = database.query("SELECT school_id, status, start_date, end_date, max_applications, "
                                     "(SELECT COUNT(*) FROM applications a WHERE a.cycle_id = c.id) "
                                     "FROM admission_cycles c WHERE id = ?",
                                     { context.pathPart(1) });
    if (!cycle.next())
        throw HttpError(404, u"There is no such admission cycle."_s);
    const QDate today = QDate::currentDate();
    // Whole days are compared, by the server's local date, and both ends are included: a cycle
    // from 1 to 30 September takes applications until the end of the 30th.
    if (cycle.text(1) != u"open"_s || today < QDate::fromString(cycle.text(2).left(10), Qt::ISODate)
        || today > QDate::fromString(cycle.text(3).left(10), Qt::ISODate))
        throw HttpError(409, u"This admission cycle is not taking applications."_s);
    // With a cap of 50, an application is taken while 49 are stored and refused once there are 50.
    // All of the cycle's applications count, rejected ones too; without a cap the check is
    // skipped.
    if (!cycle.isNull(4) && cycle.integer(5) >= cycle.integer(4))
        throw HttpError(409, u"This admission cycle has received all the applications it takes."_s);
    const QString schoolId = cycle.text(0);
    const JsonBody body = context.body();
    const JsonBody child = part(body, u"child"_s);
    const JsonBody parent = part(body, u"parent"_s);
    const QString childName = requiredText(body, u"childFullName"_s, MaxNameLength, u"child's full name"_s);
    const QString parentName
        = requiredText(body, u"parentFullName"_s, MaxNameLength, u"parent's full name"_s);
    const QString parentPhone
        = requiredText(body, u"parentFullPhoneNumber"_s, MaxShortLength, u"parent's phone"_s);
    if (!phone.match(parentPhone).hasMatch())
        throw HttpError(422, u"Enter the parent's phone number in digits."_s);
    // The gender may be left out, but when given it must match one of the two words exactly,
    // capital included.
    const QString gender = optionalText(child, u"gender"_s, 10);
    if (!gender.isEmpty() && gender != u"Male"_s && gender != u"Female"_s)
        throw HttpError(422, u"The child's gender is Male or Female."_s);
    const QString birth = optionalText(child, u"dateOfBirth"_s, 40);
    const QDate born = QDate::fromString(birth.left(10), Qt::ISODate);
    // The date of birth is optional, so only a text that was given has to be a real date. Today is
    // accepted, tomorrow is not.
    if (!birth.isEmpty() && (!born.isValid() || born > today))
        throw HttpError(422, u"Enter the child's date of birth."_s);
    const QString id = RecordId::make();
    // This number is what the parent gets to keep; the record's id is not part of the reply. The
    // year in it is the year of sending.
    const QString trackingId = u"APP-%1-%2"_s.arg(today.year()).arg(TemporaryPassword::make(6).toUpper());
    // The class is checked while these values are being gathered, so a missing one throws before
    // the statement runs and nothing is stored. The payment and application statuses are not named
    // here and start as the table's defaults.
    database.execute(
        "INSERT INTO applications (id, school_id, cycle_id, tracking_id, child_full_name, gender, "
        "class_to_be_enrolled, date_of_birth, previous_school, address, parent_full_name, parent_phone, "
        "parent_email, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { id, schoolId, context.pathPart(1), trackingId, childName, gender,
          requiredText(child, u"classToBeEnrolled"_s, MaxShortLength, u"class applied for"_s),
          born.isValid() ? startOfDay(born) : QString(),
          optionalText(child, u"previousSchool"_s, MaxNameLength),
          optionalText(child, u"address"_s, MaxTitleLength * 2), parentName, parentPhone,
          optionalText(parent, u"email"_s, MaxNameLength), isoNow() });
    return Reply::created(
        { { u"message"_s, u"Application received. Keep the tracking number %1."_s.arg(trackingId) },
          { u"data"_s, QJsonObject { { u"trackingId"_s, trackingId } } } });
}

} // namespace

// The limiter is kept by reference in the public route's handler, so it must live as long as the
// router can still call that handler.
void registerAdmissionRoutes(Router &router, RateLimiter &applicationLimit)
{
    const Access staff = Access::onlyRoles(admissionsStaff());
    router.get("/application", staff, cycles);
    router.post("/application", staff, openCycle);
    // The bracketed part of the pattern is the cycle's id, which setCycleStatus reads as
    // pathPart(1). The status is fixed by the route, so a client cannot send one of its own.
    router.patch(R"(/application/([^/]+)/close)", staff,
                 [](RequestContext &context) { return setCycleStatus(context, u"closed"_s); });
    router.patch(R"(/application/([^/]+)/reopen)", staff,
                 [](RequestContext &context) { return setCycleStatus(context, u"open"_s); });
    router.get("/admission", staff, applications);
    router.patch(R"(/admission/([^/]+)/status)", staff, decide);
    // Open to callers without a token, so there may be no principal. submit must therefore never
    // ask the context for one.
    router.post(R"(/public/admission/([^/]+))", Access::anybody(),
                [&applicationLimit](RequestContext &context) { return submit(context, applicationLimit); });
}
