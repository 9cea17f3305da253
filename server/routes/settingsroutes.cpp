/*
 * Reads and changes two kinds of settings: the CA and exam portals of each term, and the one
 * general settings row of a school. The portal handlers that take an id first call
 * loadExamSettings, which ends the request with a 404 for an unknown id; those that create or
 * change a record also build their reply with it after the commit, so the client sees what was
 * stored. Dates and open flags are changed by separate routes. General settings are merged over
 * the stored row, or over the defaults of GeneralSettings, and written back whole.
 */
#include "routes/settingsroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/gradescale.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxIdLength = 64;
constexpr int MaxDateLength = 40;
constexpr qint64 MaxBranches = 100;
const QStringList RankingMethods = { u"position"_s, u"average"_s };

// Ends inside an open WHERE so that callers can append a further condition or an ORDER BY. The
// join supplies terms.open_date for sorting. examSettingsRecord reads the columns by position, so
// their order must not change alone.
constexpr const char *SelectExamSettings
    = "SELECT e.id, e.session_id, e.term_id, e.ca_open, e.ca_close, e.ca_is_open, e.exam_open, "
      "e.exam_close, e.exam_is_open FROM exam_settings e JOIN terms t ON t.id = e.term_id "
      "WHERE e.school_id = ?";

// Reads three neighbouring columns: firstColumn 3 covers ca_open, ca_close and ca_is_open, and 6
// the same three of the exam. `isOpen` is the stored flag alone; the dates do not affect it.
QJsonObject portal(const Statement &row, int firstColumn)
{
    return { { u"openDate"_s, row.text(firstColumn) },
             { u"closeDate"_s, row.text(firstColumn + 1) },
             { u"isOpen"_s, row.integer(firstColumn + 2) != 0 } };
}

QJsonObject examSettingsRecord(const Statement &row, RecordLookup &lookup)
{
    return { { u"_id"_s, row.text(0) },
             { u"session"_s, lookup.session(row.text(1)) },
             { u"term"_s, lookup.term(row.text(2)) },
             { u"ca"_s, portal(row, 3) },
             { u"exam"_s, portal(row, 6) } };
}

Reply examSettings(RequestContext &context)
{
    Database &database = context.database();
    RecordLookup lookup(database, context.principal().schoolId());
    QJsonArray entries;
    Statement row = database.query(std::string(SelectExamSettings) + " ORDER BY t.open_date",
                                   { context.principal().schoolId() });
    while (row.next())
        entries.append(examSettingsRecord(row, lookup));
    return Reply::ok({ { u"data"_s, entries } });
}

// Doubles as the existence check of the handlers that change a record: an id that is unknown or
// belongs to another school throws a 404.
QJsonObject loadExamSettings(RequestContext &context, const QString &id)
{
    const QString schoolId = context.principal().schoolId();
    RecordLookup lookup(context.database(), schoolId);
    Statement row
        = context.database().query(std::string(SelectExamSettings) + " AND e.id = ?", { schoolId, id });
    if (!row.next())
        throw HttpError(404, u"There are no such exam settings."_s);
    return examSettingsRecord(row, lookup);
}

// One portal's window as sent: each date an ISO 8601 text, or left out.
struct Window
{
    QString open;
    QString close;
};

// Returns empty text for a date that is absent, null or "", which sentWindow takes as not sent.
// Any other value must parse as a date, and the text handed back comes from isoTimestamp, not
// straight from the client.
QString portalDate(const QJsonObject &portal, const QString &field, const QString &name)
{
    const QJsonValue value = portal.value(field);
    if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty()))
        return {};
    // A value that is not text or exceeds MaxDateLength is not parsed at all; it becomes an
    // invalid date and gets the same 422 as a malformed one.
    const QDateTime date = value.isString() && value.toString().size() <= MaxDateLength
        ? parseDateOrDateTime(value.toString())
        : QDateTime();
    if (!date.isValid())
        throw HttpError(422, u"The %1 must be an ISO 8601 date-time."_s.arg(name));
    return isoTimestamp(date);
}

