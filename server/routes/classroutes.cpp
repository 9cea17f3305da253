/*
 * Creates, renames, moves and deletes class arms, and records which teacher is form master of a
 * class. Arms from single, bulk and update requests all go through armFrom(), which resolves the
 * section and checks the code, then refuseExisting(), and are written afterwards. Each handler
 * that writes does so inside a Transaction and commits at its end, so an HttpError thrown on the
 * way leaves without a commit. pathClass() guards the routes that name a class in the path, and
 * deletion also depends on referencesTo() finding nothing.
 */
#include "routes/classroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

// Bounds section names and the ids taken from bodies as well as codes and subclasses.
constexpr int MaxNameLength = 100;
constexpr int MaxArmsAtOnce = 50;

// An arm as a request describes it, with its section already resolved to an id. An empty subclass
// means the class is not divided, and is stored as NULL.
struct Arm
{
    QString sectionId;
    QString code;
    QString subclass;

    // Code "JSS 1" with subclass "Gold" gives "JSS 1 Gold"; without a subclass it gives "JSS 1",
    // with no trailing space.
    QString label() const { return subclass.isEmpty() ? code : code + u' ' + subclass; }
    // Arms are told apart ignoring letter case: "JSS 1 gold" is "JSS 1 Gold".
    QString key() const { return sectionId + u'\n' + code.toCaseFolded() + u'\n' + subclass.toCaseFolded(); }
};

// A section named by id must be the school's (404); one named by name must name exactly one of them.
QString resolveSection(Database &database, const QString &schoolId, const std::optional<QString> &id,
                       const std::optional<QString> &name)
{
    // An id wins over a name when both are sent; a blank id counts as absent and the name decides.
    if (id && !id->trimmed().isEmpty()) {
        if (database.scalar("SELECT COUNT(*) FROM sections WHERE id = ? AND school_id = ?", { *id, schoolId })
            == 0)
            throw HttpError(404, u"There is no such section."_s);
        return *id;
    }
    const QString wanted = name.value_or(QString()).trimmed();
    if (wanted.isEmpty())
        throw HttpError(422, u"Choose the section the class arm belongs to."_s);
    QStringList ids;
    // The match ignores letter case, so sections "Junior" and "junior" both answer to "JUNIOR".
    // That is why the ids are gathered and counted instead of taking the first row.
    Statement row = database.query("SELECT id FROM sections WHERE school_id = ? AND name = ? COLLATE NOCASE",
                                   { schoolId, wanted });
    while (row.next())
        ids.append(row.text(0));
    if (ids.isEmpty())
        throw HttpError(422, u"There is no section named %1."_s.arg(wanted));
    if (ids.size() > 1)
        throw HttpError(422, u"More than one section is named %1: choose the section again."_s.arg(wanted));
    return ids.first();
}

// Wraps a plain JSON object in a JsonBody, so that one entry of a bulk list gets the same checks
// as the body of a single request. The parts in braces are evaluated in order, so a section that
// cannot be resolved is reported before a missing code.
Arm armFrom(Database &database, const QString &schoolId, const QJsonObject &fields)
{
    const JsonBody body(fields);
    Arm arm { resolveSection(database, schoolId, body.optionalText(u"sectionId"_s, MaxNameLength),
                             body.optionalText(u"section"_s, MaxNameLength)),
              body.optionalText(u"code"_s, MaxNameLength).value_or(QString()).trimmed(),
              body.optionalText(u"subclass"_s, MaxNameLength).value_or(QString()).trimmed() };
    if (arm.code.isEmpty())
        throw HttpError(422, u"Enter the class code, e.g. JSS 1."_s);
    return arm;
}

