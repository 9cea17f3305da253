/*
 * Turns replies and cached student records into registers, marks, summary lines and display texts,
 * and turns a marked register into a write for the queue. A register comes from registerFrom or
 * offlineRegister, and marksOf lifts its marks into a hash by student id. From then on the lines
 * say who is on the register and in what order, while the hash says how each is marked; statusLine
 * reads the hash, and saveProblem and saveWrite read both. saveWrite does not check for gaps
 * itself, so saveProblem has to come back empty first. The functions keep no state between calls
 * beyond constant tables.
 */
#include "assessment/attendance/attendancerules.h"

#include "academic/classes/classesrules.h"
#include "kit/colors.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace AttendanceRules {

namespace {

// Used by both saveWrite and writeKinds, so the write and the kind that describes it name the same
// path.
const QString registerPath = u"/attendance/register"_s;

// A reference may arrive as a bare id or as an object holding it: "c1" and {"_id": "c1"} both give
// "c1". Anything else gives an empty string.
QString idOf(const QJsonValue &value)
{
    return value.isObject() ? value.toObject().value("_id"_L1).toString() : value.toString();
}

// Missing or blank parts are dropped before joining, so "Ann", " " and "Lee" give "Ann Lee" with a
// single space.
QString personName(const QJsonObject &student)
{
    QStringList parts;
    for (const char *field : { "firstName", "middleName", "lastName" }) {
        const QString part = student.value(QLatin1StringView(field)).toString().trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

// Class and status must match in the same enrolment. A student with an ended enrolment in c1 and
// an active one in c2 counts for c2 only.
bool activeIn(const QJsonObject &student, const QString &classId)
{
    for (const QJsonValue &enrollment : student.value("enrollments"_L1).toArray()) {
        const QJsonObject entry = enrollment.toObject();
        if (idOf(entry.value("class"_L1)) == classId && entry.value("status"_L1).toString() == "active"_L1)
            return true;
    }
    return false;
}

} // namespace

const QList<Status> &statuses()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. statusLine follows this order too.
    static const QList<Status> all = {
        { u"present"_s, u"Present"_s, Colors::green },
        { u"late"_s, u"Late"_s, Colors::amber },
        { u"absent"_s, u"Absent"_s, Colors::rose },
        { u"excused"_s, u"Excused"_s, Colors::muted },
    };
    return all;
}

QDate today(const QDateTime &now)
{
    // Convert to local time before taking the date: 23:30 UTC on 4 March is already 5 March one
    // hour east.
    return now.toLocalTime().date();
}

std::pair<QDate, QDate> defaultRange(const QDate &today)
{
    // Both ends count, so 29 days back makes 30 days: 30 January gives 1 to 30 January.
    return { today.addDays(-29), today };
}

// The one text form of a day, such as "2024-03-05", for requests and for checking replies.
// registerFrom and summaryFrom compare it as plain text, so another format here would make them
// reject matching replies.
QString isoDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

bool seesAllClasses(const QJsonObject &user)
{
    // Entries must stay lower case, because the staff type is lowered before the lookup. The
    // universal director flag is enough on its own, whatever the staff type.
    static const QStringList roles
        = { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s, u"admin-officer"_s };
    return user.value("isUniversalDirector"_L1).toBool()
        || roles.contains(user.value("staffType"_L1).toString().toLower());
}

ListRequest classesList(bool allClasses)
{
    if (allClasses)
        return { u"/class"_s, { { u"limit"_s, 200 } }, u"data"_s, u"Could not load classes."_s };
    return { u"/attendance/my-classes"_s, {}, u"data"_s, u"Could not load classes."_s };
}

QJsonArray classesOf(const QJsonArray &records)
{
    QJsonArray classes;
    for (const QJsonValue &record : records) {
        const QJsonObject object = record.toObject();
        // Tested before "_id", so a group that has an id of its own is still opened up rather than
        // offered as a class. A group with an empty list adds nothing.
        if (object.value("classes"_L1).isArray()) {
            for (const QJsonValue &schoolClass : object.value("classes"_L1).toArray())
                classes.append(schoolClass);
        } else if (object.contains("_id"_L1)) {
            classes.append(object);
        }
    }
    return classes;
}

QString classLabel(const QJsonObject &schoolClass)
{
    return ClassesRules::classLabel(schoolClass);
}

QueryParams registerParams(const QString &classId, const QDate &date)
{
    return { { u"classId"_s, classId }, { u"date"_s, isoDate(date) } };
}

std::optional<Register> registerFrom(const ApiReply &reply, const QString &classId, const QDate &date)
{
    const QJsonObject data = reply.payload().toObject();
    // A reply without a class or date is turned down too, since the missing field reads as empty
    // text and does not match.
    if (reply.offlineApproximate || idOf(data.value("class"_L1)) != classId
        || data.value("date"_L1).toString() != isoDate(date))
        return std::nullopt;
    Register read;
    read.lines = data.value("students"_L1).toArray();
    read.taken = data.value("taken"_L1).toBool();
    // Left unset when the reply has no such text, so "no earlier save known" stays distinct from
    // an empty string.
    if (data.value("updatedAt"_L1).isString())
        read.updatedAt = data.value("updatedAt"_L1).toString();
    read.fromOfflineCache = reply.fromOfflineCache;
    read.cachedAt = reply.cachedAt;
    return read;
}

Register offlineRegister(const QJsonArray &students, const QString &classId)
{
    // The taken flag stays false and updatedAt unset, because student records say nothing about a
    // register for the day.
    Register built;
    built.builtOffline = true;
    built.fromOfflineCache = true;
    for (const QJsonValue &value : students) {
        const QJsonObject student = value.toObject();
        if (!activeIn(student, classId))
            continue;
        built.lines.append(QJsonObject { { u"studentId"_s, student.value("_id"_L1).toString() },
                                         { u"name"_s, personName(student) },
                                         { u"registrationNumber"_s, student.value("registrationNumber"_L1) },
                                         { u"status"_s, QString() } });
    }
    return built;
}

ListRequest studentsList()
{
    ListRequest request {
        u"/student"_s, { { u"limit"_s, 500 } }, u"students"_s, u"Could not load students."_s
    };
    request.exactOnly = true;
    return request;
}

QHash<QString, QString> marksOf(const QJsonArray &lines)
{
    QHash<QString, QString> marks;
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        const QString status = line.value("status"_L1).toString();
        // Unmarked lines get no entry at all. If an id occurs twice, the later marked line wins.
        if (!status.isEmpty())
            marks.insert(line.value("studentId"_L1).toString(), status);
    }
    return marks;
}

