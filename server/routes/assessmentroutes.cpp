/*
 * Answers two reads for the attendance screen: the classes the caller is current form master of,
 * and one class's register for one day. The role check on the routes lets in administrators and
 * teachers; the register then narrows this to the class's own form master or an administrator.
 * Nothing is written here.
 */
#include "routes/assessmentroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/timestamps.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList AllClassesRoles = Roles::administrators();
// Those who open the attendance screen: the school's administrators and the teachers.
const QStringList AttendanceTakers = Roles::administrators() + QStringList { u"teacher"_s };

Reply myClasses(RequestContext &context)
{
    const Principal &principal = context.principal();
    Database &database = context.database();
    RecordLookup lookup(database, principal.schoolId());
    QJsonArray classes;
    // A teacher can have more than one current row for a class, so DISTINCT lists it once. An
    // administrator who is no form master gets an empty list, although the register itself is open
    // to them.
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
    // The text goes into the query and the reply as it was sent, so it has to be a valid date by
    // this point.
    if (!parseCalendarDate(date).isValid())
        throw HttpError(400, u"'date' must be a calendar date written as YYYY-MM-DD."_s);
    RecordLookup lookup(database, principal.schoolId());
    const QJsonValue schoolClass = lookup.schoolClass(classId);
    // The lookup is made for the caller's school, and the queries below rely on it because they
    // filter by class alone.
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
    // The LEFT JOIN keeps students without a mark, and COALESCE gives them an empty status. The
    // date test sits in the join condition; in the WHERE clause it would drop the unmarked
    // students.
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
        // One mark is enough for "taken" to be true, even when the rest of the class is still
        // blank.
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
    router.get("/attendance/my-classes", Access::onlyRoles(AttendanceTakers), myClasses);
    router.get("/attendance/register", Access::onlyRoles(AttendanceTakers), attendanceRegister);
}
