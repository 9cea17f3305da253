/*
 * Answers read-only requests about the signed-in user's school: the dashboard figures, the school
 * record, and the current session and term. The overview handler creates one RecordLookup and
 * passes it to the helpers that need class or term details, while the SQL does the counting,
 * summing and ordering. Each helper returns one finished piece of JSON, and its queries are
 * limited to the school id it is given.
 */
#include "routes/schoolroutes.h"

#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/schoolrecord.h"
#include "storage/database.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int TopStudentsPerTerm = 5;

// Turns a stored term code into its display form, so 1st becomes First Term. An unrecognised code
// is passed through unchanged.
QString termDisplayName(const QString &term)
{
    if (term == u"1st"_s)
        return u"First Term"_s;
    if (term == u"2nd"_s)
        return u"Second Term"_s;
    if (term == u"3rd"_s)
        return u"Third Term"_s;
    return term;
}

QJsonObject summary(Database &database, const QString &schoolId)
{
    // Binds one value, so each statement given to it must have exactly one placeholder, for the
    // school id.
    const auto count = [&](const char *sql) { return database.scalar(sql, { schoolId }); };
    // These figures cover different spans: fees count only the active session, while approved
    // expenses are summed over all sessions. SUM over no rows is NULL in SQL, so COALESCE turns it
    // into 0 for a school with no payments or expenses.
    return {
        { u"totalStudents"_s, count("SELECT COUNT(*) FROM students WHERE school_id = ?") },
        { u"activeStudents"_s,
          count("SELECT COUNT(*) FROM students WHERE school_id = ? AND status = 'active'") },
        { u"totalStaffs"_s, count("SELECT COUNT(*) FROM staff WHERE school_id = ?") },
        { u"activeStaffs"_s, count("SELECT COUNT(*) FROM staff WHERE school_id = ? AND status = 'active'") },
        // Collections of the current session: successful payments against its fee schedules.
        { u"totalFeesGenerated"_s,
          count("SELECT COALESCE(SUM(p.amount), 0) FROM payments p JOIN school_fees f ON f.id = "
                "p.school_fees_id "
                "JOIN sessions s ON s.id = f.session_id "
                "WHERE p.school_id = ? AND p.status = 'successful' AND s.status = 'active'") },
        { u"totalExpenses"_s,
          count("SELECT COALESCE(SUM(amount_spent), 0) FROM expenses WHERE school_id = ? AND status = "
                "'approved'") },
    };
}

QJsonArray classDistribution(Database &database, RecordLookup &lookup, const QString &schoolId)
{
    QJsonArray entries;
    // The status test belongs in the join condition. In the WHERE clause it would drop classes
    // without active students, which should appear with 0. COUNT(s.id) matters for the same
    // reason: it skips the NULL of an unmatched class, where COUNT(*) would give 1.
    Statement row = database.query("SELECT c.id, COUNT(s.id) FROM classes c "
                                   "LEFT JOIN students s ON s.class_id = c.id AND s.status = 'active' "
                                   "WHERE c.school_id = ? GROUP BY c.id ORDER BY c.position",
                                   { schoolId });
    while (row.next()) {
        entries.append(QJsonObject {
            { u"classCode"_s, RecordLookup::classLabel(lookup.schoolClass(row.text(0)).toObject()) },
            { u"totalStudents"_s, row.integer(1) } });
    }
    return entries;
}

QJsonArray genderDistribution(Database &database, const QString &schoolId)
{
    QJsonArray entries;
    // Lower-casing merges spellings such as Male and male into one entry. Students of every status
    // are counted here, unlike in the class distribution, so the two totals can differ.
    Statement row = database.query("SELECT LOWER(gender), COUNT(*) FROM students WHERE school_id = ? "
                                   "GROUP BY LOWER(gender) ORDER BY 1",
                                   { schoolId });
    while (row.next())
        entries.append(QJsonObject { { u"gender"_s, row.text(0) }, { u"count"_s, row.integer(1) } });
    return entries;
}

// Sums per term, in calendar order; the SQL yields (term id, total).
QJsonArray totalsByTerm(Database &database, RecordLookup &lookup, const QString &schoolId, const char *sql)
{
    QJsonArray entries;
    // The statement must take the school id as its only placeholder and do its own ordering, since
    // rows are passed on as they come. A term with nothing to sum yields no row, so it is absent
    // from the list instead of showing 0.
    Statement row = database.query(sql, { schoolId });
    while (row.next()) {
        const QJsonObject term = lookup.term(row.text(0)).toObject();
        entries.append(QJsonObject { { u"termId"_s, row.text(0) },
                                     { u"term"_s, term.value(u"term"_s) },
                                     { u"session"_s, term.value(u"session"_s) },
                                     { u"total"_s, row.integer(1) } });
    }
    return entries;
}