QString statusLine(bool taken, const QHash<QString, QString> &marks)
{
    QString line
        = taken ? u"Register already taken for this day."_s : u"Register not taken yet for this day."_s;
    for (const Status &status : statuses()) {
        // Counts the hash's values, not its keys. A status outside the list is not counted
        // anywhere in the line.
        const auto count = std::count(marks.cbegin(), marks.cend(), status.value);
        line += u" · %1 %2"_s.arg(count).arg(status.value);
    }
    return line;
}

int unmarked(const QJsonArray &lines, const QHash<QString, QString> &marks)
{
    int left = 0;
    // Looking up an absent id gives an empty string, so a missing mark and an empty one both count
    // as left. Marks for students not on the lines are ignored.
    for (const QJsonValue &line : lines)
        left += marks.value(line.toObject().value("studentId"_L1).toString()).isEmpty() ? 1 : 0;
    return left;
}

QString saveProblem(const QJsonArray &lines, const QHash<QString, QString> &marks)
{
    const int left = unmarked(lines, marks);
    return left > 0 ? u"Mark every student first (%1 left)."_s.arg(left) : QString();
}

WriteDescriptor saveWrite(const QString &classId, const QString &classLabel, const QDate &date,
                          const QJsonArray &lines, const QHash<QString, QString> &marks, bool baseTaken,
                          const std::optional<QString> &baseUpdatedAt)
{
    QJsonArray records;
    // Walks the lines rather than the hash, which keeps the register's order and leaves out marks
    // for students not on it. A line without a mark would go out with an empty status.
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        const QString studentId = line.value("studentId"_L1).toString();
        records.append(
            QJsonObject { { u"studentId"_s, studentId }, { u"status"_s, marks.value(studentId) } });
    }
    QJsonObject payload { { u"classId"_s, classId },
                          { u"date"_s, isoDate(date) },
                          { u"records"_s, records },
                          { u"baseTaken"_s, baseTaken } };
    // The key is omitted, not sent empty, when the copy had no save time.
    if (baseUpdatedAt)
        payload.insert(u"baseUpdatedAt"_s, *baseUpdatedAt);
    return { u"attendance"_s,
             u"RECORD"_s,
             "PUT",
             registerPath,
             payload,
             std::nullopt,
             QJsonObject { { u"classLabel"_s, classLabel } } };
}

