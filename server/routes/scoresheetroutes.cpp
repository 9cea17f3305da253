/*
 * Serves and saves the scores of one class in one subject allocation. Both handlers start with
 * allocationFor, which finds the allocation within the caller's school and checks the caller's
 * right to it, and then work from the class it names. Reading sends the active students, their
 * stored scores and a version number; saving checks the rows against that class, then writes them
 * and raises the version in one transaction. A client that sends back the version it read gets a
 * 409 if the sheet has since changed.
 */
#include "routes/scoresheetroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/resultrules.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/transaction.h"

#include <QHash>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxRows = 500;
constexpr int MaxRegistrationLength = 60;

// Must stay above SheetRoles, which copies it: such objects in one source file are initialized in
// the order they are written.
const QStringList ExamRoles = Roles::heads() + QStringList { u"exam-officer"_s };
const QStringList SheetRoles = ExamRoles + QStringList { u"teacher"_s };

// Filled by position in allocationFor, so a member added or moved here needs the same change in
// that function's SELECT and initializer.
struct Allocation
{
    QString id;
    QString subjectId;
    QString classId;
    QString teacherId;
    QString sessionId;
    QString termId;
    qint64 version = 0;
};

// The allocation named in the request, if it is the school's and the caller may keep its scores:
// the teacher it is allocated to, the heads and the exam officer.
Allocation allocationFor(RequestContext &context, const QString &id)
{
    const Principal &principal = context.principal();
    // The school is part of the condition, so another school's allocation gives the same 404 as an
    // unknown id. COALESCE turns a missing teacher, session or term into empty text.
    Statement row = context.database().query(
        "SELECT subject_id, class_id, COALESCE(teacher_id, ''), COALESCE(session_id, ''), "
        "COALESCE(term_id, ''), (SELECT v.version FROM score_sheet_versions v WHERE v.subject_class_id = "
        "subject_classes.id) "
        "FROM subject_classes WHERE id = ? AND school_id = ?",
        { id, principal.schoolId() });
    if (id.isEmpty() || !row.next())
        throw HttpError(404, u"There is no such subject allocation."_s);
    Allocation allocation { id,          row.text(0), row.text(1),   row.text(2),
                            row.text(3), row.text(4), row.integer(5) };
    // The route has already checked the role; this narrows a plain teacher to the allocations that
    // carry their own staff id.
    if (allocation.teacherId != principal.staffId() && !principal.hasAnyRole(ExamRoles))
        throw HttpError(403,
                        u"Only the subject's teacher, the heads and the exam officer keep these scores."_s);
    return allocation;
}

// Gives 3 only when the school has stored exactly 3; no settings row, or another value, gives 2.
int caCount(Database &database, const QString &schoolId)
{
    Statement row = database.query("SELECT no_of_ca FROM school_settings WHERE school_id = ?", { schoolId });
    return row.next() && row.integer(0) == 3 ? 3 : 2;
}

// Keeps a stored NULL as JSON null, so a client can tell a score that does not exist from a score
// of 0.
QJsonValue score(const Statement &row, int column)
{
    return row.isNull(column) ? QJsonValue() : QJsonValue(row.real(column));
}