// Called inside the write's transaction, so that two writes of one arm cannot both pass.
void refuseExisting(Database &database, const QString &schoolId, const Arm &arm, const QString &exceptId = {})
{
    // COALESCE is needed because a missing subclass is stored as NULL, and NULL equals nothing in
    // SQL, not even another NULL. The last condition leaves out the arm being edited: changing
    // "JSS 1 gold" to "JSS 1 Gold" would otherwise clash with its own row.
    const qint64 existing = database.scalar(
        "SELECT COUNT(*) FROM classes WHERE school_id = ? AND section_id = ? AND code = ? COLLATE NOCASE "
        "AND COALESCE(subclass, '') = ? COLLATE NOCASE AND id <> ?",
        { schoolId, arm.sectionId, arm.code, arm.subclass, exceptId });
    if (existing > 0)
        throw HttpError(409, u"The class arm %1 already exists in this section."_s.arg(arm.label()));
}

// Places the arm after the school's last one, across all its sections: the highest position 4
// gives 5, and a school without classes starts at -1 + 1 = 0. The caller must have checked the arm
// and opened the transaction.
void insertArm(Database &database, const Principal &principal, const Arm &arm, const QString &id)
{
    // ?2 reuses the school id bound second. A plain ? takes the number after the highest used so
    // far, here 5, so the last two are 6 and 7 and seven values are bound in all.
    database.execute(
        "INSERT INTO classes (id, school_id, section_id, code, subclass, status, position, created_by, "
        "created_at) VALUES (?, ?, ?, ?, ?, 'active', "
        "(SELECT COALESCE(MAX(position), -1) + 1 FROM classes WHERE school_id = ?2), ?, ?)",
        { id, principal.schoolId(), arm.sectionId, arm.code,
          arm.subclass.isEmpty() ? SqlValue(nullptr) : SqlValue(arm.subclass), principal.staffId(),
          isoNow() });
}

// Makes a new RecordLookup on each call, so a record read after a write does not come from a
// lookup made before it. The result is not a JSON object when no class is found, which pathClass()
// turns into a 404.
QJsonValue classRecord(RequestContext &context, const QString &id)
{
    return RecordLookup(context.database(), context.principal().schoolId()).schoolClass(id);
}

// The class of the path, which must be the caller's school's.
QJsonObject pathClass(RequestContext &context)
{
    const QJsonValue schoolClass = classRecord(context, context.pathPart(1));
    if (!schoolClass.isObject())
        throw HttpError(404, u"There is no such class arm."_s);
    return schoolClass.toObject();
}

Reply createClass(RequestContext &context)
{
    const Principal &principal = context.principal();
    Database &database = context.database();
    Transaction transaction(database);
    // The section is resolved inside the transaction too, so that the check on it and the insert
    // that relies on it belong together.
    const Arm arm = armFrom(database, principal.schoolId(), context.body().object());
    refuseExisting(database, principal.schoolId(), arm);
    const QString id = RecordId::make();
    insertArm(database, principal, arm, id);
    transaction.commit();
    return Reply::created({ { u"message"_s, u"Class arm %1 created."_s.arg(arm.label()) },
                            { u"data"_s, classRecord(context, id) } });
}

// All or nothing: one arm that exists already, or is listed twice, refuses the whole list.
Reply createClasses(RequestContext &context)
{
    const QJsonValue list = context.body().object().value(u"classes"_s);
    if (!list.isArray() || list.toArray().isEmpty())
        throw HttpError(422, u"List at least one arm to create."_s);
    // Checked before the transaction opens and before any entry costs a query: 50 arms pass, 51
    // are refused.
    if (list.toArray().size() > MaxArmsAtOnce)
        throw HttpError(422, u"Create at most %1 arms at once."_s.arg(MaxArmsAtOnce));
    const Principal &principal = context.principal();
    Database &database = context.database();
    Transaction transaction(database);
    // Two passes: the first checks all entries and writes nothing, the second inserts.
    QList<Arm> arms;
    QSet<QString> seen;
    for (const QJsonValue &entry : list.toArray()) {
        if (!entry.isObject())
            throw HttpError(400, u"Each entry of 'classes' must be a JSON object."_s);
        const Arm arm = armFrom(database, principal.schoolId(), entry.toObject());
        // refuseExisting() looks at stored rows, and none of this list is stored yet, so a repeat
        // within the list has to be caught here. "JSS 1 gold" after "JSS 1 Gold" in one section
        // has the same key and is refused.
        if (seen.contains(arm.key()))
            throw HttpError(409, u"The arm %1 is listed twice."_s.arg(arm.label()));
        seen.insert(arm.key());
        refuseExisting(database, principal.schoolId(), arm);
        arms.append(arm);
    }
    QJsonArray created;
    for (const Arm &arm : arms) {
        const QString id = RecordId::make();
        // Each insert sees the ones before it, so the arms keep the order of the list: with a
        // highest position of 4, three arms get 5, 6 and 7.
        insertArm(database, principal, arm, id);
        created.append(classRecord(context, id));
    }
    transaction.commit();
    return Reply::created(
        { { u"message"_s, u"%1 class arms created."_s.arg(arms.size()) }, { u"data"_s, created } });
}

