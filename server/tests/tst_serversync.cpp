// Every call of a sync down, for every staff role: who may read what, the reply shapes
// the client reads, figures that agree with the records, and one school never seeing another's.
#include "demoserver.h"

#include "seed/demoseeder.h"
#include "storage/database.h"
#include "storage/migrations.h"

#include <QDir>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each restricted entry in SyncCalls starts from this list, so a role added here is expected to be
// allowed on all of those calls at once.
const QStringList Heads = { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s };
// Thirteen roles: the four heads plus nine others. It is built from Heads, so it must stay below
// it in this file: namespace-scope objects are initialised in order of definition. initTestCase
// requires a demo account that signs in for each role named here.
const QStringList EveryRole
    = Heads + QStringList { u"admin-officer"_s, u"exam-officer"_s, u"finance-officer"_s,
                            u"teacher"_s,       u"non-academic"_s, u"librarian"_s,
                            u"counselor"_s,     u"proprietor"_s,   u"chairman"_s };

// One row of the permission table. everyRoleGetsExactlyItsCalls_data crosses these rows with
// EveryRole, so a role left out of a non-empty list is tested as refused, not skipped.
struct SyncCall
{
    // Path with its query string. It is sent to the server unchanged and also forms part of the
    // test row's name.
    QString path;
    QStringList roles; // empty: every role
};

// The school context calls and the prefetch list, with the roles that must be answered;
// every other role must be refused with 403.
const QList<SyncCall> SyncCalls = {
    { u"/schools/dashboard/overview"_s,
      Heads + QStringList { u"admin-officer"_s, u"exam-officer"_s, u"finance-officer"_s } },
    { u"/schools/director/school"_s, {} },
    { u"/staff/last-term-session"_s, {} },
    { u"/class?limit=200"_s, {} },
    { u"/session?limit=100"_s, {} },
    { u"/term?limit=100"_s, {} },
    { u"/section?limit=100"_s, {} },
    { u"/subject?limit=200"_s, {} },
    { u"/student?limit=500"_s, {} },
    { u"/subject-class/get?limit=200"_s, {} },
    { u"/notification?limit=100"_s, {} },
    { u"/complain/school"_s, {} },
    { u"/school-settings"_s, {} },
    { u"/exam-settings"_s, {} },
    { u"/attendance/my-classes"_s, Heads + QStringList { u"admin-officer"_s, u"teacher"_s } },
    { u"/staff?limit=300"_s, Heads + QStringList { u"admin-officer"_s } },
    { u"/result/results?limit=200"_s, Heads + QStringList { u"exam-officer"_s, u"teacher"_s } },
    { u"/schoolfees?limit=100"_s, Heads + QStringList { u"finance-officer"_s } },
    { u"/payment/get-all-school-fees-transaction?limit=200"_s, Heads + QStringList { u"finance-officer"_s } },
    { u"/expenses?limit=200"_s, Heads + QStringList { u"finance-officer"_s } },
    { u"/inventory?limit=500"_s, Heads + QStringList { u"admin-officer"_s, u"finance-officer"_s } },
    { u"/calendar"_s, {} },
};

// Adds up one number per item, where `field` may be a dotted path because valueAt resolves it.
// Each value is cut to a whole number before it is added. An item whose value is not a number adds
// 0, and an empty array gives 0, so callers need their own check that there was something to sum.
qint64 sumOf(const QJsonArray &items, const QString &field)
{
    qint64 sum = 0;
    for (const QJsonValue &item : items)
        sum += qint64(valueAt(item, field).toDouble());
    return sum;
}

// Linear search by `_id`. An id that is not in the list gives an empty object, which callers must
// test with isEmpty() before reading fields; otherwise a missing record looks like a record with
// missing fields.
QJsonObject recordWithId(const QJsonArray &items, const QString &id)
{
    for (const QJsonValue &item : items) {
        if (item[u"_id"_s].toString() == id)
            return item.toObject();
    }
    return {};
}

// The first column of the first row a query finds; empty when it finds none.
QString firstText(Database &database, std::string_view sql, const QString &parameter)
{
    // The parameter is bound, not pasted into the SQL. A query that can match several rows needs
    // an ORDER BY if it matters which one is returned, since the rest are ignored.
    Statement row = database.query(sql, { parameter });
    return row.next() ? row.text(0) : QString();
}

// Gathers ids for comparing two lists regardless of order. Repeated ids collapse into one, and an
// item without an `_id` adds the empty string, so two lists that both have such items would count
// as overlapping.
QSet<QString> idsOf(const QJsonArray &items)
{
    QSet<QString> ids;
    for (const QJsonValue &item : items)
        ids.insert(item[u"_id"_s].toString());
    return ids;
}

