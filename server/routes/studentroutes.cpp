/*
 * Handles the student directory: paging through it, admitting one student or a list, editing,
 * promoting, graduating, changing status and resetting portal passwords. Handlers read fields
 * through text(), confirm that the classes, sessions and students named belong to the caller's
 * school, and then write, with changes to several tables held in a Transaction until commit().
 * Class and section travel together as a Placement read from the classes table, and enrol() keeps
 * the enrolment history in step when an admission, a move or a promotion sets the class. Student
 * records in replies are built by studentFromRow, so lists and single records have the same shape.
 */
#include "routes/studentroutes.h"

#include "auth/temporarypassword.h"
#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxNameLength = 100;
constexpr int MaxTextLength = 200;
constexpr int MaxRowsAtOnce = 5000;

const QStringList &studentEditors()
{
    return Roles::administrators();
}

// values() of a QMultiHash come newest insertion first, so the rows are read oldest first
// and each history lists the current enrolment first.
QMultiHash<QString, QJsonObject> enrollmentsByStudent(Database &database, const QString &schoolId)
{
    QMultiHash<QString, QJsonObject> enrollments;
    // One query fetches the enrolments of the whole school, and studentFromRow picks them out by
    // student id, so a page of students does not need a query for each of them.
    Statement row = database.query("SELECT student_id, class_id, session_id, status FROM enrollments "
                                   "WHERE school_id = ? ORDER BY rowid",
                                   { schoolId });
    while (row.next()) {
        enrollments.insert(
            row.text(0),
            { { u"class"_s, row.text(1) }, { u"session"_s, row.text(2) }, { u"status"_s, row.text(3) } });
    }
    return enrollments;
}

// studentFromRow reads these by position, from 0 for id to 13 for created_at. A column inserted in
// the middle shifts the numbers there; one added at the end leaves them alone.
constexpr const char *StudentColumns
    = "id, first_name, middle_name, last_name, registration_number, email, gender, status, class_id, "
      "section_id, kin_name, kin_phone, kin_relationship, created_at";

QJsonObject studentFromRow(const Statement &row, RecordLookup &lookup,
                           const QMultiHash<QString, QJsonObject> &enrollments)
{
    QJsonObject student;
    // A NULL middle name or e-mail leaves its key out of the object, while the other keys are
    // present for every student.
    if (!row.isNull(2))
        student.insert(u"middleName"_s, row.text(2));
    if (!row.isNull(5))
        student.insert(u"email"_s, row.text(5));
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
    return student;
}

// In a stable order (oldest first) with the school's total beside each page, so a
// client can page through every student without losing or repeating one.
Reply students(RequestContext &context)
{
    const ListQuery query = context.list(500);
    const QString schoolId = context.principal().schoolId();
    // Without a search text NULL is bound, and the "?2 IS NULL" branch of the filter then lets all
    // the school's students through.
    const SqlValue search = query.search.isEmpty() ? SqlValue(nullptr) : SqlValue(query.searchPattern());
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    const QMultiHash<QString, QJsonObject> enrollments = enrollmentsByStudent(database, schoolId);
    // The search matches the full name or the registration number, as the directory's own search does.
    const char *filter
        = "WHERE school_id = ?1 AND (?2 IS NULL OR registration_number LIKE ?2 ESCAPE '\\' "
          "OR (first_name || ' ' || COALESCE(middle_name || ' ', '') || last_name) LIKE ?2 ESCAPE '\\')";
    QJsonArray items;
    // Numbered parameters let the filter use ?2 three times for one bound value and leave ?3 and
    // ?4 to the page, so the count below can share the filter with two values bound. Ordering by
    // rowid as well settles ties between students created at the same moment.
    Statement row = database.query(std::string("SELECT ") + StudentColumns + " FROM students " + filter
                                       + " ORDER BY created_at, rowid LIMIT ?3 OFFSET ?4",
                                   { schoolId, search, qint64(query.limit), qint64(query.offset()) });
    while (row.next())
        items.append(studentFromRow(row, lookup, enrollments));
    // Counts the matches without the page limits: with 130 matches and a limit of 50, the third
    // page has 30 items and still reports 130.
    const qint64 total
        = database.scalar(std::string("SELECT COUNT(*) FROM students ") + filter, { schoolId, search });
    return Reply::list(u"students"_s, items, total, query);
}

