/*
 * Serves read-only lists of a school's classes, form master assignments, subjects and subject
 * allocations. Classes and allocations have handlers of their own, which page through rows in SQL,
 * fill in related records through a RecordLookup and collect the results by section in
 * SectionGroups. The other two are plain SchoolList tables with a query and a row converter. The
 * school id comes from the signed-in caller and limits each query.
 */
#include "routes/academicroutes.h"

#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/schoollist.h"
#include "routes/sectiongroups.h"
#include "routes/subjectrecord.h"
#include "storage/database.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Name of the current form master of every class that has one; a later assignment wins.
QHash<QString, QString> currentFormMasters(Database &database, RecordLookup &lookup, const QString &schoolId)
{
    QHash<QString, QString> names;
    // The order is what makes the later assignment win: insert replaces the value of an existing
    // key, so if a class has two current rows, the one read last stays. Rowid settles rows with an
    // equal created_at.
    Statement row = database.query("SELECT class_id, teacher_id FROM form_masters "
                                   "WHERE school_id = ? AND is_current = 1 ORDER BY created_at, rowid",
                                   { schoolId });
    while (row.next())
        names.insert(row.text(0), RecordLookup::fullName(lookup.staff(row.text(1)).toObject()));
    return names;
}

Reply classes(RequestContext &context)
{
    const ListQuery query = context.list(200);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    const QHash<QString, QString> formMasters = currentFormMasters(database, lookup, schoolId);
    SectionGroups groups;
    // The limit counts classes, not sections, so a section can be split between pages: with a
    // limit of 2 and three classes in the first section, page two starts with its third class
    // under the same section again. Sorting by section first keeps its classes together.
    Statement row = database.query("SELECT c.id, c.status, c.created_by FROM classes c "
                                   "JOIN sections s ON s.id = c.section_id WHERE c.school_id = ? "
                                   "ORDER BY s.rowid, c.position LIMIT ? OFFSET ?",
                                   { schoolId, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        // The lookup gives the class as other records embed it; the status and the creator are
        // added for this list.
        QJsonObject schoolClass = lookup.schoolClass(row.text(0)).toObject();
        schoolClass.insert(u"status"_s, row.text(1));
        schoolClass.insert(u"createdBy"_s, lookup.staff(row.text(2)));
        // A class without a current form master has no formMaster key at all, rather than an empty
        // name.
        if (formMasters.contains(row.text(0)))
            schoolClass.insert(u"formMaster"_s, formMasters.value(row.text(0)));
        groups.add(schoolClass.value(u"section"_s), schoolClass);
    }
    // The total counts the school's classes over all pages, not the groups or the rows on this
    // page.
    return Reply::list(u"data"_s, groups.toArray(),
                       database.scalar("SELECT COUNT(*) FROM classes WHERE school_id = ?", { schoolId }),
                       query);
}

// Lists past assignments along with current ones, oldest first; isCurrent tells them apart,
// turning the stored integer into a JSON boolean.
const SchoolList FormMasterHistory {
    u"data"_s, 500, "form_masters",
    "SELECT id, class_id, teacher_id, session_id, term_id, is_current, created_at FROM form_masters "
    "WHERE school_id = ? ORDER BY created_at, rowid",
    [](const Statement &row, RecordLookup &lookup) {
        return QJsonObject { { u"_id"_s, row.text(0) },
                             { u"class"_s, lookup.schoolClass(row.text(1)) },
                             { u"teacher"_s, lookup.staff(row.text(2)) },
                             { u"session"_s, lookup.session(row.text(3)) },
                             { u"term"_s, lookup.term(row.text(4)) },
                             { u"isCurrent"_s, row.integer(5) != 0 },
                             { u"createdAt"_s, row.text(6) } };
    }
};

// The column list comes from SubjectRecord, next to the converter that reads the row, so the two
// can be changed together.
const SchoolList Subjects { u"data"_s, 200, "subjects",
                            std::string("SELECT ") + SubjectRecord::Columns
                                + " FROM subjects WHERE school_id = ? ORDER BY rowid",
                            SubjectRecord::fromRow };

Reply subjectAllocations(RequestContext &context)
{
    const ListQuery query = context.list(200);
    const QString schoolId = context.principal().schoolId();
    // An unknown or foreign teacher id simply matches nothing.
    const QString teacher = context.parameter("teacher");
    // Without a teacher in the request a NULL is bound, which makes "?2 IS NULL" true and lets all
    // allocations of the school through.
    const SqlValue teacherFilter = teacher.isEmpty() ? SqlValue(nullptr) : SqlValue(teacher);
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    SectionGroups groups;
    // The plain ? takes number 1, so the numbered placeholders continue in the order of the values
    // below. Numbering lets ?2 appear twice while the teacher is bound once.
    Statement row = database.query(
        "SELECT a.id, a.subject_id, sub.name, sub.code, a.class_id, a.teacher_id, a.session_id, a.term_id, "
        "a.status "
        "FROM subject_classes a JOIN subjects sub ON sub.id = a.subject_id JOIN classes c ON c.id = "
        "a.class_id "
        "JOIN sections s ON s.id = c.section_id WHERE a.school_id = ? AND (?2 IS NULL OR a.teacher_id = ?2) "
        "ORDER BY s.rowid, c.position, sub.name LIMIT ?3 OFFSET ?4",
        { schoolId, teacherFilter, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        const QJsonObject schoolClass = lookup.schoolClass(row.text(4)).toObject();
        QJsonObject subject { { u"_id"_s, row.text(1) }, { u"subjectName"_s, row.text(2) } };
        // A subject without a code leaves the key out instead of sending an empty text.
        if (!row.isNull(3))
            subject.insert(u"subjectCode"_s, row.text(3));
        groups.add(schoolClass.value(u"section"_s),
                   { { u"_id"_s, row.text(0) },
                     { u"subject"_s, subject },
                     { u"class"_s, schoolClass },
                     { u"teacher"_s, lookup.staff(row.text(5)) },
                     { u"session"_s, lookup.session(row.text(6)) },
                     { u"term"_s, lookup.term(row.text(7)) },
                     { u"status"_s, row.text(8) } });
    }
    // Repeats the teacher filter of the page query, so that the total describes the filtered list.
    // A filter added to one query must be added to the other.
    const qint64 total = database.scalar(
        "SELECT COUNT(*) FROM subject_classes WHERE school_id = ? AND (?2 IS NULL OR teacher_id = ?2)",
        { schoolId, teacherFilter });
    return Reply::list(u"data"_s, groups.toArray(), total, query);
}

} // namespace

// The shared lists use the caller's school and the request, including the teacher parameter, but
// not who is asking. A handler that starts to look at the caller's role or staff id must lose
// sameReplyForTheSchool, or one person's reply would be given to others.
void registerAcademicRoutes(Router &router)
{
    router.get("/class", Access::signedIn().sameReplyForTheSchool(), classes);
    router.get("/teacherClass/history", Access::onlyRoles(Roles::administrators()), FormMasterHistory);
    router.get("/subject", Access::signedIn().sameReplyForTheSchool(), Subjects);
    router.get("/subject-class/get", Access::signedIn().sameReplyForTheSchool(), subjectAllocations);
}