// The access token of a seeded account, signed in with the test password.
QString signIn(const ApiCaller &api, const QString &email)
{
    // Works for accounts seeded with DemoServer::testPassword(), which is why the tests that seed
    // their own database pass that same password to the seeder.
    const QJsonObject body { { u"email"_s, email }, { u"password"_s, DemoServer::testPassword() } };
    // A refused sign-in has no string at `data.token` and so yields an empty token. Nothing fails
    // here; the calling test has to check for it.
    return api.post(u"/staff/login"_s, QJsonDocument(body).toJson()).at(u"data.token"_s).toString();
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase first and cleanupTestCase
// last, and pairs a slot with the `_data` slot of the same name to run it once per row. Most tests
// share one server with demo data and just read from it. The last two need two schools or altered
// rows, so they seed a database of their own and run a separate server process on it.
class ServerSyncTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void everyRoleGetsExactlyItsCalls_data();
    void everyRoleGetsExactlyItsCalls();
    void repliesHaveTheShapesTheClientReads_data();
    void repliesHaveTheShapesTheClientReads();
    void overviewFiguresAgreeWithTheRecords();
    void listsPageAndSearchOnTheServer();
    void teacherSeesOwnClassesAndRegister();
    void oneSchoolNeverSeesAnother();
    void pointersIntoAnotherSchoolReadAsNull();

private:
    // Shared by the tests between initTestCase, which starts it, and cleanupTestCase, which stops
    // it. A test that changed its data could upset the figures and row counts that later tests
    // compare.
    DemoServer m_server;
};

// If a check fails here, Qt Test skips all the test functions. A role without a working demo
// account is therefore reported once by name, instead of as a long run of wrong statuses.
void ServerSyncTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    for (const QString &role : EveryRole)
        QVERIFY2(!m_server.tokenFor(role).isEmpty(), qPrintable(u"no demo account signs in as "_s + role));
}

// Checks the exit code as well as stopping the process, so a server that crashes or fails while
// shutting down fails the suite even when its replies were right.
void ServerSyncTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

// Builds the full product of calls and roles: 22 calls times 13 roles gives 286 rows. A refusal is
// thus checked as explicitly as a permission.
void ServerSyncTest::everyRoleGetsExactlyItsCalls_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    for (const SyncCall &call : SyncCalls) {
        for (const QString &role : EveryRole) {
            // For example, `/staff?limit=300` lists the heads and admin-officer, so librarian
            // expects 403. `/calendar` has an empty list, so librarian expects 200 there.
            const bool allowed = call.roles.isEmpty() || call.roles.contains(role);
            // The role and path are passed as arguments, not as the format string, so a percent
            // sign in a path could not be taken for a format specifier. The row name shows which
            // role and call failed.
            QTest::addRow("%s %s", qPrintable(role), qPrintable(call.path))
                << role << call.path << (allowed ? 200 : 403);
        }
    }
}

void ServerSyncTest::everyRoleGetsExactlyItsCalls()
{
    QFETCH(QString, role);
    QFETCH(QString, path);
    QFETCH(int, status);
    // One request per row, using the token of the role under test. The reply's content is left to
    // the shape tests; here the status decides.
    const ServerReply reply = m_server.api().get(path, m_server.tokenFor(role));
    QCOMPARE(reply.status, status);
    if (status == 403)
        QVERIFY2(!reply.message().isEmpty(), "a refusal explains itself in `message`");
}