Reply scoreSheet(RequestContext &context)
{
    const Allocation allocation = allocationFor(context, context.parameter("subjectClass"));
    Database &database = context.database();
    const QString schoolId = context.principal().schoolId();
    RecordLookup lookup(database, schoolId);
    QJsonArray students;
    QJsonArray assignments;
    // The allocation is matched in the ON clause, not in WHERE, where it would drop each student
    // who has no scores yet. Column 5, e.student_id, is NULL for such a student, who is then
    // listed in `students` but not in `assignments`.
    Statement row = database.query(
        "SELECT s.id, s.first_name, s.middle_name, s.last_name, s.registration_number, e.student_id, "
        "e.first_ca, e.second_ca, e.third_ca, e.exam FROM students s LEFT JOIN score_entries e "
        "ON e.student_id = s.id AND e.subject_class_id = ? WHERE s.school_id = ? AND s.class_id = ? "
        "AND s.status = 'active' ORDER BY s.last_name, s.first_name, s.registration_number",
        { allocation.id, schoolId, allocation.classId });
    while (row.next()) {
        students.append(QJsonObject { { u"_id"_s, row.text(0) },
                                      { u"firstName"_s, row.text(1) },
                                      { u"middleName"_s, row.text(2) },
                                      { u"lastName"_s, row.text(3) },
                                      { u"registrationNumber"_s, row.text(4) } });
        if (row.isNull(5))
            continue;
        assignments.append(QJsonObject { { u"studentId"_s, QJsonObject { { u"_id"_s, row.text(0) } } },
                                         { u"firstCA"_s, score(row, 6) },
                                         { u"secondCA"_s, score(row, 7) },
                                         { u"thirdCA"_s, score(row, 8) },
                                         { u"exam"_s, score(row, 9) } });
    }
    Statement subject = database.query("SELECT name FROM subjects WHERE id = ?", { allocation.subjectId });
    const QJsonObject subjectClass {
        { u"_id"_s, allocation.id },
        { u"subject"_s,
          QJsonObject { { u"_id"_s, allocation.subjectId },
                        { u"subjectName"_s, subject.next() ? subject.text(0) : QString() } } },
        { u"class"_s, lookup.schoolClass(allocation.classId) },
        { u"session"_s, lookup.session(allocation.sessionId) },
        { u"term"_s, lookup.term(allocation.termId) },
    };
    return Reply::ok({ { u"data"_s,
                         QJsonObject { { u"subjectClass"_s, subjectClass },
                                       { u"students"_s, students },
                                       { u"assignments"_s, assignments },
                                       { u"noOfCa"_s, caCount(database, schoolId) },
                                       { u"version"_s, allocation.version } } } });
}

// A score left out or null counts as 0, while text such as "12" is refused and not converted. The
// row number serves the message alone.
double rowScore(const QJsonObject &entry, const QString &field, int rowNumber)
{
    const QJsonValue value = entry.value(field);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw HttpError(422, u"Row %1: '%2' must be a number."_s.arg(rowNumber).arg(field));
    return value.toDouble();
}