// Reads back the records saveWrite builds. Unlike marksOf, it keeps a record whose status is
// empty.
QHash<QString, QString> sentMarks(const QJsonObject &payload)
{
    QHash<QString, QString> marks;
    for (const QJsonValue &value : payload.value("records"_L1).toArray()) {
        const QJsonObject record = value.toObject();
        marks.insert(record.value("studentId"_L1).toString(), record.value("status"_L1).toString());
    }
    return marks;
}

QList<WriteKind> writeKinds()
{
    WriteKind save { registerKindName,
                     "PUT",
                     registerPath,
                     registersListName,
                     WaitingAction::Change,
                     [](const QJsonObject &values) {
                         const QString label = values.value("classLabel"_L1).toString();
                         // Both texts go in through one arg call, so a "%2" inside a class label
                         // is not taken for the date's place.
                         return u"Register of %1 for %2"_s.arg(label.isEmpty() ? u"a class"_s : label,
                                                               values.value("date"_L1).toString());
                     } };
    return { save };
}

QueryParams summaryParams(const QString &classId, const QDate &from, const QDate &to)
{
    return { { u"classId"_s, classId }, { u"from"_s, isoDate(from) }, { u"to"_s, isoDate(to) } };
}

std::optional<QJsonArray> summaryFrom(const ApiReply &reply, const QString &classId, const QDate &from,
                                      const QDate &to)
{
    const QJsonObject data = reply.payload().toObject();
    if (reply.offlineApproximate)
        return std::nullopt;
    // A reply that names its class and range must name these; one that names none is the
    // answer to this very request (the offline cache only answers it exactly here).
    if ((data.contains("class"_L1) && idOf(data.value("class"_L1)) != classId)
        || (data.contains("from"_L1) && data.value("from"_L1).toString() != isoDate(from))
        || (data.contains("to"_L1) && data.value("to"_L1).toString() != isoDate(to)))
        return std::nullopt;
    // An empty array is still an answer, with no students to list; only nullopt means the reply
    // was rejected.
    return data.value("students"_L1).toArray();
}

QString rateText(const QJsonValue &rate)
{
    // Only a JSON number is a rate; null, a missing field or text gives the dash, while a real 0
    // gives "0.0%".
    if (!rate.isDouble())
        return u"—"_s;
    // Half away from zero on the decimal value the server wrote: 12.45 is stored a hair below
    // itself, and times ten lands back on 124.5, which rounds up as people round.
    return QString::number(std::round(rate.toDouble() * 10.0) / 10.0, 'f', 1) + u'%';
}

QString countText(const QJsonObject &line, const QString &status)
{
    // The status value doubles as the key in the summary line, so "late" reads the "late" field. A
    // missing count shows as 0.
    return QString::number(line.value(status).toInteger());
}

} // namespace AttendanceRules