// Lays the sent dates over `kept`, one by one. Creation passes an empty Window, so missing dates
// stay empty; an update passes the stored one, so a missing or empty date keeps its old value and
// cannot clear it.
Window sentWindow(const QJsonObject &body, const QString &field, const QString &name, const Window &kept)
{
    const QJsonValue value = body.value(field);
    // Leaving the field out is allowed and acts like an empty record, but null is neither
    // undefined nor an object and is refused.
    if (!value.isUndefined() && !value.isObject())
        throw HttpError(400, u"The field '%1' must be a record with openDate and closeDate."_s.arg(field));
    const QJsonObject portal = value.toObject();
    Window window { portalDate(portal, u"openDate"_s, name + u" opening date"_s),
                    portalDate(portal, u"closeDate"_s, name + u" closing date"_s) };
    if (window.open.isEmpty())
        window.open = kept.open;
    if (window.close.isEmpty())
        window.close = kept.close;
    // Checked after the merge, because a sent date can clash with a kept one: with 1 to 10 March
    // stored, sending only an opening date of 12 March is refused. The texts are parsed so that
    // moments are compared, and equal dates pass.
    if (!window.open.isEmpty() && !window.close.isEmpty()
        && parseDateOrDateTime(window.close) < parseDateOrDateTime(window.open))
        throw HttpError(422, u"The %1 portal cannot close before it opens."_s.arg(name));
    return window;
}

QString requiredId(const JsonBody &body, const QString &field)
{
    return body.requiredText(field, MaxIdLength).trimmed();
}

// Creates the settings of a term with both portals closed, through the two literal 0s in the
// INSERT. They are opened later through switchPortal.
Reply createExamSettings(RequestContext &context)
{
    const JsonBody body = context.body();
    const QString termId = requiredId(body, u"term"_s);
    const QString sessionId = requiredId(body, u"session"_s);
    const Window ca = sentWindow(body.object(), u"ca"_s, u"CA"_s, {});
    const Window exam = sentWindow(body.object(), u"exam"_s, u"exam"_s, {});
    const Principal &principal = context.principal();
    Database &database = context.database();
    Transaction transaction(database);
    if (database.scalar("SELECT COUNT(*) FROM sessions WHERE school_id = ? AND id = ?",
                        { principal.schoolId(), sessionId })
        == 0)
        throw HttpError(404, u"There is no such session."_s);
    const qint64 termOfSession
        = database.scalar("SELECT COUNT(*) FROM terms WHERE school_id = ? AND id = ? AND session_id = ?",
                          { principal.schoolId(), termId, sessionId });
    // Zero means either an unknown term or a term of another session; the second count, without
    // the session, tells the 404 from the 422.
    if (termOfSession == 0) {
        if (database.scalar("SELECT COUNT(*) FROM terms WHERE school_id = ? AND id = ?",
                            { principal.schoolId(), termId })
            == 0)
            throw HttpError(404, u"There is no such term."_s);
        throw HttpError(422, u"This term belongs to another session."_s);
    }
    // Keeps a term to one record: a second one is refused with a 409, and the dates of the first
    // are changed through updateExamDates.
    if (database.scalar("SELECT COUNT(*) FROM exam_settings WHERE school_id = ? AND term_id = ?",
                        { principal.schoolId(), termId })
        > 0)
        throw HttpError(409, u"This term already has exam settings: edit their dates instead."_s);
    const QString id = RecordId::make();
    database.execute(
        "INSERT INTO exam_settings (id, school_id, session_id, term_id, ca_open, ca_close, "
        "ca_is_open, exam_open, exam_close, exam_is_open) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, 0)",
        { id, principal.schoolId(), sessionId, termId, ca.open, ca.close, exam.open, exam.close });
    transaction.commit();
    return Reply::created(
        { { u"message"_s, u"Exam settings created."_s }, { u"data"_s, loadExamSettings(context, id) } });
}

// Changes only the four dates; whether a portal is open stays as it was. Sending `ca` alone
// rewrites the exam dates with their stored values.
Reply updateExamDates(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QJsonObject stored = loadExamSettings(context, id);
    const JsonBody body = context.body();
    const auto keptWindow = [&stored](const QString &field) {
        const QJsonObject portal = stored.value(field).toObject();
        return Window { portal.value(u"openDate"_s).toString(), portal.value(u"closeDate"_s).toString() };
    };
    const Window ca = sentWindow(body.object(), u"ca"_s, u"CA"_s, keptWindow(u"ca"_s));
    const Window exam = sentWindow(body.object(), u"exam"_s, u"exam"_s, keptWindow(u"exam"_s));
    Database &database = context.database();
    Transaction transaction(database);
    database.execute("UPDATE exam_settings SET ca_open = ?, ca_close = ?, exam_open = ?, exam_close = ? "
                     "WHERE id = ? AND school_id = ?",
                     { ca.open, ca.close, exam.open, exam.close, id, context.principal().schoolId() });
    transaction.commit();
    return Reply::ok(
        { { u"message"_s, u"Exam dates updated."_s }, { u"data"_s, loadExamSettings(context, id) } });
}

Reply deleteExamSettings(RequestContext &context)
{
    const QString id = context.pathPart(1);
    // Called for its 404 alone; without it, deleting an unknown id would report success.
    loadExamSettings(context, id);
    Database &database = context.database();
    Transaction transaction(database);
    database.execute("DELETE FROM exam_settings WHERE id = ? AND school_id = ?",
                     { id, context.principal().schoolId() });
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"Exam settings deleted."_s } });
}