// Each row names a role allowed to make the call, the path, where the list sits and the fields to
// find. With an empty `list` the field paths start at the reply body, hence their `data.` prefix;
// otherwise they start at the first item of the list. Numeric steps such as `classes.0` index into
// arrays, so those arrays must have an entry in the seeded data.
void ServerSyncTest::repliesHaveTheShapesTheClientReads_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("list"); // where the client finds the list; empty for a record
    QTest::addColumn<QStringList>("fields");
    const QString director = u"director"_s;
    QTest::newRow("overview") << director << u"/schools/dashboard/overview"_s << QString()
                              << QStringList { u"data.summary.totalStudents"_s,
                                               u"data.summary.activeStudents"_s,
                                               u"data.summary.totalStaffs"_s,
                                               u"data.summary.activeStaffs"_s,
                                               u"data.summary.totalFeesGenerated"_s,
                                               u"data.summary.totalExpenses"_s,
                                               u"data.analytics.classDistribution.0.classCode"_s,
                                               u"data.analytics.classDistribution.0.totalStudents"_s,
                                               u"data.analytics.genderDistribution"_s,
                                               u"data.analytics.feesByTerm"_s,
                                               u"data.analytics.expensesByTerm"_s,
                                               u"data.analytics.topStudentsByTerm"_s };
    // A single record, so `list` is empty. The fields are required to be present and not null; an
    // empty string, zero, false or an empty array would still pass.
    QTest::newRow("school") << director << u"/schools/director/school"_s << QString()
                            << QStringList { u"data._id"_s,     u"data.schoolName"_s, u"data.email"_s,
                                             u"data.address"_s, u"data.state"_s,      u"data.lga"_s,
                                             u"data.features"_s };
    QTest::newRow("period") << director << u"/staff/last-term-session"_s << QString()
                            << QStringList { u"data.session"_s, u"data.term"_s };
    QTest::newRow("school settings") << director << u"/school-settings"_s << QString()
                                     << QStringList { u"data._id"_s, u"data.noOfCa"_s, u"data.hasBranches"_s,
                                                      u"data.numberOfBranches"_s, u"data.rankingMethod"_s };
    QTest::newRow("sessions") << director << u"/session?limit=100"_s << u"sessions"_s
                              << QStringList { u"_id"_s,       u"session"_s, u"openDate"_s,
                                               u"closeDate"_s, u"status"_s,  u"createdBy.firstName"_s };
    QTest::newRow("terms") << director << u"/term?limit=100"_s << u"terms"_s
                           << QStringList { u"_id"_s,      u"term"_s,      u"session"_s,
                                            u"openDate"_s, u"closeDate"_s, u"status"_s };
    QTest::newRow("sections") << director << u"/section?limit=100"_s << u"sections"_s
                              << QStringList { u"_id"_s, u"name"_s, u"status"_s, u"createdAt"_s };
    // The items under `data` are groups that hold their own `classes` array, so the fields go one
    // level deeper than in the flat lists. The allocations and results rows are nested in the same
    // way.
    QTest::newRow("classes") << director << u"/class?limit=200"_s << u"data"_s
                             << QStringList { u"classes.0._id"_s,         u"classes.0.code"_s,
                                              u"classes.0.section._id"_s, u"classes.0.section.name"_s,
                                              u"classes.0.status"_s,      u"classes.0.createdBy.surname"_s };
    QTest::newRow("subjects") << director << u"/subject?limit=200"_s
                              << u"data"_s << QStringList { u"_id"_s,         u"subjectName"_s,
                                                            u"subjectCode"_s, u"section.name"_s,
                                                            u"status"_s,      u"createdBy.firstName"_s };
    // Reads the first student of the list, who must have a class, a section, a next of kin and at
    // least one enrollment. A student without a class has null there, as
    // pointersIntoAnotherSchoolReadAsNull shows, and would fail this row.
    QTest::newRow("students") << director << u"/student?limit=500"_s << u"students"_s
                              << QStringList { u"_id"_s,
                                               u"firstName"_s,
                                               u"lastName"_s,
                                               u"registrationNumber"_s,
                                               u"gender"_s,
                                               u"status"_s,
                                               u"class._id"_s,
                                               u"class.code"_s,
                                               u"section.name"_s,
                                               u"nextOfKin.fullName"_s,
                                               u"nextOfKin.phoneNumber"_s,
                                               u"enrollments.0.class"_s,
                                               u"enrollments.0.status"_s };
    QTest::newRow("allocations") << director << u"/subject-class/get?limit=200"_s << u"data"_s
                                 << QStringList { u"classes.0._id"_s,
                                                  u"classes.0.subject.subjectName"_s,
                                                  u"classes.0.class.code"_s,
                                                  u"classes.0.teacher.firstName"_s,
                                                  u"classes.0.session.session"_s,
                                                  u"classes.0.term.term"_s,
                                                  u"classes.0.status"_s };
    QTest::newRow("notices") << director << u"/notification?limit=100"_s << u"data.notifications"_s
                             << QStringList { u"_id"_s,    u"header"_s, u"message"_s,  u"notificationType"_s,
                                              u"status"_s, u"from"_s,   u"createdAt"_s };
    QTest::newRow("complaints")
        << director << u"/complain/school"_s << u"data"_s
        << QStringList { u"_id"_s,    u"subject"_s, u"message"_s,  u"complainType"_s, u"senderId.firstName"_s,
                         u"status"_s, u"replies"_s, u"createdAt"_s };
    QTest::newRow("exam settings") << director << u"/exam-settings"_s << u"data"_s
                                   << QStringList { u"_id"_s,         u"term.term"_s,    u"session.session"_s,
                                                    u"ca.openDate"_s, u"ca.closeDate"_s, u"ca.isOpen"_s,
                                                    u"exam.isOpen"_s };
    // Asked as a teacher, so the row also needs the demo teacher to have a class of their own; an
    // empty list fails the test.
    QTest::newRow("my classes") << u"teacher"_s << u"/attendance/my-classes"_s << u"data"_s
                                << QStringList { u"_id"_s, u"code"_s };
    QTest::newRow("staff") << director << u"/staff?limit=300"_s << u"staffMembers"_s
                           << QStringList { u"_id"_s,         u"firstName"_s,   u"surname"_s,
                                            u"staffId"_s,     u"email"_s,       u"phoneNumber"_s,
                                            u"gender"_s,      u"staffType"_s,   u"status"_s,
                                            u"permissions"_s, u"classAssign"_s, u"subjectAssign"_s };
    // The deepest shape: group, then class, then result, then subject. The first entry at every
    // level must be filled, so the first group has to contain a class with a result that has at
    // least one subject.
    QTest::newRow("results") << u"exam-officer"_s << u"/result/results?limit=200"_s << u"data"_s
                             << QStringList { u"section"_s,
                                              u"classes.0.code"_s,
                                              u"classes.0.results.0.resultId"_s,
                                              u"classes.0.results.0.resultReference"_s,
                                              u"classes.0.results.0.studentInfo.name"_s,
                                              u"classes.0.results.0.studentInfo.registrationNumber"_s,
                                              u"classes.0.results.0.classInfo.totalStudents"_s,
                                              u"classes.0.results.0.session.session"_s,
                                              u"classes.0.results.0.term.term"_s,
                                              u"classes.0.results.0.academicInfo.average"_s,
                                              u"classes.0.results.0.academicInfo.position"_s,
                                              u"classes.0.results.0.academicInfo.rankingMethod"_s,
                                              u"classes.0.results.0.subjects.0.subject"_s,
                                              u"classes.0.results.0.subjects.0.total"_s,
                                              u"classes.0.results.0.subjects.0.grade"_s,
                                              u"classes.0.results.0.schoolInfo.schoolName"_s };
    // The list key is `schoolFeess`, with a double s. That exact spelling is what the reply
    // carries and what the fee check in the last test reads too.
    QTest::newRow("fee schedules") << u"finance-officer"_s << u"/schoolfees?limit=100"_s << u"schoolFeess"_s
                                   << QStringList { u"_id"_s,          u"session.session"_s, u"term.term"_s,
                                                    u"section.name"_s, u"amount"_s,          u"lateFees"_s,
                                                    u"openDate"_s,     u"closeDate"_s,       u"status"_s };
    // `schoolFeesId` and `studentId` are named like ids but must arrive as embedded records, since
    // the paths go through them to names, codes and the scheduled amount.
    QTest::newRow("transactions") << u"finance-officer"_s
                                  << u"/payment/get-all-school-fees-transaction?limit=200"_s << u"data"_s
                                  << QStringList { u"_id"_s,
                                                   u"reference"_s,
                                                   u"studentId.firstName"_s,
                                                   u"studentId.registrationNumber"_s,
                                                   u"studentId.class.code"_s,
                                                   u"schoolFeesId.section.name"_s,
                                                   u"schoolFeesId.term.term"_s,
                                                   u"schoolFeesId.session.session"_s,
                                                   u"schoolFeesId.amount"_s,
                                                   u"amount"_s,
                                                   u"status"_s,
                                                   u"createdAt"_s };
    QTest::newRow("expenses") << u"finance-officer"_s << u"/expenses?limit=200"_s << u"expenses"_s
                              << QStringList { u"_id"_s,         u"reason"_s,
                                               u"amountSpent"_s, u"section.name"_s,
                                               u"term.term"_s,   u"session.session"_s,
                                               u"status"_s,      u"createdBy.firstName"_s,
                                               u"createdAt"_s };
    QTest::newRow("inventory")
        << u"admin-officer"_s << u"/inventory?limit=500"_s << u"data.items"_s
        << QStringList {
               u"_id"_s,  u"itemName"_s, u"category"_s, u"quantity"_s,         u"minThreshold"_s,
               u"unit"_s, u"unitCost"_s, u"status"_s,   u"movements.0.type"_s, u"movements.0.quantity"_s
           };
    QTest::newRow("calendar") << u"teacher"_s << u"/calendar"_s << u"data"_s
                              << QStringList { u"_id"_s, u"title"_s, u"description"_s, u"category"_s,
                                               u"startDate"_s };
}

