/*
 * Serves the list of results, the generation of a class's results and the saving of comments on
 * one result. The routes admit by role, and the handlers narrow this further: a teacher sees only
 * results of classes they lead or teach, and may write feedback only as form master. Listing goes
 * from one sorted query through RecordLookup for the embedded records into ResultGroups for the
 * nesting. Generation checks the ids chosen and leaves the calculation and storage to
 * ResultGeneration::run.
 */
#include "routes/resultroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/resultgeneration.h"
#include "routes/resultgroups.h"
#include "routes/schoolrecord.h"
#include "storage/database.h"

#include <QJsonDocument>

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxCommentLength = 500;

// ResultReaders is built from ExamRoles, so ExamRoles must stay defined first; globals in one
// source file are initialised in the order they appear.
const QStringList ExamRoles = Roles::heads() + QStringList { u"exam-officer"_s };
const QStringList ResultReaders = ExamRoles + QStringList { u"teacher"_s };

// Renames the fields of the school record to the keys used inside a result. results calls it once
// and embeds the same object in each result.
QJsonObject schoolInfo(Database &database, const QString &schoolId)
{
    const QJsonObject school = SchoolRecord::load(database, schoolId);
    return { { u"schoolLogo"_s, school.value(u"logo"_s) },
             { u"schoolName"_s, school.value(u"schoolName"_s) },
             { u"schoolMotto"_s, school.value(u"motto"_s) },
             { u"schoolAddress"_s, school.value(u"address"_s) },
             { u"schoolPhone"_s, school.value(u"phoneNumber"_s) },
             { u"schoolEmail"_s, school.value(u"email"_s) } };
}

// There is no school condition here, so the caller must have taken classId from a row of its own
// school, as saveComments does.
bool isFormMaster(Database &database, const QString &classId, const QString &staffId)
{
    return database.scalar("SELECT COUNT(*) FROM form_masters WHERE class_id = ? AND teacher_id = ? "
                           "AND is_current = 1",
                           { classId, staffId })
        > 0;
}

// The filter of the list: optional class, session and term ids, and for a teacher only the
// classes they are form master of or teach a subject in. Empty filters match every row.
constexpr const char *ListFilter
    = "r.school_id = ?1 AND (?2 = '' OR r.class_id = ?2) AND (?3 = '' OR r.session_id = ?3) "
      "AND (?4 = '' OR r.term_id = ?4) AND (?5 = '' OR r.class_id IN ("
      "SELECT class_id FROM form_masters WHERE teacher_id = ?5 AND is_current = 1 UNION "
      "SELECT class_id FROM subject_classes WHERE teacher_id = ?5))";

