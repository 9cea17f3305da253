#include "routes/peopleroutes.h"

#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/staffrecord.h"
#include "storage/database.h"

#include <QMultiHash>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxStaffTypeLength = 40;

QMultiHash<QString, QJsonObject> enrollmentsByStudent(Database &database, const QString &schoolId)
{
    QMultiHash<QString, QJsonObject> enrollments;
    Statement row = database.query("SELECT student_id, class_id, session_id, status FROM enrollments "
                                   "WHERE school_id = ? ORDER BY created_at DESC, rowid DESC",
                                   { schoolId });
    while (row.next()) {
        enrollments.insert(
            row.text(0),
            { { u"class"_s, row.text(1) }, { u"session"_s, row.text(2) }, { u"status"_s, row.text(3) } });
    }
    return enrollments;
}

QJsonObject optionalFields(const Statement &row, std::initializer_list<std::pair<QString, int>> fields)
{
    QJsonObject record;
    for (const auto &[name, column] : fields) {
        if (!row.isNull(column))
            record.insert(name, row.text(column));
    }
    return record;
}

Reply students(RequestContext &context)
{
    const ListQuery query = context.list(500);
    const QString schoolId = context.principal().schoolId();
    const SqlValue search = query.search.isEmpty() ? SqlValue(nullptr) : SqlValue(query.searchPattern());
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    const QMultiHash<QString, QJsonObject> enrollments = enrollmentsByStudent(database, schoolId);
    // The search matches the full name or the registration number, as the directory's own search does.
    const char *filter
        = "WHERE school_id = ?1 AND (?2 IS NULL OR registration_number LIKE ?2 ESCAPE '\\' "
          "OR (first_name || ' ' || COALESCE(middle_name || ' ', '') || last_name) LIKE ?2 ESCAPE '\\')";
    QJsonArray items;
    Statement row = database.query(
        std::string(
            "SELECT id, first_name, middle_name, last_name, registration_number, email, gender, status, "
            "class_id, section_id, kin_name, kin_phone, kin_relationship, created_at FROM students ")
            + filter + " ORDER BY last_name, first_name, id LIMIT ?3 OFFSET ?4",
        { schoolId, search, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        QJsonObject student = optionalFields(row, { { u"middleName"_s, 2 }, { u"email"_s, 5 } });
        student.insert(u"_id"_s, row.text(0));
        student.insert(u"firstName"_s, row.text(1));
        student.insert(u"lastName"_s, row.text(3));
        student.insert(u"registrationNumber"_s, row.text(4));
        student.insert(u"gender"_s, row.text(6));
        student.insert(u"status"_s, row.text(7));
        student.insert(u"class"_s, lookup.schoolClass(row.text(8)));
        student.insert(u"section"_s, lookup.section(row.text(9)));
        student.insert(u"nextOfKin"_s,
                       QJsonObject { { u"fullName"_s, row.text(10) },
                                     { u"phoneNumber"_s, row.text(11) },
                                     { u"relationship"_s, row.text(12) } });
        QJsonArray history;
        for (const QJsonObject &enrollment : enrollments.values(row.text(0)))
            history.append(enrollment);
        student.insert(u"enrollments"_s, history);
        student.insert(u"createdAt"_s, row.text(13));
        items.append(student);
    }
    const qint64 total
        = database.scalar(std::string("SELECT COUNT(*) FROM students ") + filter, { schoolId, search });
    return Reply::list(u"students"_s, items, total, query);
}

// Current form-master classes and taught subjects of every staff member, as the
// directory shows them on each card.
struct Assignments
{
    QMultiHash<QString, QJsonObject> classes;
    QMultiHash<QString, QJsonObject> subjects;
};

Assignments staffAssignments(Database &database, RecordLookup &lookup, const QString &schoolId)
{
    Assignments assignments;
    Statement classRow = database.query("SELECT teacher_id, class_id FROM form_masters "
                                        "WHERE school_id = ? AND is_current = 1",
                                        { schoolId });
    while (classRow.next())
        assignments.classes.insert(classRow.text(0),
                                   { { u"class"_s, lookup.schoolClass(classRow.text(1)) } });
    Statement subjectRow = database.query("SELECT DISTINCT a.teacher_id, s.id, s.name FROM subject_classes a "
                                          "JOIN subjects s ON s.id = a.subject_id "
                                          "WHERE a.school_id = ? AND a.teacher_id IS NOT NULL",
                                          { schoolId });
    while (subjectRow.next()) {
        assignments.subjects.insert(subjectRow.text(0),
                                    { { u"subject"_s,
                                        QJsonObject { { u"_id"_s, subjectRow.text(1) },
                                                      { u"subjectName"_s, subjectRow.text(2) } } } });
    }
    return assignments;
}

QJsonArray toArray(const QList<QJsonObject> &records)
{
    QJsonArray array;
    for (const QJsonObject &record : records)
        array.append(record);
    return array;
}

Reply staffMembers(RequestContext &context)
{
    const ListQuery query = context.list(300);
    const QString schoolId = context.principal().schoolId();
    const QString staffType = context.parameter("staffType").left(MaxStaffTypeLength);
    const SqlValue typeFilter = staffType.isEmpty() ? SqlValue(nullptr) : SqlValue(staffType);
    const SqlValue search = query.search.isEmpty() ? SqlValue(nullptr) : SqlValue(query.searchPattern());
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    const Assignments assignments = staffAssignments(database, lookup, schoolId);
    const char *filter
        = "WHERE school_id = ?1 AND (?2 IS NULL OR staff_type = ?2) AND (?3 IS NULL "
          "OR (first_name || ' ' || COALESCE(other_name || ' ', '') || surname) LIKE ?3 ESCAPE '\\' "
          "OR email LIKE ?3 ESCAPE '\\' OR staff_number LIKE ?3 ESCAPE '\\')";
    QJsonArray items;
    Statement row
        = database.query(std::string("SELECT ") + StaffRecord::Columns + " FROM staff " + filter
                             + " ORDER BY surname, first_name, id LIMIT ?4 OFFSET ?5",
                         { schoolId, typeFilter, search, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        QJsonObject staff = StaffRecord::fromRow(row);
        staff.insert(u"classAssign"_s, toArray(assignments.classes.values(row.text(0))));
        staff.insert(u"subjectAssign"_s, toArray(assignments.subjects.values(row.text(0))));
        items.append(staff);
    }
    const qint64 total = database.scalar(std::string("SELECT COUNT(*) FROM staff ") + filter,
                                         { schoolId, typeFilter, search });
    return Reply::list(u"staffMembers"_s, items, total, query);
}

} // namespace

void registerPeopleRoutes(Router &router)
{
    router.get("/student", Access::signedIn().sameReplyForTheSchool(), students);
    router.get("/staff", Access::onlyRoles(Roles::administrators()).sameReplyForTheSchool(), staffMembers);
}
