/*
 * Answers the writes on a school's subjects: create, edit, switch the status, import a sheet, and
 * allocate a subject to a class arm and a teacher for a term. A handler turns the ids or names it
 * was sent into rows of the caller's school, refusing what does not match, before it writes. Where
 * a duplicate check guards a write, both sit in one Transaction that ends with commit(). Create,
 * edit and status changes answer with the row read back through subjectRecord, so the client sees
 * what is stored.
 */
#include "routes/subjectroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/subjectrecord.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Also the limit for ids, statuses, sessions and terms sent in a body, not just for names.
constexpr int MaxNameLength = 100;
constexpr int MaxCodeLength = 20;
constexpr int MaxEmailLength = 254;
// The limit is inclusive: 500 rows pass, and 501 are refused before any single row is looked at.
constexpr int MaxBulkRows = 500;

// A subject's place: the id of its section, or none for a subject of every section.
struct SectionChoice
{
    std::optional<QString> id;
    // Empty when there is no id. It serves the messages only; the id is what gets stored.
    QString name;
};

// Ends the duplicate message: a section named Primary gives "Music already exists in Primary", no
// section gives "Music already exists for all sections".
QString sectionPhrase(const SectionChoice &section)
{
    return section.id ? u"in %1"_s.arg(section.name) : u"for all sections"_s;
}

// The section a write names, by id where the client has it, else by its name within the school.
// An unknown or ambiguous one is refused: the subject would otherwise land in no section or the wrong one.
SectionChoice resolveSection(Database &database, const QString &schoolId, const QString &id,
                             const QString &name)
{
    // An id wins over a name sent beside it, and the two are not compared. Matching school_id as
    // well means another school's section is refused exactly like an unknown one.
    if (!id.isEmpty()) {
        Statement row = database.query("SELECT id, name FROM sections WHERE id = ? AND school_id = ?",
                                       { id, schoolId });
        if (!row.next())
            throw HttpError(422, u"There is no such section in this school."_s);
        return { row.text(0), row.text(1) };
    }
    // Sending neither id nor name is allowed: the empty choice means a subject for every section.
    if (name.isEmpty())
        return {};
    Statement row = database.query(
        "SELECT id, name FROM sections WHERE school_id = ? AND name = ? COLLATE NOCASE", { schoolId, name });
    if (!row.next())
        throw HttpError(422, u"There is no section named %1."_s.arg(name));
    // The first match is copied out before next() is called again, because that call moves the
    // statement on in search of a second match.
    SectionChoice found { row.text(0), row.text(1) };
    if (row.next())
        throw HttpError(422, u"More than one section is named %1: choose the section again."_s.arg(name));
    return found;
}

// Compares names without regard to ASCII case within one section choice: Music and MUSIC cannot
// both be in Primary, but Music in Primary and Music for all sections can coexist. The query says
// IS because section_id = NULL matches no row, which would let duplicates for all sections
// through. exceptId keeps a subject under edit from clashing with itself.
bool subjectExists(Database &database, const QString &schoolId, const QString &name,
                   const SectionChoice &section, const QString &exceptId = {})
{
    return database.scalar(
               "SELECT COUNT(*) FROM subjects WHERE school_id = ? AND name = ? COLLATE NOCASE "
               "AND section_id IS ? AND id <> ?",
               { schoolId, name, section.id ? SqlValue(*section.id) : SqlValue(nullptr), exceptId })
        > 0;
}

struct SubjectFields
{
    QString name;
    // Unset rather than empty when no code was given, so NULL is stored and the record sent back
    // has no subjectCode.
    std::optional<QString> code;
    SectionChoice section;
};

// Reads the body that create and update share. It ends by looking up the section, so it can refuse
// for an unknown section as well as for a bad field; both callers run it before opening their
// transaction.
SubjectFields subjectFields(RequestContext &context)
{
    const JsonBody body = context.body();
    SubjectFields fields;
    fields.name = body.requiredText(u"subjectName"_s, MaxNameLength).trimmed();
    // Trimmed before the test, so a code made only of blanks counts as no code.
    const QString code = body.optionalText(u"subjectCode"_s, MaxCodeLength).value_or(QString()).trimmed();
    if (!code.isEmpty())
        fields.code = code;
    fields.section
        = resolveSection(context.database(), context.principal().schoolId(),
                         body.optionalText(u"sectionId"_s, MaxNameLength).value_or(QString()).trimmed(),
                         body.optionalText(u"section"_s, MaxNameLength).value_or(QString()).trimmed());
    return fields;
}

