/*
 * Answers the staff directory request with one page of staff, each with the classes they are form
 * master of and the subjects they teach. staffMembers checks the caller, gathers the assignments
 * of the whole school in two queries, then reads the page of staff and attaches the entries by
 * staff id. The list and its total share one filter text and the same first three parameters, so
 * they must be changed together.
 */
#include "routes/peopleroutes.h"

#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/staffrecord.h"
#include "storage/database.h"

#include <QMultiHash>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxStaffTypeLength = 40;

// Current form-master classes and taught subjects of every staff member, as the
// directory shows them on each card.
struct Assignments
{
    // Both hashes are keyed by the teacher's staff id, and one teacher may have several entries in
    // each.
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
    // A teacher allocated the same subject in three classes has three rows here; DISTINCT reduces
    // them to one entry per subject.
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
    // An absent parameter reads as empty, which stands for all staff types. The exam officer is
    // therefore refused without it too and must send "teacher" explicitly.
    const QString staffType = context.parameter("staffType").left(MaxStaffTypeLength);
    // The exam officer allocates subjects to teachers, so sees the teachers, and nobody else:
    // refused rather than narrowed, so one request always has one answer for the school.
    if (!context.principal().hasAnyRole(Roles::administrators()) && staffType != u"teacher"_s)
        return Reply::failure(403, u"The exam officer may list the school's teachers only."_s);
    // A NULL parameter switches its condition off in the filter below, so one SQL text serves
    // requests with and without a type or a search.
    const SqlValue typeFilter = staffType.isEmpty() ? SqlValue(nullptr) : SqlValue(staffType);
    const SqlValue search = query.search.isEmpty() ? SqlValue(nullptr) : SqlValue(query.searchPattern());
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    const Assignments assignments = staffAssignments(database, lookup, schoolId);
    // Joining NULL to text gives NULL in SQL, so COALESCE wraps the other name together with its
    // blank: Ada, no other name, Obi reads "Ada Obi", and with Grace it reads "Ada Grace Obi". The
    // numbered parameters let ?2 and ?3 be bound once and used several times.
    const char *filter
        = "WHERE school_id = ?1 AND (?2 IS NULL OR staff_type = ?2) AND (?3 IS NULL "
          "OR (first_name || ' ' || COALESCE(other_name || ' ', '') || surname) LIKE ?3 ESCAPE '\\' "
          "OR email LIKE ?3 ESCAPE '\\' OR staff_number LIKE ?3 ESCAPE '\\')";
    QJsonArray items;
    // The id ends the sort so that people with equal names keep a fixed order, and none is
    // repeated or skipped between pages.
    Statement row
        = database.query(std::string("SELECT ") + StaffRecord::Columns + " FROM staff " + filter
                             + " ORDER BY surname, first_name, id LIMIT ?4 OFFSET ?5",
                         { schoolId, typeFilter, search, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        QJsonObject staff = StaffRecord::fromRow(row);
        // Column 0 is used as the key, so StaffRecord::Columns must begin with the staff id.
        // values() returns the latest inserted entry first and an empty list for staff without
        // assignments.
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
    // Not one shared reply for the school: the exam officer's refusal depends on the caller.
    router.get("/staff", Access::onlyRoles(Roles::administrators() + QStringList { u"exam-officer"_s }),
               staffMembers);
}