Reply results(RequestContext &context)
{
    const ListQuery query = context.list(200);
    const Principal &principal = context.principal();
    const QString schoolId = principal.schoolId();
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    // Empty for the heads and the exam officer, which turns the last condition of ListFilter off.
    // For a teacher the staff id limits the rows to their classes.
    const QString onlyTaughtBy = principal.hasAnyRole(ExamRoles) ? QString() : principal.staffId();
    const QString classId = context.parameter("classId");
    const QString sessionId = context.parameter("session");
    const QString termId = context.parameter("term");
    const QJsonObject school = schoolInfo(database, schoolId);
    // The lambda runs at once, so its statement is finished before the main query starts. A school
    // without settings gets "position". The value is only passed on to the client and does not
    // affect the order of the rows.
    const QString rankingMethod = [&] {
        Statement row
            = database.query("SELECT ranking_method FROM school_settings WHERE school_id = ?", { schoolId });
        return row.next() ? row.text(0) : u"position"_s;
    }();
    ResultGroups groups;
    // Section and class lead the sort because ResultGroups joins neighbouring rows only. LIMIT
    // counts results, not classes, so a class can be split: with a limit of 50 and a first class
    // of 60 results, the last 10 open the next page under the same section and class again.
    Statement row = database.query(
        std::string("SELECT r.id, r.reference, st.first_name, st.middle_name, st.last_name, "
                    "st.registration_number, r.class_id, r.class_size, r.session_id, r.term_id, r.average, "
                    "r.total_marks, r.position, r.subjects, r.teacher_feedback, r.head_teacher_comment, "
                    "sec.name FROM results r JOIN students st ON st.id = r.student_id "
                    "JOIN classes c ON c.id = r.class_id JOIN sections sec ON sec.id = c.section_id "
                    "JOIN terms t ON t.id = r.term_id WHERE ")
            + ListFilter
            + " ORDER BY sec.rowid, c.position, t.open_date DESC, r.position, st.last_name, st.first_name "
              "LIMIT ?6 OFFSET ?7",
        { schoolId, classId, sessionId, termId, onlyTaughtBy, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        const QJsonObject person { { u"firstName"_s, row.text(2) },
                                   { u"middleName"_s, row.text(3) },
                                   { u"lastName"_s, row.text(4) } };
        // An unknown class gives null, which toObject turns into an empty object, so the code and
        // subclass below are simply missing.
        const QJsonObject schoolClass = lookup.schoolClass(row.text(6)).toObject();
        // The column numbers follow the SELECT list above, so a column added in the middle shifts
        // those after it, including the section name in column 16.
        const QJsonObject result {
            { u"resultId"_s, row.text(0) },
            { u"resultReference"_s, row.text(1) },
            { u"studentInfo"_s,
              QJsonObject { { u"name"_s, RecordLookup::fullName(person) },
                            { u"registrationNumber"_s, row.text(5) } } },
            { u"classInfo"_s,
              QJsonObject { { u"_id"_s, row.text(6) },
                            { u"code"_s, schoolClass.value(u"code"_s) },
                            { u"subclass"_s, schoolClass.value(u"subclass"_s) },
                            { u"totalStudents"_s, row.integer(7) } } },
            { u"session"_s, lookup.session(row.text(8)) },
            { u"term"_s, lookup.term(row.text(9)) },
            { u"academicInfo"_s,
              QJsonObject { { u"average"_s, row.real(10) },
                            { u"totalMarks"_s, row.real(11) },
                            { u"position"_s, row.integer(12) },
                            { u"rankingMethod"_s, rankingMethod } } },
            { u"subjects"_s, QJsonDocument::fromJson(row.text(13).toUtf8()).array() },
            { u"teacherFeedback"_s, row.text(14) },
            { u"headTeacherComment"_s, row.text(15) },
            { u"schoolInfo"_s, school },
        };
        groups.add(row.text(16), schoolClass, result);
    }
    // The total counts single results, although the array returned holds sections. ListFilter
    // names only columns of r outside its subqueries, so it works here without the joins.
    const qint64 total = database.scalar(std::string("SELECT COUNT(*) FROM results r WHERE ") + ListFilter,
                                         { schoolId, classId, sessionId, termId, onlyTaughtBy });
    return Reply::list(u"data"_s, groups.toArray(), total, query);
}

QString requiredId(const JsonBody &body, const QString &field)
{
    const std::optional<QString> id = body.optionalText(field, 64);
    // A missing id and one made of blanks get the same message, and a usable one is trimmed so
    // that stray blanks do not spoil the comparison in SQL.
    if (!id || id->trimmed().isEmpty())
        throw HttpError(422, u"Choose a session, term and class."_s);
    return id->trimmed();
}

Reply generateResults(RequestContext &context)
{
    const JsonBody body = context.body();
    const ResultGeneration::Period period { requiredId(body, u"classId"_s), requiredId(body, u"session"_s),
                                            requiredId(body, u"term"_s) };
    Database &database = context.database();
    const QString schoolId = context.principal().schoolId();
    // The ids come from the client, so the class must first be shown to belong to the caller's
    // school.
    if (database.scalar("SELECT COUNT(*) FROM classes WHERE id = ? AND school_id = ?",
                        { period.classId, schoolId })
        == 0)
        throw HttpError(404, u"There is no such class."_s);
    // This ties term, session and school together before run is called, which matters because
    // referencePrefix looks the term up by id alone.
    if (database.scalar("SELECT COUNT(*) FROM terms WHERE id = ? AND session_id = ? AND school_id = ?",
                        { period.termId, period.sessionId, schoolId })
        == 0)
        throw HttpError(422, u"The term chosen is not a term of the session chosen."_s);
    // run throws a 422 itself when the class has no saved scores, so a reply from here means that
    // results were written.
    const int count = ResultGeneration::run(database, schoolId, period);
    return Reply::ok({ { u"message"_s, u"Results and class positions generated."_s },
                       { u"data"_s, QJsonObject { { u"generated"_s, count } } } });
}

// A field that was not sent gives nullopt and leaves the stored comment alone, while a blank one
// gives an empty text and clears it.
std::optional<QString> comment(const JsonBody &body, const QString &field)
{
    // The first limit is twice the real one because blanks at the ends are removed before
    // counting: 500 letters followed by 20 blanks pass, 501 letters do not.
    const std::optional<QString> text = body.optionalText(field, MaxCommentLength * 2);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.size() > MaxCommentLength)
        throw HttpError(422, u"A comment is at most %1 characters long."_s.arg(MaxCommentLength));
    return trimmed;
}