SqlValue nullable(const std::optional<QString> &text)
{
    return text ? SqlValue(*text) : SqlValue(nullptr);
}

// Reads one subject of the school as client JSON, or throws 404. The handlers that take an id also
// call it first and drop the result, using it purely as the existence check.
QJsonObject subjectRecord(Database &database, const QString &schoolId, const QString &id)
{
    RecordLookup lookup(database, schoolId);
    Statement row = database.query(std::string("SELECT ") + SubjectRecord::Columns
                                       + " FROM subjects WHERE id = ? AND school_id = ?",
                                   { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such subject."_s);
    return SubjectRecord::fromRow(row, lookup);
}

Reply createSubject(RequestContext &context)
{
    const SubjectFields fields = subjectFields(context);
    const Principal &principal = context.principal();
    Database &database = context.database();
    // Opened before the duplicate check so that the check and the insert belong to the same unit
    // of work.
    Transaction transaction(database);
    if (subjectExists(database, principal.schoolId(), fields.name, fields.section))
        throw HttpError(409, u"%1 already exists %2."_s.arg(fields.name, sectionPhrase(fields.section)));
    const QString id = RecordId::make();
    database.execute(
        "INSERT INTO subjects (id, school_id, section_id, name, code, status, created_by, created_at) "
        "VALUES (?, ?, ?, ?, ?, 'active', ?, ?)",
        { id, principal.schoolId(), nullable(fields.section.id), fields.name, nullable(fields.code),
          principal.staffId(), isoNow() });
    transaction.commit();
    return Reply::created({ { u"message"_s, u"Subject created."_s },
                            { u"data"_s, subjectRecord(database, principal.schoolId(), id) } });
}

// Replaces name, code and section together: a body without a code clears the stored one, and a
// body without a section makes the subject one for all sections. The status is not touched here.
Reply updateSubject(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    subjectRecord(database, schoolId, id); // 404 before the body is judged
    const SubjectFields fields = subjectFields(context);
    Transaction transaction(database);
    if (subjectExists(database, schoolId, fields.name, fields.section, id))
        throw HttpError(409, u"%1 already exists %2."_s.arg(fields.name, sectionPhrase(fields.section)));
    database.execute("UPDATE subjects SET name = ?, code = ?, section_id = ? WHERE id = ? AND school_id = ?",
                     { fields.name, nullable(fields.code), nullable(fields.section.id), id, schoolId });
    transaction.commit();
    return Reply::ok(
        { { u"message"_s, u"Subject updated."_s }, { u"data"_s, subjectRecord(database, schoolId, id) } });
}

// The status comes in the query; a replayed write carries no body at all, a live one may carry {}.
Reply setSubjectStatus(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    subjectRecord(database, schoolId, id);
    // The query value wins; the body is consulted only when the query has none and the body is not
    // empty. If neither gives a status, the empty text fails the check below and the reply is 422.
    QString status = context.parameter("status");
    if (status.isEmpty() && !context.request().body.empty())
        status = context.body().optionalText(u"status"_s, MaxNameLength).value_or(QString());
    if (status != u"active"_s && status != u"inactive"_s)
        throw HttpError(422, u"'status' must be active or inactive."_s);
    database.execute("UPDATE subjects SET status = ? WHERE id = ? AND school_id = ?",
                     { status, id, schoolId });
    return Reply::ok(
        { { u"message"_s, status == u"active"_s ? u"Subject activated."_s : u"Subject deactivated."_s },
          { u"data"_s, subjectRecord(database, schoolId, id) } });
}

// A spreadsheet cell may arrive as a number or with stray blanks: both are read as the text meant.
QString cellText(const QJsonValue &value)
{
    // Fifteen significant digits keep a numeric code whole: 1234567 stays "1234567", where the
    // default of six would give "1.23457e+06", and 101.0 becomes "101".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    // Booleans, nulls and missing cells become empty text, which means a missing name, no code, or
    // all sections, depending on the column.
    return value.isString() ? value.toString().trimmed() : QString();
}

// All or nothing: every row is checked before any is written, so a refused import changes nothing
// and can be sent again once corrected. Rows the school already has are left as they are, so a
// replayed import adds nothing twice.
Reply importSubjects(RequestContext &context)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(context.request().body));
    // A body that is not valid JSON, or not an object, gives an undefined value here and so gets
    // the same 422 as a missing list.
    const QJsonValue rows = document.object().value(u"subjects"_s);
    if (!rows.isArray() || rows.toArray().isEmpty())
        throw HttpError(422, u"'subjects' must be a list of at least one subject."_s);
    if (rows.toArray().size() > MaxBulkRows)
        throw HttpError(422, u"At most %1 subjects can be imported at once."_s.arg(MaxBulkRows));
    const Principal &principal = context.principal();
    Database &database = context.database();
    QList<SubjectFields> subjects;
    QStringList errors;
    int rowNumber = 0;
    for (const QJsonValue &row : rows.toArray()) {
        ++rowNumber;
        // A row that is not an object becomes an empty one, so it is reported below as lacking a
        // name.
        const QJsonObject record = row.toObject();
        SubjectFields fields;
        fields.name = cellText(record.value(u"subjectName"_s));
        const QString code = cellText(record.value(u"subjectCode"_s));
        if (!code.isEmpty())
            fields.code = code;
        // The code is measured through the local text because fields.code stays unset when the
        // cell is empty. A faulty row is noted and skipped, so one reply can list the faults of
        // the whole sheet.
        if (fields.name.isEmpty() || fields.name.size() > MaxNameLength || code.size() > MaxCodeLength) {
            errors.append(
                u"Row %1: a subject needs a name of at most %2 characters and a code of at most %3."_s
                    .arg(rowNumber)
                    .arg(MaxNameLength)
                    .arg(MaxCodeLength));
            continue;
        }
        // resolveSection refuses by throwing, which would end the import at the first bad section;
        // catching it turns the refusal into that row's entry, such as "Row 4: There is no section
        // named Primry."
        try {
            fields.section
                = resolveSection(database, principal.schoolId(), {}, cellText(record.value(u"section"_s)));
        } catch (const HttpError &refusal) {
            errors.append(u"Row %1: %2"_s.arg(rowNumber).arg(refusal.message()));
            continue;
        }
        subjects.append(fields);
    }
    // Must come before the transaction is opened, as this is what keeps a partly valid sheet from
    // being written. The reply is returned rather than thrown so that it can carry the list of row
    // errors beside the message.
    if (!errors.isEmpty()) {
        Reply refused = Reply::failure(
            422, u"No subject was imported: %1 row(s) need correcting."_s.arg(errors.size()));
        refused.body.insert(u"errors"_s, QJsonArray::fromStringList(errors));
        return refused;
    }
    Transaction transaction(database);
    int created = 0;
    // The check runs again for each row after the earlier inserts, so a subject listed twice in
    // the same sheet is added once and its second row is counted as skipped.
    for (const SubjectFields &fields : subjects) {
        if (subjectExists(database, principal.schoolId(), fields.name, fields.section))
            continue;
        database.execute("INSERT INTO subjects (id, school_id, section_id, name, code, status, created_by, "
                         "created_at) VALUES (?, ?, ?, ?, ?, 'active', ?, ?)",
                         { RecordId::make(), principal.schoolId(), nullable(fields.section.id), fields.name,
                           nullable(fields.code), principal.staffId(), isoNow() });
        ++created;
    }
    transaction.commit();
    // Every row is in subjects by now, since any error has already ended the call: 10 rows with 7
    // inserted gives 3 skipped. A sheet holding nothing new still succeeds, with 0 created.
    const qsizetype skipped = subjects.size() - created;
    return Reply::created(
        { { u"message"_s,
            skipped == 0
                ? u"%1 subjects imported."_s.arg(created)
                : u"%1 subjects imported; %2 were already in the curriculum."_s.arg(created).arg(skipped) },
          { u"createdCount"_s, created },
          { u"skippedCount"_s, qint64(skipped) } });
}

