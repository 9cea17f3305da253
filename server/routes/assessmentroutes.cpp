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

} // namespace

void registerAssessmentRoutes(Router &router)
{
    router.get("/result/results", Access::onlyRoles(ResultReaders), results);
}
