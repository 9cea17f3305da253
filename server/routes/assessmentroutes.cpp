#include "routes/assessmentroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/resultgroups.h"
#include "routes/schoolrecord.h"
#include "storage/database.h"
#include "storage/timestamps.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList ResultReaders = Roles::heads() + QStringList { u"exam-officer"_s, u"teacher"_s };
const QStringList AllClassesRoles = Roles::administrators();
// Those who open the attendance screen: the school's administrators and the teachers.
const QStringList AttendanceTakers = Roles::administrators() + QStringList { u"teacher"_s };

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

Reply results(RequestContext &context)
{
    const ListQuery query = context.list(200);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    const QJsonObject school = schoolInfo(database, schoolId);
    const QString rankingMethod = [&] {
        Statement row
            = database.query("SELECT ranking_method FROM school_settings WHERE school_id = ?", { schoolId });
        return row.next() ? row.text(0) : u"position"_s;
    }();
    ResultGroups groups;
    Statement row = database.query(
        "SELECT r.id, r.reference, st.first_name, st.middle_name, st.last_name, st.registration_number, "
        "r.class_id, "
        "r.class_size, r.session_id, r.term_id, r.average, r.total_marks, r.position, r.subjects, "
        "r.teacher_feedback, r.head_teacher_comment, sec.name FROM results r "
        "JOIN students st ON st.id = r.student_id JOIN classes c ON c.id = r.class_id "
        "JOIN sections sec ON sec.id = c.section_id JOIN terms t ON t.id = r.term_id "
        "WHERE r.school_id = ? ORDER BY sec.rowid, c.position, t.open_date DESC, r.position LIMIT ? OFFSET ?",
        { schoolId, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        const QJsonObject person { { u"firstName"_s, row.text(2) },
                                   { u"middleName"_s, row.text(3) },
                                   { u"lastName"_s, row.text(4) } };
        const QJsonObject schoolClass = lookup.schoolClass(row.text(6)).toObject();
        const QJsonObject result {
            { u"resultId"_s, row.text(0) },
            { u"resultReference"_s, row.text(1) },
            { u"studentInfo"_s,
              QJsonObject { { u"name"_s, RecordLookup::fullName(person) },
                            { u"registrationNumber"_s, row.text(5) } } },
            { u"classInfo"_s,
              QJsonObject { { u"code"_s, schoolClass.value(u"code"_s) },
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
    return Reply::list(u"data"_s, groups.toArray(),
                       database.scalar("SELECT COUNT(*) FROM results WHERE school_id = ?", { schoolId }),
                       query);
}

Reply myClasses(RequestContext &context)
{
    const Principal &principal = context.principal();
    Database &database = context.database();
    RecordLookup lookup(database, principal.schoolId());
    QJsonArray classes;
    Statement row = database.query(
        "SELECT DISTINCT f.class_id FROM form_masters f JOIN classes c ON c.id = f.class_id "
        "WHERE f.school_id = ? AND f.teacher_id = ? AND f.is_current = 1 ORDER BY c.position",
        { principal.schoolId(), principal.staffId() });
    while (row.next())
        classes.append(lookup.schoolClass(row.text(0)));
    return Reply::ok({ { u"data"_s, classes } });
}

Reply attendanceRegister(RequestContext &context)
{
    const Principal &principal = context.principal();
    Database &database = context.database();
    const QString classId = context.parameter("classId");
    const QString date = context.parameter("date");
    if (!parseCalendarDate(date).isValid())
        throw HttpError(400, u"'date' must be a calendar date written as YYYY-MM-DD."_s);
    RecordLookup lookup(database, principal.schoolId());
    const QJsonValue schoolClass = lookup.schoolClass(classId);
    if (schoolClass.isNull())
        throw HttpError(404, u"There is no such class."_s);
    const bool formMaster
        = database.scalar("SELECT COUNT(*) FROM form_masters WHERE class_id = ? AND teacher_id = ? "
                          "AND is_current = 1",
                          { classId, principal.staffId() })
        > 0;
    if (!formMaster && !principal.hasAnyRole(AllClassesRoles))
        throw HttpError(
            403, u"Only the class's form master and the school's administrators take this register."_s);
    QJsonArray lines;
    qint64 marked = 0;
    Statement row
        = database.query("SELECT s.id, s.first_name, s.middle_name, s.last_name, s.registration_number, "
                         "COALESCE(m.status, '') FROM students s LEFT JOIN attendance_marks m "
                         "ON m.student_id = s.id AND m.class_id = s.class_id AND m.date = ? "
                         "WHERE s.class_id = ? AND s.status = 'active' ORDER BY s.last_name, s.first_name",
                         { date, classId });
    while (row.next()) {
        const QJsonObject person { { u"firstName"_s, row.text(1) },
                                   { u"middleName"_s, row.text(2) },
                                   { u"lastName"_s, row.text(3) } };
        marked += row.text(5).isEmpty() ? 0 : 1;
        lines.append(QJsonObject { { u"studentId"_s, row.text(0) },
                                   { u"name"_s, RecordLookup::fullName(person) },
                                   { u"registrationNumber"_s, row.text(4) },
                                   { u"status"_s, row.text(5) } });
    }
    return Reply::ok({ { u"data"_s,
                         QJsonObject { { u"class"_s, schoolClass },
                                       { u"date"_s, date },
                                       { u"taken"_s, marked > 0 },
                                       { u"students"_s, lines } } } });
}

} // namespace

void registerAssessmentRoutes(Router &router)
{
    router.get("/result/results", Access::onlyRoles(ResultReaders), results);
    router.get("/attendance/my-classes", Access::onlyRoles(AttendanceTakers), myClasses);
    router.get("/attendance/register", Access::onlyRoles(AttendanceTakers), attendanceRegister);
}