// A body {"isOpen": bool} sets the portal to the state the user saw and chose, so a
// stale screen can never open a portal it meant to close; without one the portal flips.
Reply switchPortal(RequestContext &context, const char *column, const QString &name)
{
    const QString id = context.pathPart(1);
    const QJsonObject stored = loadExamSettings(context, id);
    const QString field = QString::fromLatin1(column).startsWith(u"ca"_s) ? u"ca"_s : u"exam"_s;
    const bool wasOpen = stored.value(field).toObject().value(u"isOpen"_s).toBool();
    bool open = !wasOpen;
    // The body is read only if there is one, so a bare PATCH flips the portal, as does a record
    // without `isOpen`. Null counts as a wrong type and gets the 400.
    if (!context.request().body.empty()) {
        const QJsonValue wanted = context.body().object().value(u"isOpen"_s);
        if (!wanted.isUndefined() && !wanted.isBool())
            throw HttpError(400, u"The field 'isOpen' must be true or false."_s);
        if (wanted.isBool())
            open = wanted.toBool();
    }
    Database &database = context.database();
    Transaction transaction(database);
    // A column name cannot be bound as a parameter, so it is joined into the SQL. It must
    // therefore stay a constant of the program, as in registerSettingsRoutes, and not come from a
    // request.
    database.execute(std::string("UPDATE exam_settings SET ") + column
                         + " = ? WHERE id = ? AND school_id = ?",
                     { qint64(open ? 1 : 0), id, context.principal().schoolId() });
    const QString state = open ? u"Open"_s : u"Closed"_s;
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"%1 Portal is now %2"_s.arg(name, state) },
                       { u"data"_s, loadExamSettings(context, id) } });
}

// The defaults double as the settings of a school that has no row. storedSettings fills the
// members by position, so their order must match its SELECT.
struct GeneralSettings
{
    qint64 noOfCa = 2;
    bool hasBranches = false;
    qint64 numberOfBranches = 3;
    QString rankingMethod = u"position"_s;
    std::optional<QString> gradeBands; // JSON text; none for the standard scale
};

std::optional<GeneralSettings> storedSettings(Database &database, const QString &schoolId)
{
    Statement row = database.query("SELECT no_of_ca, has_branches, number_of_branches, ranking_method, "
                                   "grade_bands FROM school_settings WHERE school_id = ?",
                                   { schoolId });
    if (!row.next())
        return std::nullopt;
    return GeneralSettings { row.integer(0), row.integer(1) != 0, row.integer(2), row.text(3),
                             row.isNull(4) ? std::nullopt : std::optional<QString>(row.text(4)) };
}

// A school that never saved its settings gets the standard ones, as a record like any
// other, so that no client mistakes "none yet" for a failure or an empty record.
Reply schoolSettings(RequestContext &context)
{
    Database &database = context.database();
    const QString schoolId = context.principal().schoolId();
    QString id;
    {
        // The inner block ends this statement before storedSettings runs its own query. Without a
        // row the id stays empty.
        Statement row = database.query("SELECT id FROM school_settings WHERE school_id = ?", { schoolId });
        if (row.next())
            id = row.text(0);
    }
    const GeneralSettings settings = storedSettings(database, schoolId).value_or(GeneralSettings {});
    const QJsonValue gradeBands = settings.gradeBands
        ? QJsonValue(QJsonDocument::fromJson(settings.gradeBands->toUtf8()).array())
        : QJsonValue();
    return Reply::ok({ { u"data"_s,
                         QJsonObject { { u"_id"_s, id },
                                       { u"noOfCa"_s, settings.noOfCa },
                                       { u"hasBranches"_s, settings.hasBranches },
                                       { u"numberOfBranches"_s, settings.numberOfBranches },
                                       { u"rankingMethod"_s, settings.rankingMethod },
                                       { u"gradeBands"_s, gradeBands } } } });
}

// JSON has one number type, so 3.0 passes as 3 while 2.5 and the text "3" are refused. The range
// is left to the caller.
qint64 wholeNumber(const QJsonValue &value, const QString &field)
{
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number != std::floor(number))
        throw HttpError(422, u"The field '%1' must be a whole number."_s.arg(field));
    return qint64(number);
}

