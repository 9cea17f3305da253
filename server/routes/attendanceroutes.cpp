/*
 * Keeps the daily attendance registers: shows one, saves one, and sums them up over a span of
 * days. The handlers for a register and a summary first pass through classKeptBy, which settles
 * both that the class is the school's and that the caller may keep it. A shared student query
 * decides who is on a register, for display, saving and summaries alike. Marks and their authors
 * live in two tables written together; the authors' times let a save based on an outdated copy be
 * refused. A client therefore sends back the taken and updatedAt values it was given.
 */
#include "routes/attendanceroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

// Those who open the attendance screen: the school's administrators and the teachers.
const QStringList AttendanceTakers = Roles::administrators() + QStringList { u"teacher"_s };
// These are matched exactly, in lower case, and listed in this order in the error message.
// attendanceSummary reads its counts by the same words.
const QStringList Statuses = { u"present"_s, u"late"_s, u"absent"_s, u"excused"_s };
constexpr int MaxRecords = 2000;
// Both end days are counted, so a whole leap year fits.
constexpr int MaxSummaryDays = 366;

// A student belongs on a class's register when the class is theirs or they hold an active
// enrolment in it. ?1 is the class.
constexpr const char *EnrolledInClass
    = "((s.class_id = ?1 AND s.status = 'active') OR EXISTS (SELECT 1 FROM enrollments e "
      "WHERE e.student_id = s.id AND e.class_id = ?1 AND e.status = 'active'))";

// The name serves both to fetch the query parameter and to name it in the 422.
QDate requiredDate(RequestContext &context, const char *name)
{
    const QDate date = parseCalendarDate(context.parameter(name));
    if (!date.isValid())
        throw HttpError(
            422, u"'%1' must be a calendar date written as YYYY-MM-DD."_s.arg(QLatin1StringView(name)));
    return date;
}

// The register's day is the teacher's local calendar day, which in the zones east of UTC is
// already the next UTC day; any later day has not happened anywhere yet.
void refuseFutureDay(const QDate &date)
{
    if (date > QDateTime::currentDateTimeUtc().date().addDays(1))
        throw HttpError(422, u"Attendance cannot be taken for a day that has not come yet."_s);
}

// The class, when it is the school's and the caller keeps its register: its form master in
// the current period, or one of the roles that keep every class's.
QJsonObject classKeptBy(RequestContext &context, const QString &classId)
{
    const Principal &principal = context.principal();
    Database &database = context.database();
    // The class is looked up within the caller's school before the form master query, which
    // filters by class alone and so depends on this check.
    const QJsonValue schoolClass = RecordLookup(database, principal.schoolId()).schoolClass(classId);
    if (schoolClass.isNull())
        throw HttpError(404, u"There is no such class."_s);
    const bool formMaster
        = database.scalar("SELECT COUNT(*) FROM form_masters WHERE class_id = ? AND teacher_id = ? "
                          "AND is_current = 1",
                          { classId, principal.staffId() })
        > 0;
    if (!formMaster && !principal.hasAnyRole(Roles::administrators()))
        throw HttpError(
            403, u"Only the class's form master and the school's administrators take this register."_s);
    return schoolClass.toObject();
}

// Expects first, middle and last name in three neighbouring columns, beginning at the given index.
QString personName(const Statement &row, int first)
{
    return RecordLookup::fullName({ { u"firstName"_s, row.text(first) },
                                    { u"middleName"_s, row.text(first + 1) },
                                    { u"lastName"_s, row.text(first + 2) } });
}

// ?1 is the class, ?2 the first day and ?3 the last.
constexpr const char *RegisterStudents
    = "SELECT s.id, s.first_name, s.middle_name, s.last_name, s.registration_number FROM students s "
      "WHERE s.school_id = ?4 AND (%1 OR EXISTS (SELECT 1 FROM attendance_marks m WHERE m.student_id = s.id "
      "AND m.class_id = ?1 AND m.date BETWEEN ?2 AND ?3)) ORDER BY s.last_name, s.first_name, s.id";

// Puts the enrolment test into the student query. Besides enrolled students, the result holds
// those with a mark in this class within the days asked for, so someone who has since left still
// appears on old registers. Callers bind the class, first day, last day and school in that order;
// for a single day the date is passed twice.
std::string registerStudents()
{
    return QString::fromLatin1(RegisterStudents).arg(QLatin1StringView(EnrolledInClass)).toStdString();
}