// An id from another school gives the same 404 as an unknown one. The enrolments of the whole
// school are loaded for this single record, so it suits a reply about one student and not a loop
// over many.
QJsonObject studentRecord(Database &database, const QString &schoolId, const QString &id)
{
    RecordLookup lookup(database, schoolId);
    Statement row = database.query(std::string("SELECT ") + StudentColumns
                                       + " FROM students WHERE id = ? AND school_id = ?",
                                   { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such student."_s);
    return studentFromRow(row, lookup, enrollmentsByStudent(database, schoolId));
}

// Absent and blank fields both come back empty, so callers need just isEmpty() to tell that a
// value was not given.
QString text(const JsonBody &body, const QString &field, int maxLength = MaxTextLength)
{
    return body.optionalText(field, maxLength).value_or(QString()).trimmed();
}

SqlValue orNull(const QString &value)
{
    return value.isEmpty() ? SqlValue(nullptr) : SqlValue(value);
}

// Blank counts as male, and the result is in lower case, so "Female" is stored as "female".
QString checkedGender(const QString &typed)
{
    const QString gender = typed.isEmpty() ? u"male"_s : typed.toLower();
    if (gender != u"male"_s && gender != u"female"_s)
        throw HttpError(422, u"Gender must be male or female."_s);
    return gender;
}

struct Placement
{
    QString classId;
    QString sectionId;
};

// Doubles as the ownership check: a class of another school is not found and ends the request with
// 404. Taking the section from the class row keeps a student's class_id and section_id in
// agreement.
Placement placementOfClass(Database &database, const QString &schoolId, const QString &classId)
{
    Statement row = database.query("SELECT section_id FROM classes WHERE id = ? AND school_id = ?",
                                   { classId, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such class arm."_s);
    return { classId, row.text(0) };
}

// If several sessions are active, the one created last is chosen. With none active the result is
// empty, which enrol() writes as NULL.
QString currentSession(Database &database, const QString &schoolId)
{
    Statement row = database.query(
        "SELECT id FROM sessions WHERE school_id = ? AND status = 'active' ORDER BY created_at DESC LIMIT 1",
        { schoolId });
    return row.next() ? row.text(0) : QString();
}

// The enrolment history follows the class: the current entry ends and a new one begins.
void enrol(Database &database, const QString &schoolId, const QString &studentId, const QString &classId,
           const QString &sessionId)
{
    // The old entry has to be closed first; after the insert this update would match the new
    // active row too and complete it at once. For a first enrolment it matches nothing. Callers
    // run both statements inside their own transaction, so the history is not left without a
    // current entry.
    database.execute("UPDATE enrollments SET status = 'completed' WHERE student_id = ? AND status = 'active'",
                     { studentId });
    database.execute("INSERT INTO enrollments (id, school_id, student_id, class_id, session_id, status, "
                     "created_at) VALUES (?, ?, ?, ?, ?, 'active', ?)",
                     { RecordId::make(), schoolId, studentId, classId, orNull(sessionId), isoNow() });
}

struct NewStudent
{
    QString firstName;
    QString middleName;
    QString lastName;
    QString gender;
    QString registrationNumber;
    QString email;
    QString address;
    QString city;
    QString state;
    QString kinName;
    QString kinPhone;
    QString kinRelationship;
    QString kinEmail;
    Placement placement;

    // Parts without a visible character are dropped before joining, so "Ada", "" and "Obi" give
    // "Ada Obi" with one space.
    QString name() const
    {
        return QStringList { firstName, middleName, lastName }
            .filter(QRegularExpression(u"\\S"_s))
            .join(u' ');
    }
};

// The fields every admission shares; the class is placed by the caller.
NewStudent newStudentFrom(const JsonBody &body)
{
    NewStudent student;
    student.firstName = text(body, u"firstName"_s, MaxNameLength);
    student.middleName = text(body, u"middleName"_s, MaxNameLength);
    student.lastName = text(body, u"lastName"_s, MaxNameLength);
    student.gender = checkedGender(text(body, u"gender"_s));
    // Format 'f' with no decimals writes the digits out in full: 20240001 becomes "20240001",
    // where the default format would shorten it to "2.024e+07".
    const QJsonValue number = body.object().value(u"registrationNumber"_s);
    // A sheet may hold a registration number as a number cell.
    student.registrationNumber = number.isDouble() ? QString::number(number.toDouble(), 'f', 0)
                                                   : text(body, u"registrationNumber"_s);
    student.email = text(body, u"email"_s);
    student.address = text(body, u"address"_s);
    student.city = text(body, u"city"_s);
    student.state = text(body, u"state"_s);
    student.kinName = text(body, u"nextOfKinFullname"_s);
    student.kinPhone = text(body, u"nextOfKinPhoneNumber"_s);
    student.kinRelationship = text(body, u"nextOfKinRelationship"_s);
    student.kinEmail = text(body, u"nextOfKinEmail"_s);
    // The first missing field throws. createStudent lets that end the request, while
    // createStudents catches it and reports it against the row.
    if (student.firstName.isEmpty() || student.lastName.isEmpty())
        throw HttpError(422, u"Enter the student's first and last name."_s);
    if (student.registrationNumber.isEmpty())
        throw HttpError(422, u"Enter the registration number."_s);
    return student;
}

// Numbers are compared within one school, so another school may use the same one. Inactive and
// graduated students count as well, because the status is not part of the condition.
bool registrationTaken(Database &database, const QString &schoolId, const QString &number)
{
    return database.scalar("SELECT COUNT(*) FROM students WHERE school_id = ? AND registration_number = ?",
                           { schoolId, number })
        > 0;
}

// Inserts the student, the first enrolment and the portal account (login = registration
// number); returns the sign-in details, which the server never stores in the clear.
QJsonObject insertStudent(Database &database, const QString &schoolId, const QString &sessionId,
                          const NewStudent &student, const QString &id)
{
    // Three tables are written from here on, so the caller must have a transaction open and commit
    // it afterwards. The placement must be filled in and the number checked with
    // registrationTaken() by now. The student row goes first because the enrolment and the account
    // both refer to its id.
    database.execute(
        "INSERT INTO students (id, school_id, first_name, middle_name, last_name, registration_number, "
        "email, "
        "gender, status, class_id, section_id, kin_name, kin_phone, kin_relationship, kin_email, address, "
        "city, state, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { id, schoolId, student.firstName, orNull(student.middleName), student.lastName,
          student.registrationNumber, orNull(student.email), student.gender, student.placement.classId,
          student.placement.sectionId, student.kinName, student.kinPhone, student.kinRelationship,
          orNull(student.kinEmail), student.address, student.city, student.state, isoNow() });
    enrol(database, schoolId, id, student.placement.classId, sessionId);
    const QString password = TemporaryPassword::make();
    database.execute("INSERT INTO student_accounts (student_id, password_hash, password_update_required) "
                     "VALUES (?, ?, 1)",
                     { id, TemporaryPassword::hash(password) });
    return { { u"name"_s, student.name() },
             { u"registrationNumber"_s, student.registrationNumber },
             { u"temporaryPassword"_s, password },
             { u"emailSent"_s, false } };
}

Reply createStudent(RequestContext &context)
{
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const JsonBody body = context.body();
    NewStudent student = newStudentFrom(body);
    const QString classId = text(body, u"class"_s);
    if (classId.isEmpty())
        throw HttpError(422, u"Choose the student's class arm."_s);
    // Checks that need the body alone come before this point. The class and the registration
    // number are looked up inside the transaction, together with the inserts that depend on them.
    Transaction transaction(database);
    student.placement = placementOfClass(database, schoolId, classId);
    if (registrationTaken(database, schoolId, student.registrationNumber))
        throw HttpError(
            409, u"A student with registration number %1 already exists."_s.arg(student.registrationNumber));
    const QString id = RecordId::make();
    const QJsonObject credential
        = insertStudent(database, schoolId, currentSession(database, schoolId), student, id);
    transaction.commit();
    const QJsonObject record = studentRecord(database, schoolId, id);
    // The sign-in details at the top and again in `data`, so either reading finds them.
    const QJsonArray credentials { credential };
    // A copy, so the credentials go into 'data' while 'student' stays the plain record.
    QJsonObject data = record;
    data.insert(u"credentials"_s, credentials);
    return Reply::created({ { u"message"_s, u"%1 enrolled."_s.arg(student.name()) },
                            { u"data"_s, data },
                            { u"student"_s, record },
                            { u"credentials"_s, credentials } });
}

// The updates that follow in the handlers select by id alone, so this check is what confines them
// to the caller's school and has to run before them.
QString pathStudent(RequestContext &context)
{
    const QString id = context.pathPart(1);
    if (context.database().scalar("SELECT COUNT(*) FROM students WHERE id = ? AND school_id = ?",
                                  { id, context.principal().schoolId() })
        == 0)
        throw HttpError(404, u"There is no such student."_s);
    return id;
}

Reply updateStudent(RequestContext &context)
{
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const JsonBody body = context.body();
    Transaction transaction(database);
    const QString id = pathStudent(context);
    const QString firstName = text(body, u"firstName"_s, MaxNameLength);
    const QString lastName = text(body, u"lastName"_s, MaxNameLength);
    if (firstName.isEmpty() || lastName.isEmpty())
        throw HttpError(422, u"Enter the student's first and last name."_s);
    // All these columns are overwritten: a middle name left out of the body becomes NULL and a
    // left-out next-of-kin phone number becomes empty, so the client has to send the values it
    // wants kept. E-mail, registration number and address are not part of this update.
    database.execute("UPDATE students SET first_name = ?, middle_name = ?, last_name = ?, gender = ?, "
                     "kin_name = ?, kin_phone = ?, kin_relationship = ? WHERE id = ?",
                     { firstName, orNull(text(body, u"middleName"_s, MaxNameLength)), lastName,
                       checkedGender(text(body, u"gender"_s)), text(body, u"nextOfKinFullname"_s),
                       text(body, u"nextOfKinPhoneNumber"_s), text(body, u"nextOfKinRelationship"_s), id });
    const QString classId = text(body, u"class"_s);
    if (!classId.isEmpty()) {
        const Placement placement = placementOfClass(database, schoolId, classId);
        // Has to be asked before the update below, after which class_id would equal the new class
        // and the count would be 0. COALESCE makes a student without a class count as moved, since
        // comparing NULL with <> gives no match.
        const qint64 moved = database.scalar(
            "SELECT COUNT(*) FROM students WHERE id = ? AND COALESCE(class_id, '') <> ?", { id, classId });
        database.execute("UPDATE students SET class_id = ?, section_id = ? WHERE id = ?",
                         { placement.classId, placement.sectionId, id });
        // Saving a record with its class unchanged must not end the current enrolment and start
        // another.
        if (moved > 0)
            enrol(database, schoolId, id, classId, currentSession(database, schoolId));
    }
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"Student record updated."_s },
                       { u"data"_s, studentRecord(database, schoolId, id) } });
}