void ServerSyncTest::repliesHaveTheShapesTheClientReads()
{
    QFETCH(QString, role);
    QFETCH(QString, path);
    QFETCH(QString, list);
    QFETCH(QStringList, fields);
    // The request must succeed first, because an error reply would otherwise show up as a
    // confusing list of missing fields.
    const ServerReply reply = m_server.api().get(path, m_server.tokenFor(role));
    QCOMPARE(reply.status, 200);
    // Starts as the whole reply and is replaced by the first list item when the row names a list.
    // `classes.0.code` for the classes row is then looked up inside `data[0]`, not from the root
    // of the reply.
    QJsonValue subject = reply.body;
    if (!list.isEmpty()) {
        const QJsonArray items = reply.at(list).toArray();
        // Without this, an empty list would be reported as a missing field, hiding the real cause.
        QVERIFY2(!items.isEmpty(), qPrintable(u"no list under "_s + list));
        subject = items.first();
    }
    for (const QString &field : fields) {
        const QJsonValue value = valueAt(subject, field);
        // Undefined means the path leads nowhere and null means a pointer was not filled in. Both
        // count as missing to the client.
        QVERIFY2(!value.isUndefined() && !value.isNull(), qPrintable(u"missing "_s + field));
    }
}

// Recomputes the dashboard's totals from the lists that the same user can read. The principal is
// one of the heads, so a single token is accepted by all the calls used here.
void ServerSyncTest::overviewFiguresAgreeWithTheRecords()
{
    const QString token = m_server.tokenFor(u"principal"_s);
    const ServerReply overview = m_server.api().get(u"/schools/dashboard/overview"_s, token);
    // The limit must exceed the number of students in the demo school, because the counts below
    // are taken from this one page.
    const QJsonArray students
        = m_server.api().get(u"/student?limit=1000"_s, token).at(u"students"_s).toArray();
    qint64 active = 0;
    for (const QJsonValue &student : students)
        active += student[u"status"_s] == u"active"_s ? 1 : 0;
    // Guards against figures that agree just because there is little or no data: zero students
    // would match a total of zero.
    QVERIFY(students.size() >= 200);
    QCOMPARE(overview.at(u"data.summary.totalStudents"_s).toInteger(), students.size());
    QCOMPARE(overview.at(u"data.summary.activeStudents"_s).toInteger(), active);
    // The class distribution has to add up to the active students, not to all of them. A student
    // who has left must not be counted in a class, and an active one must be counted exactly once.
    QCOMPARE(sumOf(overview.at(u"data.analytics.classDistribution"_s).toArray(), u"totalStudents"_s), active);
    // `total` counts all matches whatever the page size, so a page of one record is enough to
    // learn the number of staff.
    QCOMPARE(overview.at(u"data.summary.totalStaffs"_s).toInteger(),
             m_server.api().get(u"/staff?limit=1"_s, token).at(u"total"_s).toInteger());

    qint64 approved = 0;
    for (const QJsonValue &expense :
         m_server.api().get(u"/expenses?limit=1000"_s, token).at(u"expenses"_s).toArray())
        approved += expense[u"status"_s] == u"approved"_s ? expense[u"amountSpent"_s].toInteger() : 0;
    QCOMPARE(overview.at(u"data.summary.totalExpenses"_s).toInteger(), approved);

    // This is the session's display text, not its id, which is why it is compared with
    // `schoolFeesId.session.session` below.
    const QString currentSession
        = m_server.api().get(u"/staff/last-term-session"_s, token).at(u"data.session"_s).toString();
    qint64 collected = 0;
    const QJsonArray payments = m_server.api()
                                    .get(u"/payment/get-all-school-fees-transaction?limit=1000"_s, token)
                                    .at(u"data"_s)
                                    .toArray();
    for (const QJsonValue &payment : payments) {
        // Both conditions matter: a payment that did not succeed brought in no money, and one from
        // an earlier session belongs to another total. The sum uses the amount paid, not the
        // amount on the fee schedule.
        if (payment[u"status"_s] == u"successful"_s
            && valueAt(payment, u"schoolFeesId.session.session"_s).toString() == currentSession)
            collected += payment[u"amount"_s].toInteger();
    }
    // A sum of 0 would match an overview that reports nothing, so the data must contain at least
    // one payment that counts.
    QVERIFY(collected > 0);
    QCOMPARE(overview.at(u"data.summary.totalFeesGenerated"_s).toInteger(), collected);
}