// Replaces the sheet as a whole and at once: every row is checked before any is stored. The
// period is the allocation's own; the session and term labels a client sends are not used.
Reply saveScoreSheet(RequestContext &context)
{
    const Allocation allocation = allocationFor(context, context.pathPart(1));
    Database &database = context.database();
    const QString schoolId = context.principal().schoolId();
    const QJsonObject body = context.body().object();
    const QJsonValue rows = body.value(u"assignments"_s);
    if (!rows.isArray())
        throw HttpError(422, u"'assignments' must be a list of score rows."_s);
    if (rows.toArray().size() > MaxRows)
        throw HttpError(422, u"A score sheet holds at most %1 rows."_s.arg(MaxRows));
    // A request without a version skips this check, and a version that is no integer is read as
    // -1. With 4 stored, a sheet based on 4 goes through and makes it 5; a later save also based
    // on 4 gets the 409.
    const QJsonValue basedOn = body.value(u"version"_s);
    if (!basedOn.isUndefined() && !basedOn.isNull() && basedOn.toInteger(-1) != allocation.version)
        throw HttpError(409,
                        u"These scores were changed by someone else after this sheet was opened. "
                        "Open the sheet again to see them, then enter your changes."_s);

    // Holds the active students of this class alone, so the number of a student elsewhere fails
    // the lookup below. Both sides are trimmed before they are compared.
    QHash<QString, QString> studentByRegistration;
    Statement students = database.query("SELECT registration_number, id FROM students WHERE school_id = ? "
                                        "AND class_id = ? AND status = 'active'",
                                        { schoolId, allocation.classId });
    while (students.next())
        studentByRegistration.insert(students.text(0).trimmed(), students.text(1));

    const int cas = caCount(database, schoolId);
    struct Entry
    {
        QString studentId;
        double firstCa, secondCa, thirdCa, exam;
    };
    QList<Entry> entries;
    QSet<QString> seen;
    int rowNumber = 0;
    for (const QJsonValue &value : rows.toArray()) {
        ++rowNumber;
        const QJsonObject entry = value.toObject();
        const QJsonValue registration = entry.value(u"registrationNumber"_s);
        // A registration number may arrive as a JSON number. Format 'f' with no decimals writes
        // 20230001 out in full, where the default format would give an exponent.
        const QString number = registration.isString() ? registration.toString().trimmed()
            : registration.isDouble()                  ? QString::number(registration.toDouble(), 'f', 0)
                                                       : QString();
        if (number.isEmpty() || number.size() > MaxRegistrationLength)
            throw HttpError(422, u"Row %1 has no registration number."_s.arg(rowNumber));
        const QString studentId = studentByRegistration.value(number);
        if (studentId.isEmpty())
            throw HttpError(422, u"Row %1: %2 is not a student of this class."_s.arg(rowNumber).arg(number));
        // Two rows for one student would both reach the upsert and the later would silently win,
        // so the repeat is refused.
        if (seen.contains(studentId))
            throw HttpError(422, u"Row %1: %2 appears twice."_s.arg(rowNumber).arg(number));
        seen.insert(studentId);
        // With two assessments a third score in the request is ignored, not refused: it is 0 for
        // the check here and NULL in the table.
        const Entry scores { studentId, rowScore(entry, u"firstCA"_s, rowNumber),
                             rowScore(entry, u"secondCA"_s, rowNumber),
                             cas == 3 ? rowScore(entry, u"thirdCA"_s, rowNumber) : 0,
                             rowScore(entry, u"exam"_s, rowNumber) };
        if (const auto problem
            = ResultRules::scoreProblem(scores.firstCa, scores.secondCa, scores.thirdCa, scores.exam, cas))
            throw HttpError(422, u"Row %1 (%2): %3."_s.arg(rowNumber).arg(number, *problem));
        entries.append(scores);
    }

    Transaction transaction(database);
    for (const Entry &entry : entries) {
        // Inserts a student's first scores or overwrites the earlier ones. The fresh id is used
        // only for a new row, since the conflict branch leaves `id` alone. The conflict target
        // needs a unique key on (subject_class_id, student_id).
        database.execute(
            "INSERT INTO score_entries (id, school_id, subject_class_id, student_id, first_ca, "
            "second_ca, third_ca, exam) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (subject_class_id, student_id) DO UPDATE SET first_ca = excluded.first_ca, "
            "second_ca = excluded.second_ca, third_ca = excluded.third_ca, exam = excluded.exam",
            { RecordId::make(), schoolId, allocation.id, entry.studentId, entry.firstCa, entry.secondCa,
              cas == 3 ? SqlValue(entry.thirdCa) : SqlValue(nullptr), entry.exam });
    }
    // Raised in the same transaction as the scores, so neither is stored without the other. The
    // first save creates the row with version 1.
    database.execute("INSERT INTO score_sheet_versions (subject_class_id, version) VALUES (?, 1) "
                     "ON CONFLICT (subject_class_id) DO UPDATE SET version = version + 1",
                     { allocation.id });
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"Score sheet saved."_s },
                       { u"data"_s, QJsonObject { { u"version"_s, allocation.version + 1 } } } });
}

} // namespace

// The read takes the allocation from the `subjectClass` parameter, the save from the path, where
// the pattern's one group is read as pathPart(1).
void registerScoreSheetRoutes(Router &router)
{
    router.get("/result/get-assignment", Access::onlyRoles(SheetRoles), scoreSheet);
    router.post(R"(/result/add-assignment/([^/]+))", Access::onlyRoles(SheetRoles), saveScoreSheet);
}