// The new status travels in the query; the body may be {} or absent (a replay sends none).
Reply setStudentStatus(RequestContext &context)
{
    const QString status = context.parameter("status");
    if (status != u"active"_s && status != u"inactive"_s)
        throw HttpError(422, u"The status must be active or inactive."_s);
    const QString id = pathStudent(context);
    // Changes the student row alone; the class and the enrolment history stay as they are.
    context.database().execute("UPDATE students SET status = ? WHERE id = ?", { status, id });
    return Reply::ok({ { u"message"_s, u"Student is now %1."_s.arg(status) } });
}

// An absent field gives an empty set, which promoteStudents takes as nobody excluded and
// graduateStudents refuses. JSON null is not absent and gets the 400. Repeats collapse: "a", "b",
// "a" yields two ids, so a count taken from the set is of distinct students.
QSet<QString> idList(const QJsonObject &body, const QString &field)
{
    const QJsonValue list = body.value(field);
    if (!list.isUndefined() && !list.isArray())
        throw HttpError(400, u"'%1' must be a list of student ids."_s.arg(field));
    QSet<QString> ids;
    for (const QJsonValue &id : list.toArray()) {
        if (!id.isString())
            throw HttpError(400, u"'%1' must be a list of student ids."_s.arg(field));
        ids.insert(id.toString());
    }
    return ids;
}

