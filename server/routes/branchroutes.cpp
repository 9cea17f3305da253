/*
 * Answers the requests that list, add, edit and delete a school's campuses and choose its main
 * one. Each handler takes the school from the signed-in principal and puts it in its queries, so
 * one school's director cannot reach another's campus by its id. Add and edit pass the body
 * through the same field checks before writing. They and the change of main campus then read the
 * row back through loadBranch, so their answers have the same shape as the list's items. Refusals
 * leave as an HttpError thrown from whichever helper finds the problem.
 */
#include "routes/branchroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxNameLength = 120;
constexpr int MaxFieldLength = 200;
constexpr int MaxDescriptionLength = 1000;
constexpr int MaxSearchLength = 200;

// The column order is a contract with branchRecord, which reads by position: the manager id is 12,
// and the two counts at the end are 14 and 15. Queries using this list must name the branches
// table b, because the subqueries refer to b.id. The counts take in only active students and
// staff.
constexpr const char *BranchColumns
    = "b.id, b.branch_name, b.branch_code, b.address, b.city, b.state, b.lga, b.phone_number, b.email, "
      "b.description, b.status, b.is_main_branch, b.branch_manager_id, b.created_at, "
      "(SELECT COUNT(*) FROM branch_students m JOIN students s ON s.id = m.student_id "
      "WHERE m.branch_id = b.id AND s.status = 'active'), "
      "(SELECT COUNT(*) FROM branch_staff m JOIN staff t ON t.id = m.staff_id "
      "WHERE m.branch_id = b.id AND t.status = 'active')";

// Turns one row selected with BranchColumns into the JSON object that clients receive. A new
// column is safest at the end of the list, since one added in the middle shifts each index after
// it.
QJsonObject branchRecord(const Statement &row, RecordLookup &lookup)
{
    QJsonObject branch { { u"_id"_s, row.text(0) },           { u"branchName"_s, row.text(1) },
                         { u"branchCode"_s, row.text(2) },    { u"address"_s, row.text(3) },
                         { u"city"_s, row.text(4) },          { u"state"_s, row.text(5) },
                         { u"lga"_s, row.text(6) },           { u"phoneNumber"_s, row.text(7) },
                         { u"email"_s, row.text(8) },         { u"description"_s, row.text(9) },
                         { u"status"_s, row.text(10) },       { u"isMainBranch"_s, row.integer(11) != 0 },
                         { u"createdAt"_s, row.text(13) },    { u"studentCount"_s, row.integer(14) },
                         { u"staffCount"_s, row.integer(15) } };
    // Without a manager the branchManager key is left out altogether. When the lookup yields no
    // staff record, the bare id is sent instead of an object, so a client has to accept both
    // forms.
    if (!row.isNull(12)) {
        const QJsonObject manager = lookup.staff(row.text(12)).toObject();
        branch.insert(u"branchManager"_s,
                      manager.isEmpty()
                          ? QJsonValue(row.text(12))
                          : QJsonValue(QJsonObject { { u"_id"_s, row.text(12) },
                                                     { u"firstName"_s, manager.value(u"firstName"_s) },
                                                     { u"lastName"_s, manager.value(u"surname"_s) } }));
    }
    return branch;
}