void ServerSyncTest::listsPageAndSearchOnTheServer()
{
    const QString token = m_server.tokenFor(u"director"_s);
    const ServerReply first = m_server.api().get(u"/student?limit=10&page=1"_s, token);
    const ServerReply second = m_server.api().get(u"/student?limit=10&page=2"_s, token);
    QCOMPARE(first.at(u"students"_s).toArray().size(), 10);
    QCOMPARE(second.at(u"students"_s).toArray().size(), 10);
    // `total` describes the whole match, not the page, so it must be the same on both pages.
    QCOMPARE(first.at(u"total"_s), second.at(u"total"_s));
    // Holds as long as the server sorts the list the same way for both requests; an unstable order
    // could repeat a student on page two.
    QVERIFY(!idsOf(first.at(u"students"_s).toArray()).intersects(idsOf(second.at(u"students"_s).toArray())));
    const qint64 total = first.at(u"total"_s).toInteger();
    // Picks a page that is surely past the end, with or without a partly filled last page. For 200
    // students the last page is 20 and this asks for 22; for 205 the last is 21 and it still asks
    // for 22. Such a page is a normal 200 reply with an empty list, not an error.
    const ServerReply beyond = m_server.api().get(u"/student?limit=10&page=%1"_s.arg(total / 10 + 2), token);
    QCOMPARE(beyond.status, 200);
    QVERIFY(beyond.at(u"students"_s).toArray().isEmpty());

    // Takes the fourth student, so a server that ignored the search and returned the first page
    // would put a different record at index 0.
    const QString registration = first.at(u"students.3.registrationNumber"_s).toString();
    // Percent-encoding keeps characters with a meaning in a URL, such as `/`, `&` or `+`, part of
    // the search text. Its output is plain ASCII, so fromLatin1 is exact.
    const ServerReply found = m_server.api().get(
        u"/student?search="_s + QString::fromLatin1(QUrl::toPercentEncoding(registration)), token);
    QCOMPARE(found.at(u"total"_s).toInteger(), 1);
    QCOMPARE(found.at(u"students.0._id"_s), first.at(u"students.3._id"_s));

    const ServerReply teachers = m_server.api().get(u"/staff?staffType=teacher&limit=200"_s, token);
    // The loop below would pass on an empty list, so the filter must first be shown to return a
    // good number of staff.
    QVERIFY(teachers.at(u"total"_s).toInteger() > 10);
    for (const QJsonValue &member : teachers.at(u"staffMembers"_s).toArray())
        QCOMPARE(member[u"staffType"_s].toString(), u"teacher"_s);
}