Reply myClasses(RequestContext &context)
{
    const Principal &principal = context.principal();
    Database &database = context.database();
    RecordLookup lookup(database, principal.schoolId());
    QJsonArray classes;
    // DISTINCT guards against several current rows for one class; the classes follow their set
    // position, not their name.
    Statement row = database.query(
        "SELECT DISTINCT f.class_id FROM form_masters f JOIN classes c ON c.id = f.class_id "
        "WHERE f.school_id = ? AND f.teacher_id = ? AND f.is_current = 1 ORDER BY c.position",
        { principal.schoolId(), principal.staffId() });
    while (row.next())
        classes.append(lookup.schoolClass(row.text(0)));
    return Reply::ok({ { u"data"_s, classes } });
}

// The latest change of a register, by whom; none while the register is not taken.
struct LastChange
{
    // This can be true while the time and name below stay empty, namely when the marks have no
    // author row.
    bool taken = false;
    QString at;
    QString by;
};

// Finds the newest change among the marks of one class and day. With exceptStaffId set, that
// person's marks are passed over, but marks without a known author still count, since they could
// be somebody else's.
LastChange lastChange(Database &database, const QString &classId, const QString &date,
                      const QString &exceptStaffId = {})
{
    // Both joins are LEFT so that marks without an author, or with an author no longer in the
    // staff table, are not lost. COALESCE sorts undated marks last, so one is returned just when
    // no dated mark qualifies.
    Statement row = database.query(
        "SELECT a.updated_at, st.first_name, st.other_name, st.surname FROM attendance_marks m "
        "LEFT JOIN attendance_mark_authors a ON a.class_id = m.class_id AND a.date = m.date "
        "AND a.student_id = m.student_id LEFT JOIN staff st ON st.id = a.taken_by "
        "WHERE m.class_id = ? AND m.date = ? AND (? = '' OR a.taken_by IS NULL OR a.taken_by != ?) "
        "ORDER BY COALESCE(a.updated_at, '') DESC LIMIT 1",
        { classId, date, exceptStaffId, exceptStaffId });
    if (!row.next())
        return {};
    const QString by = RecordLookup::fullName({ { u"firstName"_s, row.text(1) },
                                                { u"middleName"_s, row.text(2) },
                                                { u"lastName"_s, row.text(3) } });
    return { true, row.text(0), by };
}

// Builds the register from three reads: the day's marks into a hash, the students in name order,
// and the latest change. Both the GET and the reply to a save use it, so a client receives the
// same shape from either.
QJsonObject registerOf(Database &database, const QString &schoolId, const QJsonObject &schoolClass,
                       const QString &date)
{
    const QString classId = schoolClass.value(u"_id"_s).toString();
    QHash<QString, QString> marks;
    Statement marked = database.query(
        "SELECT student_id, status FROM attendance_marks WHERE class_id = ? AND date = ?", { classId, date });
    while (marked.next())
        marks.insert(marked.text(0), marked.text(1));
    QJsonArray lines;
    Statement row = database.query(registerStudents(), { classId, date, date, schoolId });
    while (row.next()) {
        // An unmarked student is not in the hash and gets an empty status.
        lines.append(QJsonObject { { u"studentId"_s, row.text(0) },
                                   { u"name"_s, personName(row, 1) },
                                   { u"registrationNumber"_s, row.text(4) },
                                   { u"status"_s, marks.value(row.text(0)) } });
    }
    const LastChange change = lastChange(database, classId, date);
    return { { u"class"_s, schoolClass },
             { u"date"_s, date },
             { u"taken"_s, change.taken },
             { u"updatedAt"_s, change.at.isEmpty() ? QJsonValue() : QJsonValue(change.at) },
             { u"takenBy"_s, change.by.isEmpty() ? QJsonValue() : QJsonValue(change.by) },
             { u"students"_s, lines } };
}

Reply attendanceRegister(RequestContext &context)
{
    // The date is parsed and written out again, so the queries compare one fixed YYYY-MM-DD form.
    const QString date = requiredDate(context, "date").toString(Qt::ISODate);
    const QJsonObject schoolClass = classKeptBy(context, context.parameter("classId"));
    return Reply::ok(
        { { u"data"_s, registerOf(context.database(), context.principal().schoolId(), schoolClass, date) } });
}

struct Mark
{
    QString studentId;
    QString status;
};