// Active students of the class move to the target (the same class repeats a year);
// the excluded stay where they are.
Reply promoteStudents(RequestContext &context)
{
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const JsonBody body = context.body();
    const QString from = text(body, u"fromClassId"_s);
    const QString to = text(body, u"toClassId"_s);
    if (from.isEmpty() || to.isEmpty())
        throw HttpError(422, u"Choose the current class and the target class."_s);
    const QSet<QString> excluded = idList(body.object(), u"excludedStudents"_s);
    Transaction transaction(database);
    // Called for its 404 alone: the current class must belong to this school, but its placement is
    // not needed.
    placementOfClass(database, schoolId, from);
    const Placement target = placementOfClass(database, schoolId, to);
    // A session named in the body must belong to the school. Otherwise the active one is used, and
    // if there is none the enrolments are written without a session.
    QString sessionId = text(body, u"sessionId"_s);
    if (sessionId.isEmpty())
        sessionId = currentSession(database, schoolId);
    else if (database.scalar("SELECT COUNT(*) FROM sessions WHERE id = ? AND school_id = ?",
                             { sessionId, schoolId })
             == 0)
        throw HttpError(404, u"There is no such session."_s);
    // The ids are gathered before the first update, because the updates change class_id, which the
    // query filters on. With 30 active students and 2 of them excluded, 28 move and promotedCount
    // is 28.
    QStringList moving;
    Statement row
        = database.query("SELECT id FROM students WHERE school_id = ? AND class_id = ? AND status = 'active'",
                         { schoolId, from });
    while (row.next()) {
        if (!excluded.contains(row.text(0)))
            moving.append(row.text(0));
    }
    for (const QString &id : std::as_const(moving)) {
        database.execute("UPDATE students SET class_id = ?, section_id = ? WHERE id = ?",
                         { target.classId, target.sectionId, id });
        // Runs even when both classes are the same, so a repeated year closes the old entry and
        // opens a new one.
        enrol(database, schoolId, id, target.classId, sessionId);
    }
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"%1 student(s) promoted."_s.arg(moving.size()) },
                       { u"promotedCount"_s, moving.size() } });
}

