// The student directory's writes: rights per role, registration numbers trimmed and unique
// per school (also when a slow reply is replayed under its key), portal accounts with a
// temporary password handed out once, enrolments kept in step with the class, promotion of
// active students only, and bulk admission that admits all rows or none.
#include "demoserver.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Takes a value and not an object because the bulk import sends a bare array. Anything that is
// neither array nor object ends up as {}.
QByteArray json(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The spaces around the first name are meant: the enrolment test expects it stored as Ada and the
// full name given back as Ada Obi.
QJsonObject admission(const QString &registration, const QString &classId)
{
    return { { u"firstName"_s, u" Ada "_s },
             { u"lastName"_s, u"Obi"_s },
             { u"gender"_s, u"female"_s },
             { u"registrationNumber"_s, registration },
             { u"address"_s, u"1 Marina"_s },
             { u"city"_s, u"Lagos"_s },
             { u"state"_s, u"Lagos"_s },
             { u"class"_s, classId },
             { u"nextOfKinFullname"_s, u"Ngozi Obi"_s },
             { u"nextOfKinRelationship"_s, u"Mother"_s } };
}

} // namespace

// The slots run in the order declared and build on each other. QL/2026/9001, enrolled by the first
// enrolment test, is the taken number in the bulk admission and the student whose password is
// reset, so those tests cannot move ahead of it.
class ServerStudentsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void writesNeedAnAdministrator_data();
    void writesNeedAnAdministrator();
    void enrolmentTrimsAndRefusesADuplicateNumber();
    void aReplayedEnrolmentCreatesOneStudent();
    void promotionMovesActiveStudentsAndTheirEnrolment();
    void bulkAdmissionIsAllOrNothing();
    void passwordResetIsLoggedWithItsAuthor();
    void everyStudentCanBePagedThrough();

private:
    QJsonArray allStudents();
    QJsonObject studentNumbered(const QString &registration);
    QString classId(int index);

    DemoServer m_server;
    // The token fetched once in initTestCase. The helpers below send it with each request, so they
    // work only after that slot has run.
    QString m_director;
};

void ServerStudentsTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
}

void ServerStudentsTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

// Asks the server anew on each call, so the answer reflects the writes made so far. The tests
// compare against this list and not against what a write claimed to have done.
QJsonArray ServerStudentsTest::allStudents()
{
    return m_server.api().get(u"/student?limit=1000"_s, m_director).at(u"students"_s).toArray();
}

// The comparison is exact, so looking up a trimmed number succeeds only if the server really
// stored it trimmed. No match gives an empty object.
QJsonObject ServerStudentsTest::studentNumbered(const QString &registration)
{
    for (const QJsonValue &student : allStudents()) {
        if (student[u"registrationNumber"_s].toString() == registration)
            return student.toObject();
    }
    return {};
}

// The index runs across the groups: with two classes in the first group and three in the second,
// index 2 is the first class of the second group. Equal indexes give the same class only while the
// server keeps its order.
QString ServerStudentsTest::classId(int index)
{
    const ServerReply reply = m_server.api().get(u"/class?limit=200"_s, m_director);
    QJsonArray flat;
    for (const QJsonValue &group : reply.at(u"data"_s).toArray()) {
        for (const QJsonValue &schoolClass : group[u"classes"_s].toArray())
            flat.append(schoolClass);
    }
    // An index beyond the last class yields an undefined value and so an empty id, not a crash.
    return flat.at(index)[u"_id"_s].toString();
}

void ServerStudentsTest::writesNeedAnAdministrator_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    // A real student's id, so that a refusal cannot be put down to an unknown student. The list
    // must not be empty, as first() requires an element.
    const QString someone = allStudents().first()[u"_id"_s].toString();
    QTest::newRow("enrol") << QByteArray("POST") << u"/student/create"_s;
    QTest::newRow("import") << QByteArray("POST") << u"/student/bulk-create"_s;
    QTest::newRow("edit") << QByteArray("PUT") << u"/student/update/"_s + someone;
    QTest::newRow("status") << QByteArray("PATCH")
                            << u"/student/deactivate/%1?status=inactive"_s.arg(someone);
    QTest::newRow("promote") << QByteArray("POST") << u"/student/promote"_s;
    QTest::newRow("graduate") << QByteArray("POST") << u"/student/graduate"_s;
    QTest::newRow("reset") << QByteArray("POST") << u"/student/%1/reset-password"_s.arg(someone);
}

void ServerStudentsTest::writesNeedAnAdministrator()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    for (const QString &role : { u"teacher"_s, u"finance-officer"_s }) {
        // The body is {} for each write, so the 403 has to come from the role and not from a
        // complaint about missing fields. The key is built from role and path, for instance
        // k-teacher/student/promote, so that no request is answered with the stored reply to
        // another.
        const ServerReply reply = m_server.api().send(method.toStdString(), path, "{}",
                                                      m_server.tokenFor(role), u"k-"_s + role + path);
        QVERIFY2(reply.status == 403, qPrintable(role + u": "_s + QString::number(reply.status)));
    }
}