struct ClassArm
{
    QString id;
    QString sectionId;
    // The class code with the subclass after it when there is one, as in "JSS1 A"; used in
    // messages only.
    QString label;
};

// The arm chosen by its id; a bare class code is accepted only when it names a single arm,
// so an allocation never reaches students of an arm nobody chose.
ClassArm resolveArm(Database &database, const QString &schoolId, const QString &id, const QString &code)
{
    const bool byId = !id.isEmpty();
    if (!byId && code.isEmpty())
        throw HttpError(422, u"Choose the class arm."_s);
    // The id decides when both are sent, and the code is then ignored. Both queries select the
    // same columns in the same order, so the reading below serves either.
    Statement row = byId
        ? database.query("SELECT id, section_id, code, subclass FROM classes WHERE id = ? AND "
                         "school_id = ?",
                         { id, schoolId })
        : database.query("SELECT id, section_id, code, subclass FROM classes WHERE code = ? "
                         "COLLATE NOCASE AND school_id = ?",
                         { code, schoolId });
    if (!row.next())
        throw HttpError(422,
                        byId ? u"There is no such class arm in this school."_s
                             : u"There is no class %1."_s.arg(code));
    // Reads whatever row the statement stands on, so it has to be called before the counting loop
    // moves past the first one.
    const auto label = [&row] {
        return row.isNull(3) || row.text(3).isEmpty() ? row.text(2) : row.text(2) + u' ' + row.text(3);
    };
    ClassArm arm { row.text(0), row.text(1), label() };
    // Starts at 1 for the row already read. A code shared by three arms ends at 3 and is refused
    // with that number in the message.
    qint64 arms = 1;
    while (row.next())
        ++arms;
    if (arms > 1)
        throw HttpError(422, u"%1 has %2 arms: choose the arm."_s.arg(code).arg(arms));
    return arm;
}