void ServerSyncTest::teacherSeesOwnClassesAndRegister()
{
    const QString token = m_server.tokenFor(u"teacher"_s);
    // The teacher's id comes from the server's own view of the token, so the test does not depend
    // on which seeded account was picked.
    const QString teacherId = m_server.api().get(u"/staff/me"_s, token).at(u"data._id"_s).toString();
    const ServerReply own = m_server.api().get(u"/subject-class/get?limit=200&teacher="_s + teacherId, token);
    // An empty result would let the nested loops pass without comparing anything.
    QVERIFY(own.at(u"total"_s).toInteger() > 0);
    for (const QJsonValue &group : own.at(u"data"_s).toArray()) {
        for (const QJsonValue &allocation : group[u"classes"_s].toArray())
            QCOMPARE(valueAt(allocation, u"teacher._id"_s).toString(), teacherId);
    }

    const QJsonArray classes = m_server.api().get(u"/attendance/my-classes"_s, token).at(u"data"_s).toArray();
    // The demo teacher has exactly one class here. The rest of the test takes it as the class
    // whose register this teacher may open.
    QCOMPARE(classes.size(), 1);
    const QString classId = classes.first()[u"_id"_s].toString();
    // The seeded data holds a register for this class on this date, so the reply must say it was
    // taken and give the first student a status.
    const ServerReply taken
        = m_server.api().get(u"/attendance/register?classId=%1&date=2026-01-14"_s.arg(classId), token);
    QCOMPARE(taken.status, 200);
    QCOMPARE(taken.at(u"data.class._id"_s).toString(), classId);
    QCOMPARE(taken.at(u"data.taken"_s), QJsonValue(true));
    QVERIFY(!taken.at(u"data.students.0.status"_s).toString().isEmpty());
    // No register is stored for this date. The reply must still list the same number of students,
    // so that the client has names to mark, with `taken` set to false.
    const ServerReply fresh
        = m_server.api().get(u"/attendance/register?classId=%1&date=2026-02-02"_s.arg(classId), token);
    QCOMPARE(fresh.at(u"data.taken"_s), QJsonValue(false));
    QCOMPARE(fresh.at(u"data.students"_s).toArray().size(), taken.at(u"data.students"_s).toArray().size());

    // Walks all groups and keeps the last class that is not the teacher's own; which one it is
    // does not matter. The teacher may list every class, yet that does not give access to its
    // register.
    QString otherClass;
    for (const QJsonValue &group : m_server.api().get(u"/class?limit=200"_s, token).at(u"data"_s).toArray()) {
        for (const QJsonValue &schoolClass : group[u"classes"_s].toArray()) {
            if (schoolClass[u"_id"_s].toString() != classId)
                otherClass = schoolClass[u"_id"_s].toString();
        }
    }
    const ServerReply refused
        = m_server.api().get(u"/attendance/register?classId=%1&date=2026-01-14"_s.arg(otherClass), token);
    QCOMPARE(refused.status, 403);
    QVERIFY(!refused.message().isEmpty());
    // The same class and date succeed for an admin-officer. This shows that the refusal above came
    // from who asked, not from a bad id or a missing register.
    QCOMPARE(m_server.api()
                 .get(u"/attendance/register?classId=%1&date=2026-01-14"_s.arg(otherClass),
                      m_server.tokenFor(u"admin-officer"_s))
                 .status,
             200);
}