QJsonArray topStudentsByTerm(Database &database, RecordLookup &lookup, const QString &schoolId)
{
    QJsonArray entries;
    // Only terms that have at least one result for this school are listed, so the student list of
    // a term does not come out empty.
    Statement termRow
        = database.query("SELECT DISTINCT r.term_id FROM results r JOIN terms t ON t.id = r.term_id "
                         "WHERE r.school_id = ? ORDER BY t.open_date",
                         { schoolId });
    while (termRow.next()) {
        const QString termId = termRow.text(0);
        const QJsonObject term = lookup.term(termId).toObject();
        QJsonArray students;
        // Runs once for each term and ranks by average across the whole school, not within a
        // class. The class is taken from the result row, not from the student, so a student who
        // has since changed class still appears under the class of that result.
        Statement row
            = database.query("SELECT s.first_name, s.middle_name, s.last_name, s.registration_number, "
                             "r.average, r.class_id FROM results r JOIN students s ON s.id = r.student_id "
                             "WHERE r.school_id = ? AND r.term_id = ? ORDER BY r.average DESC LIMIT ?",
                             { schoolId, termId, qint64(TopStudentsPerTerm) });
        while (row.next()) {
            // RecordLookup::fullName is given an object with these name keys, so the three columns
            // are packed into one first.
            const QJsonObject person { { u"firstName"_s, row.text(0) },
                                       { u"middleName"_s, row.text(1) },
                                       { u"lastName"_s, row.text(2) } };
            students.append(QJsonObject {
                { u"name"_s, RecordLookup::fullName(person) },
                { u"registrationNumber"_s, row.text(3) },
                { u"average"_s, row.real(4) },
                { u"classCode"_s, RecordLookup::classLabel(lookup.schoolClass(row.text(5)).toObject()) } });
        }
        entries.append(QJsonObject { { u"termId"_s, termId },
                                     { u"term"_s, term.value(u"term"_s) },
                                     { u"session"_s, term.value(u"session"_s) },
                                     { u"students"_s, students } });
    }
    return entries;
}

Reply overview(RequestContext &context)
{
    Database &database = context.database();
    const QString schoolId = context.principal().schoolId();
    // Shared by the sections below, so they all resolve classes and terms through the same object
    // and for the same school.
    RecordLookup lookup(database, schoolId);
    // The fees by term include terms of every session, so their sum can be higher than the
    // summary's fee total, which covers the active session alone.
    const QJsonObject analytics {
        { u"classDistribution"_s, classDistribution(database, lookup, schoolId) },
        { u"genderDistribution"_s, genderDistribution(database, schoolId) },
        { u"feesByTerm"_s,
          totalsByTerm(
              database, lookup, schoolId,
              "SELECT f.term_id, SUM(p.amount) FROM payments p JOIN school_fees f ON f.id = p.school_fees_id "
              "JOIN terms t ON t.id = f.term_id WHERE p.school_id = ? AND p.status = 'successful' "
              "GROUP BY f.term_id ORDER BY t.open_date") },
        { u"expensesByTerm"_s,
          totalsByTerm(
              database, lookup, schoolId,
              "SELECT e.term_id, SUM(e.amount_spent) FROM expenses e JOIN terms t ON t.id = e.term_id "
              "WHERE e.school_id = ? AND e.status = 'approved' GROUP BY e.term_id ORDER BY t.open_date") },
        { u"topStudentsByTerm"_s, topStudentsByTerm(database, lookup, schoolId) },
    };
    return Reply::ok(
        { { u"data"_s,
            QJsonObject { { u"summary"_s, summary(database, schoolId) }, { u"analytics"_s, analytics } } } });
}

Reply school(RequestContext &context)
{
    // If no school row matches, the data is an empty object and the reply is still a success.
    return Reply::ok(
        { { u"data"_s, SchoolRecord::load(context.database(), context.principal().schoolId()) } });
}

// The current session and its current term. Right after a session is activated it has no current
// term yet: the term and its id are then null, never a term of another session.
Reply lastTermSession(RequestContext &context)
{
    // The comparison gives 1 for the active session and 0 for others, so descending order puts the
    // active one first. With none active, the session that opened latest is used instead. The left
    // join keeps a session that has no active term, and the limit leaves a single row.
    Statement row = context.database().query(
        "SELECT s.id, s.name, t.id, t.term FROM sessions s "
        "LEFT JOIN terms t ON t.session_id = s.id AND t.status = 'active' "
        "WHERE s.school_id = ? ORDER BY (s.status = 'active') DESC, s.open_date DESC LIMIT 1",
        { context.principal().schoolId() });
    if (!row.next())
        return Reply::failure(404, u"The school has no academic session yet."_s);
    // The term id is NULL only when the join found no active term. Testing it before reading the
    // text is what lets the reply carry a JSON null instead of an empty string.
    const bool hasTerm = !row.isNull(2);
    return Reply::ok(
        { { u"data"_s,
            QJsonObject {
                { u"sessionId"_s, row.text(0) },
                { u"session"_s, row.text(1) },
                { u"termId"_s, hasTerm ? QJsonValue(row.text(2)) : QJsonValue() },
                { u"term"_s, hasTerm ? QJsonValue(termDisplayName(row.text(3))) : QJsonValue() } } } });
}

} // namespace

void registerSchoolRoutes(Router &router)
{
    // The dashboard is limited to the overview roles, while the school record and current term are
    // open to any signed-in user.
    router.get("/schools/dashboard/overview", Access::onlyRoles(Roles::overview()), overview);
    router.get("/schools/director/school", Access::signedIn(), school);
    router.get("/staff/last-term-session", Access::signedIn(), lastTermSession);
}