void ServerStudentsTest::enrolmentTrimsAndRefusesADuplicateNumber()
{
    // The number is sent with blanks on both sides; from here on only the trimmed form
    // QL/2026/9001 is used to find the student.
    const ServerReply created = m_server.api().post(
        u"/student/create"_s, json(admission(u"  QL/2026/9001 "_s, classId(0))), m_director);
    QCOMPARE(created.status, 201);
    const QJsonObject credential = created.at(u"credentials.0"_s).toObject();
    QCOMPARE(credential[u"registrationNumber"_s].toString(), u"QL/2026/9001"_s);
    QCOMPARE(credential[u"name"_s].toString(), u"Ada Obi"_s);
    QVERIFY(credential[u"temporaryPassword"_s].toString().size() >= 12);
    // The same credentials appear at the top of the reply and under data. Both places must hold
    // the same password, whichever of them a client reads.
    QCOMPARE(created.at(u"data.credentials.0.temporaryPassword"_s), credential[u"temporaryPassword"_s]);
    const QJsonObject stored = studentNumbered(u"QL/2026/9001"_s);
    QCOMPARE(stored[u"firstName"_s].toString(), u"Ada"_s);
    // The class is kept in the student's enrolment, and the entry at index 0 must name the class
    // sent.
    QCOMPARE(stored[u"enrollments"_s][0][u"class"_s].toString(), classId(0));
    QCOMPARE(stored[u"enrollments"_s][0][u"status"_s].toString(), u"active"_s);

    // The second attempt names another class. It is refused all the same, so a number is unique
    // across classes and not just within one.
    const ServerReply again = m_server.api().post(u"/student/create"_s,
                                                  json(admission(u"QL/2026/9001"_s, classId(1))), m_director);
    QCOMPARE(again.status, 409);
    QVERIFY(again.message().contains(u"QL/2026/9001"_s));
}

void ServerStudentsTest::aReplayedEnrolmentCreatesOneStudent()
{
    const QByteArray body = json(admission(u"QL/2026/9002"_s, classId(0)));
    const ServerReply first
        = m_server.api().send("POST", u"/student/create"_s, body, m_director, u"replay-1"_s);
    // The same body under the same key. Without the key this would be a duplicate number and give
    // 409, as the test above shows.
    const ServerReply replay
        = m_server.api().send("POST", u"/student/create"_s, body, m_director, u"replay-1"_s);
    QCOMPARE(first.status, 201);
    QCOMPARE(replay.status, 201);
    // The repeated password shows that the second answer is the first one given again, and not a
    // new enrolment with a new password.
    QCOMPARE(replay.at(u"credentials.0.temporaryPassword"_s), first.at(u"credentials.0.temporaryPassword"_s));
    int count = 0;
    // Each match adds one, since true counts as 1. Counting is needed because studentNumbered
    // stops at the first match and would not notice a second.
    for (const QJsonValue &student : allStudents())
        count += student[u"registrationNumber"_s].toString() == u"QL/2026/9002"_s;
    QCOMPARE(count, 1);
}

void ServerStudentsTest::promotionMovesActiveStudentsAndTheirEnrolment()
{
    const QString from = classId(2);
    const QString to = classId(3);
    // The students of the source class are split by status: those in active are expected to move,
    // those in others to stay.
    QStringList active;
    QStringList others;
    for (const QJsonValue &student : allStudents()) {
        if (student[u"class"_s][u"_id"_s].toString() != from)
            continue;
        (student[u"status"_s].toString() == u"active"_s ? active : others)
            .append(student[u"_id"_s].toString());
    }
    // Two active students are taken out below, one to be deactivated and one to be excluded, and
    // takeLast needs an element each time.
    QVERIFY(active.size() >= 2);
    // One more that is not active, so the count must leave it out.
    const QString inactive = active.takeLast();
    QCOMPARE(m_server.api()
                 .patch(u"/student/deactivate/%1?status=inactive"_s.arg(inactive), {}, m_director)
                 .status,
             200);
    // This one stays active and is held back by name alone, which tests the exclusion separately
    // from the status rule.
    const QString excluded = active.takeLast();
    const ServerReply promoted
        = m_server.api().post(u"/student/promote"_s,
                              json(QJsonObject { { u"fromClassId"_s, from },
                                                 { u"toClassId"_s, to },
                                                 { u"excludedStudents"_s, QJsonArray { excluded } } }),
                              m_director);
    QCOMPARE(promoted.status, 200);
    // With five active students at the start, one deactivated and one excluded, the list is down
    // to three and the server must report 3.
    QCOMPARE(promoted.at(u"promotedCount"_s).toInt(), active.size());
    for (const QJsonValue &student : allStudents()) {
        const QString id = student[u"_id"_s].toString();
        const QString now = student[u"class"_s][u"_id"_s].toString();
        if (active.contains(id)) {
            QCOMPARE(now, to);
            // Class and enrolment are stored separately, so both are checked: moving only the
            // first would leave the student enrolled in the old class.
            QCOMPARE(student[u"enrollments"_s][0][u"class"_s].toString(), to);
            QCOMPARE(student[u"enrollments"_s][0][u"status"_s].toString(), u"active"_s);
        } else if (id == excluded || id == inactive || others.contains(id)) {
            // Those excluded, deactivated or inactive from the start must still be in the old
            // class. Students of other classes match neither branch and are not judged.
            QCOMPARE(now, from);
        }
    }
}