struct SubjectChoice
{
    QString id;
    QString name;
};

// The subject by its id, else by name among those taught in the arm's section (a name such as
// Mathematics repeats across sections); it must be taught there and be active.
SubjectChoice resolveSubject(Database &database, const QString &schoolId, const QString &id,
                             const QString &name, const ClassArm &arm)
{
    // By name, the arm's own section and subjects for all sections both qualify. "section_id IS
    // NULL" is 0 for the former and 1 for the latter, so the section's own subject sorts first and
    // is the one taken.
    Statement row = !id.isEmpty()
        ? database.query("SELECT id, name, section_id, status FROM subjects WHERE id = ? AND school_id = ?",
                         { id, schoolId })
        : database.query(
            "SELECT id, name, section_id, status FROM subjects WHERE name = ? COLLATE NOCASE AND "
            "school_id = ? AND (section_id IS NULL OR section_id = ?) ORDER BY section_id IS NULL",
            { name, schoolId, arm.sectionId });
    if (!row.next())
        throw HttpError(422,
                        id.isEmpty() && name.isEmpty()
                            ? u"Choose the subject."_s
                            : u"There is no such subject for %1."_s.arg(arm.label));
    const SubjectChoice subject { row.text(0), row.text(1) };
    // Matters for the lookup by id, which does not filter on section; a NULL section passes
    // because such a subject is taught everywhere.
    if (!row.isNull(2) && row.text(2) != arm.sectionId)
        throw HttpError(422, u"%1 is not taught in the section of %2."_s.arg(subject.name, arm.label));
    if (row.text(3) != u"active"_s)
        throw HttpError(422, u"%1 is inactive: activate it before allocating it."_s.arg(subject.name));
    return subject;
}

// Score-entry rights go only to an active teacher of the caller's school, chosen by id; an e-mail
// sent beside it must name the same person.
QString resolveTeacher(Database &database, const QString &schoolId, const QString &id, const QString &email)
{
    if (id.isEmpty() && email.isEmpty())
        throw HttpError(422, u"Choose the teacher."_s);
    Statement row = !id.isEmpty()
        ? database.query("SELECT id, email, staff_type, status FROM staff WHERE id = ? AND school_id = ?",
                         { id, schoolId })
        : database.query("SELECT id, email, staff_type, status FROM staff WHERE email = ? COLLATE NOCASE AND "
                         "school_id = ?",
                         { email, schoolId });
    if (!row.next())
        throw HttpError(422, u"There is no such teacher in this school."_s);
    // Checked only when both were sent, since the lookup by id never looks at the e-mail. Case is
    // ignored, as in the lookup by e-mail.
    if (!id.isEmpty() && !email.isEmpty() && row.text(1).compare(email, Qt::CaseInsensitive) != 0)
        throw HttpError(422, u"The teacher chosen and the e-mail address sent are not the same person."_s);
    if (row.text(2) != u"teacher"_s || row.text(3) != u"active"_s)
        throw HttpError(422, u"%1 is not an active teacher of this school."_s.arg(row.text(1)));
    // The id comes from the row, so a teacher found by e-mail is stored by id too.
    return row.text(0);
}