// Only the keys sent change: a class teacher's save leaves the head teacher's comment as it was.
Reply saveComments(RequestContext &context)
{
    const Principal &principal = context.principal();
    Database &database = context.database();
    const QString resultId = context.pathPart(1);
    // The school is checked in this query, so the updates below can go by the result's id alone.
    Statement row = database.query("SELECT class_id FROM results WHERE id = ? AND school_id = ?",
                                   { resultId, principal.schoolId() });
    if (!row.next())
        throw HttpError(404, u"There is no such result."_s);
    const QString classId = row.text(0);
    // An empty request body is treated as an object without keys: nothing changes and the reply is
    // still a success.
    const bool sent = !QString::fromStdString(context.request().body).trimmed().isEmpty();
    const JsonBody body = sent ? context.body() : JsonBody(QJsonObject());
    const std::optional<QString> teacherFeedback = comment(body, u"teacherFeedback"_s);
    const std::optional<QString> headComment = comment(body, u"headTeacherComment"_s);
    const bool examRole = principal.hasAnyRole(ExamRoles);
    // Both permission checks come before either update, so a refused request changes nothing. A
    // form master who sends both comments gets a 403, and their own feedback is not saved either.
    if (headComment && !examRole)
        throw HttpError(403, u"Only the heads and the exam officer write the head teacher's comment."_s);
    // The form master query is reached only when feedback was sent by someone without an exam
    // role.
    if (teacherFeedback && !examRole && !isFormMaster(database, classId, principal.staffId()))
        throw HttpError(403,
                        u"Only the class's form master, the heads and the exam officer write the class "
                        "teacher's comment."_s);
    if (teacherFeedback)
        database.execute("UPDATE results SET teacher_feedback = ? WHERE id = ?",
                         { *teacherFeedback, resultId });
    if (headComment)
        database.execute("UPDATE results SET head_teacher_comment = ? WHERE id = ?",
                         { *headComment, resultId });
    return Reply::ok({ { u"message"_s, u"Comments saved."_s } });
}

} // namespace

void registerResultRoutes(Router &router)
{
    // Teachers pass the role check for reading and for comments, so those two handlers must keep
    // their own limits; generation is closed to teachers here.
    router.get("/result/results", Access::onlyRoles(ResultReaders), results);
    router.post("/result/generate-result", Access::onlyRoles(ExamRoles), generateResults);
    // The pattern takes exactly 24 lowercase hexadecimal digits as the id; a path with another
    // form of id does not match this route.
    router.patch(R"(/result/([0-9a-f]{24})/primary-details)", Access::onlyRoles(ResultReaders), saveComments);
}