void ServerSyncTest::oneSchoolNeverSeesAnother()
{
    // Declared before the server process, so it is destroyed after it and the directory is not
    // removed while the server is running.
    QTemporaryDir dir;
    QList<DemoAccount> first;
    QList<DemoAccount> second;
    {
        // The inner block closes the database before the server starts on the same directory. The
        // tables must exist before seeding, so the migrations come first.
        Database database(QDir(dir.path()).filePath(u"quillory.db"_s));
        Migrations::apply(database);
        first = DemoSeeder::seedSchool(database, 1, DemoServer::testPassword());
        second = DemoSeeder::seedSchool(database, 2, DemoServer::testPassword());
    }
    ServerProcess process;
    QVERIFY2(process.start(dir.path()), qPrintable(process.log()));
    const ApiCaller api(process.port());
    // Both sign-ins go to the same server. The token is therefore the one thing that tells the two
    // schools apart in the requests below.
    const QString firstToken = signIn(api, first.first().email);
    const QString secondToken = signIn(api, second.first().email);
    QVERIFY(!firstToken.isEmpty() && !secondToken.isEmpty());

    const QSet<QString> firstStudents
        = idsOf(api.get(u"/student?limit=1000"_s, firstToken).at(u"students"_s).toArray());
    const QSet<QString> secondStudents
        = idsOf(api.get(u"/student?limit=1000"_s, secondToken).at(u"students"_s).toArray());
    // Two empty sets do not intersect either, so the next check means something just when both
    // schools return students.
    QVERIFY(!firstStudents.isEmpty() && !secondStudents.isEmpty());
    QVERIFY(!firstStudents.intersects(secondStudents));
    QVERIFY(api.get(u"/schools/director/school"_s, firstToken).at(u"data._id"_s)
            != api.get(u"/schools/director/school"_s, secondToken).at(u"data._id"_s));

    const QString firstTeacher
        = api.get(u"/staff?staffType=teacher&limit=1"_s, firstToken).at(u"staffMembers.0._id"_s).toString();
    // Naming another school's teacher in a filter is not an error; it simply matches nothing. The
    // reply must not reveal that the id exists elsewhere.
    QCOMPARE(api.get(u"/subject-class/get?teacher="_s + firstTeacher, secondToken).at(u"total"_s).toInteger(),
             0);
    const QString firstEvent = api.get(u"/calendar"_s, firstToken).at(u"data.0._id"_s).toString();
    const QByteArray edit = R"({"title":"Taken over","startDate":"2026-03-01"})";
    // Another school's event answers 404, as an id that does not exist would, for both the edit
    // and the delete. A 403 would confirm that the event is there.
    QCOMPARE(api.put(u"/calendar/"_s + firstEvent, edit, secondToken).status, 404);
    QCOMPARE(api.remove(u"/calendar/"_s + firstEvent, secondToken).status, 404);
    // Reads the calendar back as its owner, because a 404 status alone would not prove that the
    // title was left unchanged.
    QCOMPARE(api.get(u"/calendar"_s, firstToken).at(u"data.0.title"_s).toString() == u"Taken over"_s, false);
    // Stops the server explicitly to check its exit code.
    QCOMPARE(process.terminate(), 0);
}