Reply graduateStudents(RequestContext &context)
{
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const QSet<QString> ids = idList(context.body().object(), u"studentIds"_s);
    if (ids.isEmpty())
        throw HttpError(422, u"Choose at least one student to graduate."_s);
    Transaction transaction(database);
    // An id from another school throws before commit(), so students marked in earlier rounds are
    // not graduated either. The active enrolment is closed as 'graduated' without a new one, and
    // the class stays on the student row.
    for (const QString &id : ids) {
        if (database.scalar("SELECT COUNT(*) FROM students WHERE id = ? AND school_id = ?", { id, schoolId })
            == 0)
            throw HttpError(404, u"One of the students is not in this school."_s);
        database.execute("UPDATE students SET status = 'graduated' WHERE id = ?", { id });
        database.execute(
            "UPDATE enrollments SET status = 'graduated' WHERE student_id = ? AND status = 'active'", { id });
    }
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"%1 student(s) graduated."_s.arg(ids.size()) },
                       { u"graduatedCount"_s, ids.size() } });
}

// A new temporary password; the activity log records who reset it (never the password).
Reply resetStudentPassword(RequestContext &context)
{
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const QString id = pathStudent(context);
    const QJsonObject student = studentRecord(database, schoolId, id);
    // The statement below inserts an account for a student who has none; for one who has, the
    // conflict on student_id turns it into an update of that row. Both ways the old hash is gone
    // and password_update_required is 1.
    const QString password = TemporaryPassword::make();
    database.execute("INSERT INTO student_accounts (student_id, password_hash, password_update_required) "
                     "VALUES (?, ?, 1) ON CONFLICT (student_id) DO UPDATE SET "
                     "password_hash = excluded.password_hash, password_update_required = 1",
                     { id, TemporaryPassword::hash(password) });
    const QString name = RecordLookup::fullName(student);
    return Reply::ok({ { u"message"_s, u"Portal password of %1 reset."_s.arg(name) },
                       { u"student"_s, student },
                       { u"temporaryPassword"_s, password },
                       { u"emailSent"_s, false } });
}

// The class a sheet row names: the arm the client matched, else the only arm with that code.
std::optional<Placement> placementOfRow(Database &database, const QString &schoolId, const JsonBody &row,
                                        QString &problem)
{
    // An id sent by the client settles the matter: if it is not one of this school's, the row is
    // refused and the class code is not tried. Both returns of nullopt set problem first, and the
    // caller puts that text after the row's name.
    const QString classId = text(row, u"classId"_s);
    if (!classId.isEmpty()) {
        Statement found = database.query("SELECT section_id FROM classes WHERE id = ? AND school_id = ?",
                                         { classId, schoolId });
        if (found.next())
            return Placement { classId, found.text(0) };
        problem = u"its class is not one of this school's"_s;
        return std::nullopt;
    }
    const QString code = text(row, u"classCode"_s);
    const QString section = text(row, u"sectionName"_s);
    // Spaces and letter case in the code are ignored, so "ab 1" finds "AB1". If that code has two
    // arms, the row is refused unless the section name picks one of them. The matches are gathered
    // in full so the message can say how many arms there are.
    Statement found = database.query(
        "SELECT c.id, c.section_id FROM classes c JOIN sections s ON s.id = c.section_id "
        "WHERE c.school_id = ? AND REPLACE(c.code, ' ', '') = REPLACE(?, ' ', '') COLLATE NOCASE "
        "AND (? = '' OR s.name = ? COLLATE NOCASE)",
        { schoolId, code, section, section });
    QList<Placement> matches;
    while (found.next())
        matches.append({ found.text(0), found.text(1) });
    if (matches.size() == 1)
        return matches.first();
    problem = matches.isEmpty() ? u"there is no class %1"_s.arg(code)
                                : u"%1 has %2 arms: name the arm"_s.arg(code).arg(matches.size());
    return std::nullopt;
}