Reply updateClass(RequestContext &context)
{
    // The id comes from the record found for the caller's school, so the update below works on a
    // class known to exist there.
    const QString id = pathClass(context).value(u"_id"_s).toString();
    const Principal &principal = context.principal();
    Database &database = context.database();
    Transaction transaction(database);
    const Arm arm = armFrom(database, principal.schoolId(), context.body().object());
    refuseExisting(database, principal.schoolId(), arm, id);
    // Section, code and subclass are all replaced, so a body without a subclass clears the stored
    // one. Status and position stay, even when the arm moves to another section.
    database.execute(
        "UPDATE classes SET section_id = ?, code = ?, subclass = ? WHERE id = ? AND school_id = ?",
        { arm.sectionId, arm.code, arm.subclass.isEmpty() ? SqlValue(nullptr) : SqlValue(arm.subclass), id,
          principal.schoolId() });
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"Class arm %1 updated."_s.arg(arm.label()) },
                       { u"data"_s, classRecord(context, id) } });
}

// What still refers to a class, as "18 students, 1 timetable"; empty when nothing does.
QStringList referencesTo(Database &database, const QString &classId)
{
    // One table that can point at a class: the query that counts its rows, with the class id as
    // its single parameter, and the singular and plural words for the result.
    struct Reference
    {
        const char *count;
        const char *one;
        const char *many;
    };
    // The order here is the order of the phrases in the refusal. A new table that refers to
    // classes needs an entry, or deleteClass() will not notice its rows.
    static const Reference References[] = {
        { "SELECT COUNT(*) FROM students WHERE class_id = ?", "student", "students" },
        { "SELECT COUNT(*) FROM enrollments WHERE class_id = ?", "enrolment", "enrolments" },
        { "SELECT COUNT(*) FROM subject_classes WHERE class_id = ?", "subject allocation",
          "subject allocations" },
        { "SELECT COUNT(*) FROM results WHERE class_id = ?", "result", "results" },
        { "SELECT COUNT(DISTINCT date) FROM attendance_marks WHERE class_id = ?", "attendance register",
          "attendance registers" },
        { "SELECT COUNT(*) FROM timetables WHERE class_id = ?", "timetable", "timetables" },
        { "SELECT COUNT(*) FROM notifications WHERE target_class_id = ?", "notice", "notices" },
    };
    QStringList found;
    for (const Reference &reference : References) {
        const qint64 count = database.scalar(reference.count, { classId });
        if (count > 0)
            found.append(
                u"%1 %2"_s.arg(count).arg(QLatin1StringView(count == 1 ? reference.one : reference.many)));
    }
    return found;
}