// A record of one school whose pointer names another school's record (a damaged or
// hand-edited file) must embed null, never the other school's record.
void ServerSyncTest::pointersIntoAnotherSchoolReadAsNull()
{
    QTemporaryDir dir;
    QString firstDirector;
    QString secondDirector;
    QString foreignStudent;
    QString studentWithoutClass;
    QString foreignCreatorSession;
    QString foreignFeeSchedule;
    {
        Database database(QDir(dir.path()).filePath(u"quillory.db"_s));
        Migrations::apply(database);
        // Returns the email of the first director in the seeder's list, or an empty string if
        // there is none. An empty email finds no school below, so the check on `first` and
        // `second` catches it.
        const auto directorOf = [](const QList<DemoAccount> &accounts) {
            for (const DemoAccount &account : accounts) {
                if (account.staffType == u"director"_s)
                    return account.email;
            }
            return QString();
        };
        firstDirector = directorOf(DemoSeeder::seedSchool(database, 1, DemoServer::testPassword()));
        secondDirector = directorOf(DemoSeeder::seedSchool(database, 2, DemoServer::testPassword()));
        const char *schoolOf = "SELECT school_id FROM staff WHERE email = ?";
        const QString first = firstText(database, schoolOf, firstDirector);
        const QString second = firstText(database, schoolOf, secondDirector);
        // The rest of the test relies on two different schools. If both emails led to the same
        // one, the pointers set below would not cross any boundary.
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);

        // Real ids from the second school, not made-up ones. A lookup by id alone would find these
        // records, so null can come just from a lookup that also checks the school.
        const QString otherClass = firstText(database, "SELECT id FROM classes WHERE school_id = ?", second);
        const QString otherSection
            = firstText(database, "SELECT id FROM sections WHERE school_id = ?", second);
        const QString otherStaff = firstText(database, "SELECT id FROM staff WHERE school_id = ?", second);
        const QString otherSession
            = firstText(database, "SELECT id FROM sessions WHERE school_id = ?", second);
        const QString otherTerm = firstText(database, "SELECT id FROM terms WHERE school_id = ?", second);
        // Sorting by rowid upwards here and downwards below picks the first and the last student
        // of the school, which gives two different records to alter. The check further down fails
        // if the school has a single student.
        foreignStudent
            = firstText(database, "SELECT id FROM students WHERE school_id = ? ORDER BY rowid", first);
        studentWithoutClass
            = firstText(database, "SELECT id FROM students WHERE school_id = ? ORDER BY rowid DESC", first);
        foreignCreatorSession = firstText(database, "SELECT id FROM sessions WHERE school_id = ?", first);
        foreignFeeSchedule = firstText(database, "SELECT id FROM school_fees WHERE school_id = ?", first);
        QVERIFY(!otherClass.isEmpty() && !otherSection.isEmpty() && !otherStaff.isEmpty()
                && !otherSession.isEmpty() && !otherTerm.isEmpty() && !foreignFeeSchedule.isEmpty());
        QVERIFY(foreignStudent != studentWithoutClass);

        // Changes the rows directly in SQL while the server is not yet running. The student still
        // belongs to the first school; just the class and section point outside it.
        database.execute("UPDATE students SET class_id = ?, section_id = ? WHERE id = ?",
                         { otherClass, otherSection, foreignStudent });
        // The ordinary case of a student with no class, set beside the foreign pointer because
        // both must look the same to the client.
        database.execute("UPDATE students SET class_id = NULL, section_id = NULL WHERE id = ?",
                         { studentWithoutClass });
        database.execute("UPDATE sessions SET created_by = ? WHERE id = ?",
                         { otherStaff, foreignCreatorSession });
        // The schedule's section is left alone on purpose. It lets the test show later that one
        // bad pointer does not blank the good ones in the same record.
        database.execute("UPDATE school_fees SET session_id = ?, term_id = ? WHERE id = ?",
                         { otherSession, otherTerm, foreignFeeSchedule });
    }
    ServerProcess process;
    QVERIFY2(process.start(dir.path()), qPrintable(process.log()));
    const ApiCaller api(process.port());
    const QString token = signIn(api, firstDirector);
    QVERIFY(!token.isEmpty());

    const QJsonArray students = api.get(u"/student?limit=1000"_s, token).at(u"students"_s).toArray();
    // The students must still be in the list: a lookup that dropped a row when its class could not
    // be matched would hide the student altogether.
    for (const QString &id : { foreignStudent, studentWithoutClass }) {
        const QJsonObject student = recordWithId(students, id);
        QVERIFY2(!student.isEmpty(), qPrintable(u"student "_s + id + u" is missing from the list"_s));
        // The key has to be present and hold null. Leaving it out would be a different reply
        // shape, where the client reads undefined.
        QVERIFY(student.contains(u"class"_s) && student[u"class"_s].isNull());
        QVERIFY(student.contains(u"section"_s) && student[u"section"_s].isNull());
    }
    // The pointers left alone still embed their own school's records.
    for (const QJsonValue &student : students) {
        const QString id = student[u"_id"_s].toString();
        // These two were altered above and have no class or section to show. For the others a
        // missing name fails the test, and the id is printed to identify the student.
        if (id == foreignStudent || id == studentWithoutClass)
            continue;
        QVERIFY2(!valueAt(student, u"class.code"_s).toString().isEmpty(), qPrintable(id));
        QVERIFY2(!valueAt(student, u"section.name"_s).toString().isEmpty(), qPrintable(id));
    }

    const QJsonArray sessions = api.get(u"/session?limit=100"_s, token).at(u"sessions"_s).toArray();
    const QJsonObject session = recordWithId(sessions, foreignCreatorSession);
    QVERIFY(!session.isEmpty());
    // The session record itself belongs to the first school and stays readable; just its creator,
    // a member of the other school's staff, must be blank.
    QVERIFY(session.contains(u"createdBy"_s) && session[u"createdBy"_s].isNull());

    const QJsonArray fees = api.get(u"/schoolfees?limit=100"_s, token).at(u"schoolFeess"_s).toArray();
    const QJsonObject fee = recordWithId(fees, foreignFeeSchedule);
    QVERIFY(!fee.isEmpty());
    QVERIFY(fee.contains(u"session"_s) && fee[u"session"_s].isNull());
    QVERIFY(fee.contains(u"term"_s) && fee[u"term"_s].isNull());
    // The untouched section pointer in the same fee record still resolves, so the nulls apply
    // pointer by pointer.
    QVERIFY(!valueAt(fee, u"section.name"_s).toString().isEmpty());

    // The other school reads its own records populated, so the nulls above are not a lookup gone blind.
    const QString secondToken = signIn(api, secondDirector);
    // These are the school's own records, including the class that the altered student was pointed
    // at, so that class is shown to resolve for its owner.
    const QJsonArray secondStudents
        = api.get(u"/student?limit=1000"_s, secondToken).at(u"students"_s).toArray();
    QVERIFY(!secondStudents.isEmpty());
    for (const QJsonValue &student : secondStudents)
        QVERIFY(!valueAt(student, u"class.code"_s).toString().isEmpty());
    QCOMPARE(process.terminate(), 0);
}

// Provides main() with a QCoreApplication and no GUI, so the test runs on a machine without a
// display. The `.moc` include below is needed because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_GUILESS_MAIN(ServerSyncTest)
#include "tst_serversync.moc"