// The body is a bare list and not an object, so it is parsed from the raw request and not through
// context.body(). An empty list passes here and is refused by createStudents.
QJsonArray bodyList(const RequestContext &context)
{
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromStdString(context.request().body), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw HttpError(400, u"Send the students as a JSON list."_s);
    return document.array();
}

// All or nothing: every row is checked first, and any problem refuses the whole list with
// one line per row.
Reply createStudents(RequestContext &context)
{
    const QJsonArray rows = bodyList(context);
    if (rows.isEmpty())
        throw HttpError(422, u"The list holds no students."_s);
    if (rows.size() > MaxRowsAtOnce)
        throw HttpError(422, u"Admit at most %1 students at once."_s.arg(MaxRowsAtOnce));
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    // Covers the checks as well as the inserts. A refusal returns before the first insert and
    // without commit().
    Transaction transaction(database);
    QList<NewStudent> admitted;
    QStringList errors;
    QSet<QString> numbers;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const QString rowName = u"Row %1"_s.arg(index + 1);
        if (!rows.at(index).isObject()) {
            errors.append(rowName + u": not a student record"_s);
            continue;
        }
        try {
            const JsonBody row(rows.at(index).toObject());
            NewStudent student = newStudentFrom(row);
            QString problem;
            if (const std::optional<Placement> placement = placementOfRow(database, schoolId, row, problem))
                student.placement = *placement;
            else
                errors.append(u"%1 (%2): %3"_s.arg(rowName, student.name(), problem));
            // Runs even when the class was not found, so one pass brings up both problems. The set
            // is tried first, as the table does not yet hold the earlier rows of this list.
            if (numbers.contains(student.registrationNumber))
                errors.append(
                    u"%1: registration number %2 is listed twice"_s.arg(rowName, student.registrationNumber));
            else if (registrationTaken(database, schoolId, student.registrationNumber))
                errors.append(
                    u"%1: registration number %2 already exists"_s.arg(rowName, student.registrationNumber));
            // Remembered even for a row with a problem, so a later repeat is still reported. Such
            // a row also joins admitted, possibly without a placement, but that list is used only
            // when errors is empty.
            numbers.insert(student.registrationNumber);
            admitted.append(student);
        } catch (const HttpError &refusal) {
            errors.append(rowName + u": "_s + refusal.message());
        }
    }
    if (!errors.isEmpty()) {
        Reply refused
            = Reply::failure(422, u"%1 row(s) could not be admitted; nobody was."_s.arg(errors.size()));
        refused.body.insert(u"errors"_s, QJsonArray::fromStringList(errors));
        return refused;
    }
    // Looked up once, so the whole list is enrolled in the same session.
    const QString sessionId = currentSession(database, schoolId);
    QJsonArray credentials;
    for (const NewStudent &student : std::as_const(admitted))
        credentials.append(insertStudent(database, schoolId, sessionId, student, RecordId::make()));
    transaction.commit();
    const QJsonObject counts { { u"createdCount"_s, admitted.size() }, { u"credentials"_s, credentials } };
    QJsonObject reply = counts;
    reply.insert(u"message"_s, u"%1 students admitted."_s.arg(admitted.size()));
    reply.insert(u"data"_s, counts);
    return Reply::created(reply);
}

} // namespace

void registerStudentRoutes(Router &router)
{
    const Access editors = Access::onlyRoles(studentEditors());
    // Open to any signed-in user, unlike the routes below. The reply is built from the school and
    // the list query and not from who asks, in keeping with sameReplyForTheSchool(); a field that
    // varied by caller would break that.
    router.get("/student", Access::signedIn().sameReplyForTheSchool(), students);
    // Fixed paths before the ones that take an id.
    router.post("/student/create", editors, createStudent);
    router.post("/student/bulk-create", editors, createStudents);
    router.post("/student/promote", editors, promoteStudents);
    router.post("/student/graduate", editors, graduateStudents);
    router.put("/student/update/([^/]+)", editors, updateStudent);
    router.patch("/student/deactivate/([^/]+)", editors, setStudentStatus);
    router.post("/student/([^/]+)/reset-password", editors, resetStudentPassword);
}