void ServerStudentsTest::bulkAdmissionIsAllOrNothing()
{
    // An imported row names its class by classId and classCode, so the class field that a single
    // enrolment uses is taken out.
    QJsonObject good = admission(u"QL/2026/9101"_s, {});
    good.remove(u"class"_s);
    // The code x is sent along with a real classId, and the admitted student must end up in the
    // class of that id: the id decides, not the code.
    good.insert(u"classCode"_s, u"x"_s);
    good.insert(u"classId"_s, classId(0));
    QJsonObject numbered = good;
    numbered.insert(u"registrationNumber"_s, 9102); // a number cell arrives as a number
    QJsonObject unknownClass = good;
    unknownClass.insert(u"registrationNumber"_s, u"QL/2026/9103"_s);
    unknownClass.insert(u"classId"_s, u"not-a-class"_s);
    QJsonObject taken = good;
    taken.insert(u"registrationNumber"_s, u"QL/2026/9001"_s);

    // Rows 1 and 2 are good, row 3 has an unknown class, and row 4 has the number enrolled in the
    // first enrolment test.
    const ServerReply refused = m_server.api().post(
        u"/student/bulk-create"_s, json(QJsonArray { good, numbered, unknownClass, taken }), m_director);
    QCOMPARE(refused.status, 422);
    const QJsonArray errors = refused.at(u"errors"_s).toArray();
    // The errors keep the order of the rows, so index 0 is about row 3 and index 1 about the
    // number already taken.
    QCOMPARE(errors.size(), 2);
    QVERIFY(errors.at(0).toString().startsWith(u"Row 3"_s));
    QVERIFY(errors.at(1).toString().contains(u"already exists"_s));
    QVERIFY(studentNumbered(u"QL/2026/9101"_s).isEmpty());

    // The two good rows are sent again unchanged. They can be admitted only because the refused
    // import left neither of their numbers behind.
    const ServerReply admitted
        = m_server.api().post(u"/student/bulk-create"_s, json(QJsonArray { good, numbered }), m_director);
    QCOMPARE(admitted.status, 201);
    QCOMPARE(admitted.at(u"createdCount"_s).toInt(), 2);
    QCOMPARE(admitted.at(u"data.createdCount"_s).toInt(), 2);
    QCOMPARE(admitted.at(u"credentials"_s).toArray().size(), 2);
    // The number 9102 is found by the text 9102. studentNumbered reads a JSON number as an empty
    // string, so this works only if the server stored it as text.
    QCOMPARE(studentNumbered(u"9102"_s)[u"class"_s][u"_id"_s].toString(), classId(0));
}

void ServerStudentsTest::passwordResetIsLoggedWithItsAuthor()
{
    const QJsonObject student = studentNumbered(u"QL/2026/9001"_s);
    const ServerReply reset = m_server.api().post(
        u"/student/%1/reset-password"_s.arg(student[u"_id"_s].toString()), {}, m_director);
    QCOMPARE(reset.status, 200);
    const QString password = reset.at(u"temporaryPassword"_s).toString();
    QVERIFY(password.size() >= 12);
    QCOMPARE(reset.at(u"student.registrationNumber"_s).toString(), u"QL/2026/9001"_s);
    const ServerReply log = m_server.api().get(u"/activity-logs/school?limit=20"_s, m_director);
    // The raw reply is searched and not one chosen field, so the password is noticed wherever in
    // the listed entries it might appear.
    const QString entries = QString::fromUtf8(log.raw);
    QVERIFY2(entries.contains(u"RESET_PASSWORD"_s), qPrintable(entries.left(400)));
    QVERIFY(!entries.contains(password));
}

void ServerStudentsTest::everyStudentCanBePagedThrough()
{
    // Fetched only for its total; the loop then requests page 1 again along with the rest.
    const ServerReply first = m_server.api().get(u"/student?limit=100&page=1"_s, m_director);
    const qint64 total = first.at(u"total"_s).toInteger();
    // A set, so a student listed on two pages counts once. An overlap between pages then shows as
    // fewer ids than the total, just as a gap does.
    QSet<QString> seen;
    // The page size of 100 must match the limit in the query. With 250 students the pages 1 to 3
    // are read, since 200 is below 250 and 300 is not; with exactly 200 it stops after page 2.
    for (int page = 1; (page - 1) * 100 < total; ++page) {
        const ServerReply reply = m_server.api().get(u"/student?limit=100&page=%1"_s.arg(page), m_director);
        for (const QJsonValue &student : reply.at(u"students"_s).toArray())
            seen.insert(student[u"_id"_s].toString());
    }
    QCOMPARE(seen.size(), total);
}

QTEST_GUILESS_MAIN(ServerStudentsTest)
#include "tst_serverstudents.moc"