// An upsert: a field left out keeps the stored value; `gradeBands` null returns to the
// standard scale, and a list replaces the scale once it passes every check.
Reply saveSchoolSettings(RequestContext &context)
{
    const QJsonObject body = context.body().object();
    Database &database = context.database();
    const QString schoolId = context.principal().schoolId();
    Transaction transaction(database);
    const std::optional<GeneralSettings> stored = storedSettings(database, schoolId);
    GeneralSettings settings = stored.value_or(GeneralSettings {});
    // Tests for presence, not for a value: null counts as present, and for each field but
    // `gradeBands` it is refused.
    if (body.contains(u"noOfCa"_s)) {
        settings.noOfCa = wholeNumber(body.value(u"noOfCa"_s), u"noOfCa"_s);
        if (settings.noOfCa != 2 && settings.noOfCa != 3)
            throw HttpError(422, u"The number of continuous assessments is 2 or 3."_s);
    }
    if (body.contains(u"hasBranches"_s)) {
        if (!body.value(u"hasBranches"_s).isBool())
            throw HttpError(422, u"The field 'hasBranches' must be true or false."_s);
        settings.hasBranches = body.value(u"hasBranches"_s).toBool();
    }
    if (body.contains(u"numberOfBranches"_s)) {
        settings.numberOfBranches = wholeNumber(body.value(u"numberOfBranches"_s), u"numberOfBranches"_s);
        if (settings.numberOfBranches < 1 || settings.numberOfBranches > MaxBranches)
            throw HttpError(422, u"The number of branches is from 1 to %1."_s.arg(MaxBranches));
    }
    if (body.contains(u"rankingMethod"_s)) {
        const QString method = body.value(u"rankingMethod"_s).toString().trimmed().toLower();
        if (!RankingMethods.contains(method))
            throw HttpError(422, u"The ranking method is Position or Average."_s);
        settings.rankingMethod = method;
    }
    if (body.contains(u"gradeBands"_s)) {
        const QJsonValue bands = body.value(u"gradeBands"_s);
        if (bands.isNull()) {
            settings.gradeBands.reset();
        } else if (!bands.isArray()) {
            throw HttpError(422,
                            u"The grading scale must be a list of grades, or null for the standard one."_s);
        } else {
            // Gives either the list to store or a message saying what is wrong. It is the returned
            // list that is saved, not the one the client sent.
            const std::variant<QJsonArray, QString> scale = GradeScale::checked(bands.toArray());
            if (const QString *problem = std::get_if<QString>(&scale))
                throw HttpError(422, *problem);
            settings.gradeBands = QString::fromUtf8(
                QJsonDocument(std::get<QJsonArray>(scale)).toJson(QJsonDocument::Compact));
        }
    }
    // Writes all the settings columns, which works only because `settings` already holds the
    // stored values of fields left out. On conflict the new id is dropped and the row keeps its
    // first one.
    database.execute(
        "INSERT INTO school_settings (school_id, id, no_of_ca, has_branches, number_of_branches, "
        "ranking_method, grade_bands) VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (school_id) DO UPDATE SET no_of_ca = excluded.no_of_ca, "
        "has_branches = excluded.has_branches, number_of_branches = excluded.number_of_branches, "
        "ranking_method = excluded.ranking_method, grade_bands = excluded.grade_bands",
        { schoolId, RecordId::make(), settings.noOfCa, qint64(settings.hasBranches ? 1 : 0),
          settings.numberOfBranches, settings.rankingMethod,
          settings.gradeBands ? SqlValue(*settings.gradeBands) : SqlValue(nullptr) });
    transaction.commit();
    // Reads the row again after the commit, so the reply has the same shape as GET
    // /school-settings plus the message.
    Reply saved = schoolSettings(context);
    saved.body.insert(u"message"_s, u"School settings saved."_s);
    return saved;
}

} // namespace

// Reading needs only a sign-in. Exam settings are changed by the heads and the exam officer,
// school settings by the heads alone. The single group in each pattern is the id that the handlers
// read as pathPart(1).
void registerSettingsRoutes(Router &router)
{
    const Access examOfficers = Access::onlyRoles(Roles::heads() + QStringList { u"exam-officer"_s });
    router.get("/exam-settings", Access::signedIn(), examSettings);
    router.post("/exam-settings", examOfficers, createExamSettings);
    router.patch(R"(/exam-settings/([^/]+)/ca-portal)", examOfficers,
                 [](RequestContext &context) { return switchPortal(context, "ca_is_open", u"CA"_s); });
    router.patch(R"(/exam-settings/([^/]+)/exam-portal)", examOfficers,
                 [](RequestContext &context) { return switchPortal(context, "exam_is_open", u"Exam"_s); });
    router.put(R"(/exam-settings/([^/]+))", examOfficers, updateExamDates);
    router.remove(R"(/exam-settings/([^/]+))", examOfficers, deleteExamSettings);
    router.get("/school-settings", Access::signedIn(), schoolSettings);
    router.post("/school-settings", Access::onlyRoles(Roles::heads()), saveSchoolSettings);
}