// Students' fees and payments hang on the students, so they are covered by the students' count.
Reply deleteClass(RequestContext &context)
{
    // Read before the deletion because its label is still needed for the messages once the row is
    // gone.
    const QJsonObject schoolClass = pathClass(context);
    const QString id = schoolClass.value(u"_id"_s).toString();
    Database &database = context.database();
    Transaction transaction(database);
    // Counted in the same transaction as the deletion, so that the answer still holds when the
    // rows are removed.
    const QStringList references = referencesTo(database, id);
    if (!references.isEmpty())
        throw HttpError(409,
                        u"%1 cannot be deleted while %2 refer to it. Move or remove them first."_s.arg(
                            RecordLookup::classLabel(schoolClass), references.join(u", "_s)));
    // Form-master rows do not block a deletion and are not counted by referencesTo(). They go
    // first, so that none is left pointing at a removed class.
    database.execute("DELETE FROM form_masters WHERE class_id = ?", { id });
    database.execute("DELETE FROM classes WHERE id = ? AND school_id = ?",
                     { id, context.principal().schoolId() });
    transaction.commit();
    return Reply::ok(
        { { u"message"_s, u"Class arm %1 deleted."_s.arg(RecordLookup::classLabel(schoolClass)) } });
}

QString requiredId(const JsonBody &body, const QString &field)
{
    return body.requiredText(field, MaxNameLength).trimmed();
}

// Checks that class, session, term and teacher are the school's and fit together, then makes the
// teacher the current form master in place of whoever was. Earlier assignments stay in the table
// as past ones.
Reply assignFormMaster(RequestContext &context)
{
    const JsonBody body = context.body();
    const QString classId = requiredId(body, u"classId"_s);
    const QString teacherId = requiredId(body, u"teacherId"_s);
    const QString sessionId = requiredId(body, u"sessionId"_s);
    const QString termId = requiredId(body, u"termId"_s);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    if (!lookup.schoolClass(classId).isObject())
        throw HttpError(404, u"There is no such class arm."_s);
    if (!lookup.session(sessionId).isObject())
        throw HttpError(404, u"There is no such session."_s);
    if (!lookup.term(termId).isObject())
        throw HttpError(404, u"There is no such term."_s);
    // The lookups showed that both exist in the school, not that they belong together: a term of
    // last year's session would pass them when sent with this year's.
    if (database.scalar("SELECT COUNT(*) FROM terms WHERE id = ? AND session_id = ?", { termId, sessionId })
        == 0)
        throw HttpError(422, u"The term chosen does not belong to the session chosen."_s);
    {
        // The inner block ends this statement's life before the transaction opens. The staff type
        // is compared without regard to case, the status exactly as stored.
        Statement teacher = database.query(
            "SELECT staff_type, status FROM staff WHERE id = ? AND school_id = ?", { teacherId, schoolId });
        if (!teacher.next())
            throw HttpError(404, u"There is no such teacher."_s);
        if (teacher.text(0).toLower() != u"teacher"_s || teacher.text(1) != u"active"_s)
            throw HttpError(422, u"Only an active teacher can be made form master."_s);
    }
    Transaction transaction(database);
    // Must come before the insert, or it would switch off the new row as well. It covers the class
    // in all sessions and terms, so after the commit the new row is its one current form master.
    database.execute("UPDATE form_masters SET is_current = 0 WHERE class_id = ? AND school_id = ?",
                     { classId, schoolId });
    const QString id = RecordId::make();
    database.execute("INSERT INTO form_masters (id, school_id, class_id, teacher_id, session_id, term_id, "
                     "is_current, created_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
                     { id, schoolId, classId, teacherId, sessionId, termId, isoNow() });
    transaction.commit();
    return Reply::created({ { u"message"_s,
                              u"%1 is now the form master of %2."_s.arg(
                                  RecordLookup::fullName(lookup.staff(teacherId).toObject()),
                                  RecordLookup::classLabel(lookup.schoolClass(classId).toObject())) } });
}

} // namespace

void registerClassRoutes(Router &router)
{
    const Access administrators = Access::onlyRoles(Roles::administrators());
    router.post("/class", administrators, createClass);
    // A fixed path of its own; the patterns below, which would also match "bulk" as an id, are
    // registered for PUT and DELETE and not for POST.
    router.post("/class/bulk", administrators, createClasses);
    router.put(R"(/class/([^/]+))", administrators, updateClass);
    router.remove(R"(/class/([^/]+))", administrators, deleteClass);
    router.post("/teacherClass/assign", administrators, assignFormMaster);
}