// Checks the whole list before the caller starts writing, so one bad entry refuses the save
// outright. An empty list is refused too: a register cannot be saved without a mark.
QList<Mark> readMarks(const JsonBody &body)
{
    const QJsonValue records = body.object().value(u"records"_s);
    if (!records.isArray() || records.toArray().isEmpty())
        throw HttpError(422, u"'records' must list a status for each student."_s);
    if (records.toArray().size() > MaxRecords)
        throw HttpError(422, u"A register holds at most %1 students."_s.arg(MaxRecords));
    QList<Mark> marks;
    QSet<QString> seen;
    for (const QJsonValue &record : records.toArray()) {
        if (!record.isObject())
            throw HttpError(422,
                            u"Each entry of 'records' must be a record with 'studentId' and 'status'."_s);
        const JsonBody entry(record.toObject());
        Mark mark { entry.requiredText(u"studentId"_s, 64), entry.requiredText(u"status"_s, 16) };
        if (!Statuses.contains(mark.status))
            throw HttpError(422, u"The status must be one of: %1."_s.arg(Statuses.join(u", "_s)));
        // Two entries for one student could disagree, and the later would silently win in the
        // upsert.
        if (seen.contains(mark.studentId))
            throw HttpError(422, u"A student is listed twice in 'records'."_s);
        seen.insert(mark.studentId);
        marks.append(mark);
    }
    return marks;
}

// A save made from an older copy of the register than the server's is refused rather than
// laid over marks the caller has not seen: the saver's own earlier saves aside, nobody may
// have taken or changed the register after the copy the save was made from.
void refuseStaleBase(RequestContext &context, const QJsonObject &body, const QJsonObject &schoolClass,
                     const QString &date)
{
    // A client that sends no base is treated as having seen a register not yet taken, the
    // strictest reading: any mark by somebody else then causes a 409.
    const bool baseTaken = body.value(u"baseTaken"_s).toBool(false);
    const QString baseUpdatedAt = body.value(u"baseUpdatedAt"_s).toString();
    const LastChange other = lastChange(context.database(), schoolClass.value(u"_id"_s).toString(), date,
                                        context.principal().staffId());
    if (!other.taken)
        return;
    // The times are compared as text, which works while both have the same ISO form. With a base
    // of 10:00, another person's change at 09:50 or at 10:00 was already in the copy and passes;
    // one at 10:05 is refused. An undated change is an empty text, which sorts before any time, so
    // it passes as well once the base was taken.
    if (baseTaken && other.at <= baseUpdatedAt)
        return;
    // A missing author or time still gives a readable message: the name falls back to a general
    // phrase and the time is dropped.
    const QString who = other.by.isEmpty() ? u"another member of staff"_s : other.by;
    const QString when = other.at.isEmpty()
        ? QString()
        : u" at %1 UTC"_s.arg(
            QDateTime::fromString(other.at, Qt::ISODateWithMs).toString(u"yyyy-MM-dd HH:mm"_s));
    throw HttpError(409,
                    u"The register for %1 on %2 was updated by %3%4 since you opened it."_s.arg(
                        RecordLookup::classLabel(schoolClass), date, who, when));
}

// Saves the listed marks and answers with the fresh register. Checks on the body come first, then
// the caller's right to the class, then the comparison with the stored register. Students left out
// of the list keep the marks they had.
Reply saveRegister(RequestContext &context)
{
    const JsonBody body = context.body();
    const QString classId = body.requiredText(u"classId"_s, 64);
    const QDate day = parseCalendarDate(body.requiredText(u"date"_s, 10));
    if (!day.isValid())
        throw HttpError(422, u"'date' must be a calendar date written as YYYY-MM-DD."_s);
    refuseFutureDay(day);
    const QString date = day.toString(Qt::ISODate);
    const QList<Mark> marks = readMarks(body);
    const QJsonObject schoolClass = classKeptBy(context, classId);
    const Principal &principal = context.principal();
    Database &database = context.database();
    // The transaction starts before the stale check, so that the check and the writes belong
    // together. A refusal from here on leaves by an exception and never reaches commit(), even if
    // some marks were already written.
    Transaction transaction(database);
    refuseStaleBase(context, body.object(), schoolClass, date);
    QSet<QString> onRegister;
    // The ids are collected once, so each mark costs a hash lookup and not a query. A student who
    // has left can still be corrected on a day they were already marked.
    Statement row = database.query(registerStudents(), { classId, date, date, principal.schoolId() });
    while (row.next())
        onRegister.insert(row.text(0));
    // One time is used for the whole save, so all its marks carry the same updated_at.
    const QString now = isoNow();
    for (const Mark &mark : marks) {
        if (!onRegister.contains(mark.studentId))
            throw HttpError(422,
                            u"Every student on the register must be enrolled in %1."_s.arg(
                                RecordLookup::classLabel(schoolClass)));
        // The conflict key is class, day and student, so saving again replaces the status and adds
        // no second mark.
        database.execute("INSERT INTO attendance_marks (school_id, class_id, student_id, date, status) "
                         "VALUES (?, ?, ?, ?, ?) ON CONFLICT (class_id, date, student_id) "
                         "DO UPDATE SET status = excluded.status",
                         { principal.schoolId(), classId, mark.studentId, date, mark.status });
        // The author row is renewed even if the status did not change: whoever saves last becomes
        // the author of each mark they listed. Without this row, lastChange could not tell the
        // caller's marks from other people's.
        database.execute(
            "INSERT INTO attendance_mark_authors (class_id, date, student_id, taken_by, updated_at) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT (class_id, date, student_id) "
            "DO UPDATE SET taken_by = excluded.taken_by, updated_at = excluded.updated_at",
            { classId, date, mark.studentId, principal.staffId(), now });
    }
    transaction.commit();
    // Read after the commit, so the reply includes the new updatedAt, which the client needs as
    // the base of its next save.
    return Reply::ok({ { u"message"_s, u"Attendance saved."_s },
                       { u"data"_s, registerOf(database, principal.schoolId(), schoolClass, date) } });
}