Reply allocateSubject(RequestContext &context)
{
    const JsonBody body = context.body();
    // Gives empty text for a field that was not sent, which the resolvers read as "not chosen".
    const auto text = [&body](const QString &field, int length) {
        return body.optionalText(field, length).value_or(QString()).trimmed();
    };
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    // The arm comes first because the subject is looked up, and its refusals are worded, by the
    // arm's section and label.
    const ClassArm arm = resolveArm(database, schoolId, text(u"classId"_s, MaxNameLength),
                                    text(u"classCode"_s, MaxNameLength));
    const SubjectChoice subject = resolveSubject(database, schoolId, text(u"subjectId"_s, MaxNameLength),
                                                 text(u"subjectName"_s, MaxNameLength), arm);
    const QString teacher = resolveTeacher(database, schoolId, text(u"teacherId"_s, MaxNameLength),
                                           text(u"teacherEmail"_s, MaxEmailLength));
    const QString session = body.requiredText(u"session"_s, MaxNameLength).trimmed();
    const QString term = body.requiredText(u"term"_s, MaxNameLength).trimmed();
    if (database.scalar("SELECT COUNT(*) FROM sessions WHERE id = ? AND school_id = ?", { session, schoolId })
        == 0)
        throw HttpError(422, u"There is no such session in this school."_s);
    // Tying the term to the session as well as the school stops a term of one year being stored
    // under another year's session.
    if (database.scalar("SELECT COUNT(*) FROM terms WHERE id = ? AND school_id = ? AND session_id = ?",
                        { term, schoolId, session })
        == 0)
        throw HttpError(422, u"The term chosen is not a term of the session chosen."_s);
    Transaction transaction(database);
    // The teacher is not part of the match, so a subject has one allocation per arm and term:
    // sending it again with a different teacher is refused with 409, not treated as a change of
    // teacher.
    if (database.scalar(
            "SELECT COUNT(*) FROM subject_classes WHERE school_id = ? AND subject_id = ? AND class_id = ? "
            "AND session_id = ? AND term_id = ?",
            { schoolId, subject.id, arm.id, session, term })
        > 0)
        throw HttpError(409, u"%1 is already allocated to %2 for that term."_s.arg(subject.name, arm.label));
    const QString id = RecordId::make();
    database.execute(
        "INSERT INTO subject_classes (id, school_id, subject_id, class_id, teacher_id, session_id, "
        "term_id, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'active', ?)",
        { id, schoolId, subject.id, arm.id, teacher, session, term, isoNow() });
    transaction.commit();
    return Reply::created({ { u"message"_s, u"%1 allocated to %2."_s.arg(subject.name, arm.label) },
                            { u"data"_s, QJsonObject { { u"_id"_s, id } } } });
}

} // namespace

void registerSubjectRoutes(Router &router)
{
    const Access administrators = Access::onlyRoles(Roles::administrators());
    // The exam officer keeps the score sheets, so may say who fills them in.
    const Access allocators = Access::onlyRoles(Roles::administrators() + QStringList { u"exam-officer"_s });
    // The fixed paths come before the ones with an id, which would otherwise take them.
    router.post("/subject/bulk", administrators, importSubjects);
    router.post("/subject", administrators, createSubject);
    router.put(R"(/subject/update/([^/]+))", administrators, updateSubject);
    // Serves both directions despite its path: the status sent decides whether the subject is
    // activated or deactivated.
    router.patch(R"(/subject/([^/]+)/deactivate)", administrators, setSubjectStatus);
    router.post("/subject-class/create", allocators, allocateSubject);
}