// Reads one campus and throws 404 when the id is unknown or belongs to another school, with the
// same answer for both. Edit, delete and set-main call it first for that check, before they write
// anything.
QJsonObject loadBranch(Database &database, const QString &schoolId, const QString &id)
{
    RecordLookup lookup(database, schoolId);
    Statement row = database.query(std::string("SELECT ") + BranchColumns
                                       + " FROM branches b WHERE b.id = ? AND b.school_id = ?",
                                   { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such campus in your school."_s);
    return branchRecord(row, lookup);
}

Reply branches(RequestContext &context)
{
    const ListQuery query = context.list(9);
    const QString schoolId = context.principal().schoolId();
    const QString search = context.parameter("q");
    if (search.size() > MaxSearchLength)
        throw HttpError(422, u"'q' must be at most %1 characters long."_s.arg(MaxSearchLength));
    // A second ListQuery serves only to build the LIKE pattern from the q parameter; paging still
    // comes from query.
    ListQuery pattern;
    pattern.search = search;
    // An empty search is bound as NULL, which makes the "?2 IS NULL" branch of the filter true and
    // lets each campus of the school through.
    const SqlValue like = search.isEmpty() ? SqlValue(nullptr) : SqlValue(pattern.searchPattern());
    // The numbered parameters let the page query and the count share this text and the first two
    // values, with ?3 and ?4 left for the page. The brackets around the OR terms matter: without
    // them a match on a later column would bypass the school condition.
    constexpr const char *Filter
        = " WHERE b.school_id = ?1 AND (?2 IS NULL OR b.branch_name LIKE ?2 ESCAPE '\\' "
          "OR b.branch_code LIKE ?2 ESCAPE '\\' OR b.state LIKE ?2 ESCAPE '\\' "
          "OR b.address LIKE ?2 ESCAPE '\\' OR b.city LIKE ?2 ESCAPE '\\')";
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    QJsonArray items;
    // The main campus comes first, then the oldest. The rowid settles equal creation times, so
    // that a campus does not move between pages from one request to the next.
    Statement row
        = database.query(std::string("SELECT ") + BranchColumns + " FROM branches b" + Filter
                             + " ORDER BY b.is_main_branch DESC, b.created_at, b.rowid LIMIT ?3 OFFSET ?4",
                         { schoolId, like, qint64(query.limit), qint64(query.offset()) });
    while (row.next())
        items.append(branchRecord(row, lookup));
    const qint64 matching
        = database.scalar(std::string("SELECT COUNT(*) FROM branches b") + Filter, { schoolId, like });
    // The campus figures are the school's, whatever page or search is shown.
    const qint64 all = database.scalar("SELECT COUNT(*) FROM branches WHERE school_id = ?", { schoolId });
    const qint64 main = database.scalar(
        "SELECT COUNT(*) FROM branches WHERE school_id = ? AND is_main_branch = 1", { schoolId });
    // Rounds up: 10 matches at a limit of 9 give (10 + 8) / 9 = 2 pages, and no matches give 0.
    const qint64 pages = (matching + query.limit - 1) / query.limit;
    return Reply::ok({ { u"data"_s, items },
                       { u"pagination"_s,
                         QJsonObject { { u"totalItems"_s, matching },
                                       { u"page"_s, query.page },
                                       { u"limit"_s, query.limit },
                                       { u"totalPages"_s, pages },
                                       { u"q"_s, search } } },
                       { u"summary"_s,
                         QJsonObject { { u"totalBranches"_s, all },
                                       { u"mainBranches"_s, main },
                                       { u"satellites"_s, all - main } } } });
}

// The values a director may type in, shared by add and edit. Code, status, main flag and manager
// are not among them, so an edit leaves those as they were.
struct BranchFields
{
    QString name;
    QString address;
    QString city;
    QString state;
    QString lga;
    QString phone;
    QString email;
    QString description;
};

// A missing field and a blank one both come back as an empty string, so callers cannot tell them
// apart.
QString optionalField(const JsonBody &body, const QString &field, int maxLength = MaxFieldLength)
{
    const std::optional<QString> text = body.optionalText(field, maxLength);
    return text ? text->trimmed() : QString();
}

// Collects and checks the typed fields, throwing 422 at the first bad one. Only the name is
// required, and one made of spaces counts as missing because it is trimmed first.
BranchFields readBranch(const JsonBody &body)
{
    BranchFields fields;
    fields.name = optionalField(body, u"branchName"_s, MaxNameLength);
    if (fields.name.isEmpty())
        throw HttpError(422, u"Enter the branch name."_s);
    fields.address = optionalField(body, u"address"_s);
    fields.city = optionalField(body, u"city"_s);
    fields.state = optionalField(body, u"state"_s);
    fields.lga = optionalField(body, u"lga"_s);
    fields.phone = optionalField(body, u"phoneNumber"_s);
    fields.email = optionalField(body, u"email"_s);
    fields.description = optionalField(body, u"description"_s, MaxDescriptionLength);
    // A shape check only: one @, no spaces, and a dot inside the part after the @. "a@b" is
    // refused, while an empty address is accepted.
    static const QRegularExpression email(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    if (!fields.email.isEmpty() && !email.match(fields.email).hasMatch())
        throw HttpError(422, u"Enter a valid e-mail address, such as campus@school.edu.ng."_s);
    return fields;
}

// Codes need to be unique within a school only; two schools may use the same one.
bool codeTaken(Database &database, const QString &schoolId, const QString &code)
{
    return database.scalar("SELECT COUNT(*) FROM branches WHERE school_id = ? AND branch_code = ?",
                           { schoolId, code })
        > 0;
}

// Returns the code to store: the one given, in capitals, or else the next free number. As "br-7"
// becomes "BR-7" before the comparison, codes that differ only in case collide.
QString branchCode(const JsonBody &body, Database &database, const QString &schoolId)
{
    const QString given = optionalField(body, u"branchCode"_s).toUpper();
    if (given.isEmpty()) {
        // The count is just a starting point, since deletions leave gaps. With BR-001 and BR-003
        // left, the count is 2, BR-003 is tried and found taken, and BR-004 is returned. Numbers
        // are padded to three digits and simply grow longer after 999.
        qint64 number = database.scalar("SELECT COUNT(*) FROM branches WHERE school_id = ?", { schoolId });
        QString code;
        do
            code = u"BR-%1"_s.arg(++number, 3, 10, QLatin1Char('0'));
        while (codeTaken(database, schoolId, code));
        return code;
    }
    static const QRegularExpression shape(u"^[A-Z0-9-]{2,20}$"_s);
    if (!shape.match(given).hasMatch())
        throw HttpError(422, u"A branch code is 2 to 20 letters, digits or dashes."_s);
    if (codeTaken(database, schoolId, given))
        throw HttpError(409, u"Another campus already has the code %1."_s.arg(given));
    return given;
}

Reply addBranch(RequestContext &context)
{
    const JsonBody body = context.body();
    const QString schoolId = context.principal().schoolId();
    // The body may name a school, but only the principal's own; the insert uses the principal's id
    // in any case.
    const std::optional<QString> named = body.optionalText(u"schoolId"_s, MaxFieldLength);
    if (named && !named->isEmpty() && *named != schoolId)
        throw HttpError(403, u"Campuses can be added to your own school only."_s);
    const BranchFields fields = readBranch(body);
    Database &database = context.database();
    const QString code = branchCode(body, database, schoolId);
    // The school's first campus becomes its main one. This has to be counted before the insert,
    // which would make the count at least 1.
    const qint64 first
        = database.scalar("SELECT COUNT(*) FROM branches WHERE school_id = ?", { schoolId }) == 0;
    const QString id = RecordId::make();
    database.execute(
        "INSERT INTO branches (id, school_id, branch_name, branch_code, address, city, state, lga, "
        "phone_number, email, description, status, is_main_branch, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending_verification', ?, ?)",
        { id, schoolId, fields.name, code, fields.address, fields.city, fields.state, fields.lga,
          fields.phone, fields.email, fields.description, first, isoNow() });
    return Reply::created({ { u"message"_s, u"Campus added: %1 (%2)."_s.arg(fields.name, code) },
                            { u"data"_s, loadBranch(database, schoolId, id) } });
}

Reply editBranch(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    loadBranch(database, schoolId, id);
    // The code is fixed once given: other records and printed papers name the campus by it.
    const BranchFields fields = readBranch(context.body());
    // Overwrites all the listed columns, so an optional field left out of the request is emptied
    // rather than kept.
    database.execute("UPDATE branches SET branch_name = ?, address = ?, city = ?, state = ?, lga = ?, "
                     "phone_number = ?, email = ?, description = ? WHERE id = ? AND school_id = ?",
                     { fields.name, fields.address, fields.city, fields.state, fields.lga, fields.phone,
                       fields.email, fields.description, id, schoolId });
    return Reply::ok({ { u"message"_s, u"Campus updated: %1."_s.arg(fields.name) },
                       { u"data"_s, loadBranch(database, schoolId, id) } });
}

Reply deleteBranch(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const QJsonObject branch = loadBranch(database, schoolId, id);
    if (branch.value(u"isMainBranch"_s).toBool())
        throw HttpError(409, u"The main campus cannot be deleted. Make another campus the main one first."_s);
    // These counts include inactive students and staff, unlike the figures in the campus record. A
    // campus shown with 0 students can therefore still be refused here.
    const qint64 students
        = database.scalar("SELECT COUNT(*) FROM branch_students WHERE branch_id = ?", { id });
    const qint64 staff = database.scalar("SELECT COUNT(*) FROM branch_staff WHERE branch_id = ?", { id });
    if (students > 0 || staff > 0)
        throw HttpError(
            409,
            u"Move this campus's %1 students and %2 staff to another campus first."_s.arg(students).arg(
                staff));
    database.execute("DELETE FROM branches WHERE id = ? AND school_id = ?", { id, schoolId });
    return Reply::ok(
        { { u"message"_s, u"Campus deleted: %1."_s.arg(branch.value(u"branchName"_s).toString()) } });
}

Reply setMain(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const QJsonObject branch = loadBranch(database, schoolId, id);
    // Cleared and set together: a school never has two main campuses, nor none between the steps.
    Transaction transaction(database);
    // Skips the chosen campus, so repeating the request for the current main campus changes
    // nothing.
    database.execute(
        "UPDATE branches SET is_main_branch = 0 WHERE school_id = ? AND is_main_branch = 1 AND id <> ?",
        { schoolId, id });
    database.execute("UPDATE branches SET is_main_branch = 1 WHERE id = ? AND school_id = ?",
                     { id, schoolId });
    transaction.commit();
    return Reply::ok(
        { { u"message"_s, u"The main campus is now %1."_s.arg(branch.value(u"branchName"_s).toString()) },
          { u"data"_s, loadBranch(database, schoolId, id) } });
}

} // namespace

// The role check lives here alone: the handlers do none themselves, so a new route needs its
// access rule passed in as well.
void registerBranchRoutes(Router &router)
{
    const Access director = Access::onlyRoles({ u"director"_s });
    router.get("/branches", director, branches);
    router.post("/branches", director, addBranch);
    router.put(R"(/branches/([^/]+))", director, editBranch);
    router.remove(R"(/branches/([^/]+))", director, deleteBranch);
    router.patch(R"(/branches/([^/]+)/set-main)", director, setMain);
}