// Of the marks that count, present and late are there; excused days are left out. One
// decimal, half away from zero, worked out on whole numbers so no float noise is sent.
QJsonValue attendanceRate(qint64 present, qint64 late, qint64 absent)
{
    // With 2 present and 1 absent, counted is 3 and tenths is (4000 + 3) / 6 = 667, sent as 66.7.
    // Adding counted before dividing by twice counted is what rounds the half up: 1 day of 16 is
    // 6.25 and becomes 63 tenths, 6.3. With nothing to count the rate is null, which also avoids a
    // division by zero.
    const qint64 counted = present + late + absent;
    if (counted == 0)
        return QJsonValue::Null;
    const qint64 tenths = (2000 * (present + late) + counted) / (2 * counted);
    return double(tenths) / 10.0;
}

Reply attendanceSummary(RequestContext &context)
{
    const QDate from = requiredDate(context, "from");
    const QDate to = requiredDate(context, "to");
    if (from > to)
        throw HttpError(422, u"'from' must not be after 'to'."_s);
    // daysTo leaves out the first day, hence >= and not >. From 1 January to 31 December of a leap
    // year it gives 365, which is 366 days and allowed; one day more is refused.
    if (from.daysTo(to) >= MaxSummaryDays)
        throw HttpError(422, u"A summary covers at most %1 days."_s.arg(MaxSummaryDays));
    const QJsonObject schoolClass = classKeptBy(context, context.parameter("classId"));
    const QString classId = schoolClass.value(u"_id"_s).toString();
    const QString first = from.toString(Qt::ISODate);
    const QString last = to.toString(Qt::ISODate);
    Database &database = context.database();
    // Keyed by student id, then by status. Combinations that never occurred are absent and read as
    // 0 below.
    QHash<QString, QHash<QString, qint64>> counts;
    Statement counted = database.query("SELECT student_id, status, COUNT(*) FROM attendance_marks WHERE "
                                       "class_id = ? AND date BETWEEN ? AND ? "
                                       "GROUP BY student_id, status",
                                       { classId, first, last });
    while (counted.next())
        counts[counted.text(0)].insert(counted.text(1), counted.integer(2));
    QJsonArray lines;
    // The students come from the same query as the register, over the whole span, so anyone marked
    // in it is listed even after leaving the class.
    Statement row
        = database.query(registerStudents(), { classId, first, last, context.principal().schoolId() });
    while (row.next()) {
        const QHash<QString, qint64> of = counts.value(row.text(0));
        const qint64 present = of.value(u"present"_s);
        const qint64 late = of.value(u"late"_s);
        const qint64 absent = of.value(u"absent"_s);
        // A student without marks still gets a line, with zeros and a null rate. Excused days are
        // reported but do not enter the rate.
        lines.append(QJsonObject { { u"studentId"_s, row.text(0) },
                                   { u"name"_s, personName(row, 1) },
                                   { u"registrationNumber"_s, row.text(4) },
                                   { u"present"_s, present },
                                   { u"late"_s, late },
                                   { u"absent"_s, absent },
                                   { u"excused"_s, of.value(u"excused"_s) },
                                   { u"attendanceRate"_s, attendanceRate(present, late, absent) } });
    }
    return Reply::ok({ { u"data"_s,
                         QJsonObject { { u"class"_s, schoolClass },
                                       { u"from"_s, first },
                                       { u"to"_s, last },
                                       { u"students"_s, lines } } } });
}

} // namespace

// The role check here is the outer gate, and classKeptBy narrows it to single classes for a
// register or summary. Reading and saving a register share one path and differ by method.
void registerAttendanceRoutes(Router &router)
{
    router.get("/attendance/my-classes", Access::onlyRoles(AttendanceTakers), myClasses);
    router.get("/attendance/register", Access::onlyRoles(AttendanceTakers), attendanceRegister);
    router.put("/attendance/register", Access::onlyRoles(AttendanceTakers), saveRegister);
    router.get("/attendance/summary", Access::onlyRoles(AttendanceTakers), attendanceSummary);
}
