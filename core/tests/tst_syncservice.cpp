#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList prefetchPathsSent(const ScriptedHttpServer &server)
{
    static const QStringList contextCalls
        = { u"/api/v1/staff/login"_s, u"/api/v1/schools/dashboard/overview"_s,
            u"/api/v1/schools/director/school"_s, u"/api/v1/staff/last-term-session"_s };
    QStringList paths;
    bool classesSeen = false;
    for (const RecordedRequest &request : server.requests()) {
        const QString path = QString::fromLatin1(request.path);
        if (contextCalls.contains(path))
            continue;
        // The first /class belongs to the school context, the second to the prefetch.
        if (path == u"/api/v1/class"_s && !classesSeen) {
            classesSeen = true;
            continue;
        }
        paths.append(path.mid(7));
    }
    return paths;
}

} // namespace

class TestSyncService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void prefetchesWhatEachRoleReads_data();
    void prefetchesWhatEachRoleReads();
    void syncDownFillsTheSchoolContext();
    void syncAnsweredOnlyFromTheCacheIsNoSync();
    void refusedOverviewEndsThePass();
    void nothingSyncsWhilePasswordMustChange();
    void probeCountsAnyAnswer();
    void watcherReplaysWhenTheServerReturns();

private:
    void signIn(const QString &role, bool passwordUpdateRequired = false);

    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestSyncService::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    QVERIFY(m_folder.isValid());
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder.path(),
                                            SyncIntervals { 100, 600000 });
    QuilloryTest::waitFor(m_stores->cache.hydrate());
}

void TestSyncService::cleanup()
{
    m_stores.reset();
    m_server.reset();
    for (const QString &file : QDir(m_folder.path()).entryList(QDir::Files))
        QFile::remove(m_folder.filePath(file));
}

void TestSyncService::signIn(const QString &role, bool passwordUpdateRequired)
{
    m_server->route("POST", "/staff/login",
                    ScriptedResponse { 200, QuilloryTest::signInReply(role, {}, passwordUpdateRequired) });
    const auto result
        = QuilloryTest::waitFor(m_stores->auth.login(role + u"@school.example"_s, u"secret-pass"_s));
    QVERIFY2(result.ok(), "the scripted sign-in must succeed");
    QVERIFY(m_stores->auth.isAuthenticated());
}

void TestSyncService::prefetchesWhatEachRoleReads_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("extras");
    QTest::newRow("teacher") << u"teacher"_s
                             << QStringList { u"/attendance/my-classes"_s, u"/result/results"_s };
    QTest::newRow("finance officer") << u"finance-officer"_s
                                     << QStringList { u"/schoolfees"_s,
                                                      u"/payment/get-all-school-fees-transaction"_s,
                                                      u"/expenses"_s, u"/inventory"_s };
}

void TestSyncService::prefetchesWhatEachRoleReads()
{
    QFETCH(QString, role);
    QFETCH(QStringList, extras);
    signIn(role);
    ScriptedResponse slowList { 200, "[]" };
    slowList.delayMs = 30; // long enough for a batch to be in flight together
    for (const char *path :
         { "/session", "/term", "/section", "/class", "/subject", "/student", "/subject-class/get",
           "/notification", "/complain/school", "/school-settings", "/exam-settings", "/calendar",
           "/attendance/my-classes", "/result/results", "/schoolfees",
           "/payment/get-all-school-fees-transaction", "/expenses", "/inventory", "/staff" })
        m_server->route("GET", path, slowList);
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 200, R"({"data":{"summary":{}}})" });

    QVERIFY(QuilloryTest::waitFor(m_stores->sync.syncDown()));

    QStringList expected { u"/session"_s,           u"/term"_s,
                           u"/section"_s,           u"/class"_s,
                           u"/subject"_s,           u"/student"_s,
                           u"/subject-class/get"_s, u"/notification"_s,
                           u"/complain/school"_s,   u"/school-settings"_s,
                           u"/exam-settings"_s };
    expected += extras;
    expected.append(u"/calendar"_s);
    QStringList sent = prefetchPathsSent(*m_server);
    std::sort(sent.begin(), sent.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(sent, expected);
    QCOMPARE(m_server->maxConcurrentRequests(), SyncService::prefetchBatchSize);
    QCOMPARE(m_server->requestsTo("/schools/dashboard/overview").size(), role == u"teacher"_s ? 0 : 1);
    QVERIFY(m_stores->cache.get(u"/student:{\"limit\":500}"_s));
}

void TestSyncService::syncDownFillsTheSchoolContext()
{
    signIn(u"director"_s);
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 200, R"({"summary":{"totalStudents":311},"analytics":{}})" });
    m_server->route("GET", "/schools/director/school",
                    ScriptedResponse { 200, R"({"data":{"_id":"sch-1","schoolName":"Greenfield"}})" });
    m_server->route("GET", "/staff/last-term-session",
                    ScriptedResponse { 200, R"({"data":{"session":"2025/2026","term":"First Term"}})" });
    m_server->route(
        "GET", "/class",
        ScriptedResponse { 200, R"({"data":[{"classes":[{"_id":"c1"},{"_id":"c2"}]},{"_id":"c3"}]})" });

    QVERIFY(QuilloryTest::waitFor(m_stores->sync.syncDown()));

    QCOMPARE(
        m_stores->school.dashboardOverview().value(u"summary"_s).toObject().value(u"totalStudents"_s).toInt(),
        311);
    QCOMPARE(m_stores->school.school()->value(u"schoolName"_s).toString(), u"Greenfield"_s);
    QCOMPARE(m_stores->school.currentSession().value_or(QString()), u"2025/2026"_s);
    QCOMPARE(m_stores->school.currentTerm().value_or(QString()), u"First Term"_s);
    QCOMPARE(m_stores->school.classes().size(), 3);
    QVERIFY(m_stores->school.lastSyncTime());
}

void TestSyncService::syncAnsweredOnlyFromTheCacheIsNoSync()
{
    signIn(u"director"_s);
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 200, R"({"data":{"summary":{}}})" });
    m_server->route("GET", "/staff/last-term-session",
                    ScriptedResponse { 200, R"({"data":{"session":"2025/2026","term":"First Term"}})" });
    QVERIFY(QuilloryTest::waitFor(m_stores->sync.syncDown()));
    m_stores->school.setLastSyncTime(u"07:00"_s);
    m_stores->school.setAcademicPeriod(std::nullopt, std::nullopt);

    m_server->close();
    const bool synced = QuilloryTest::waitFor(m_stores->sync.syncDown());

    QVERIFY(!synced);
    QCOMPARE(m_stores->school.lastSyncTime().value_or(QString()), u"07:00"_s);
    QVERIFY(m_stores->school.isOfflineMode());
    // The context still came back from the cache.
    QCOMPARE(m_stores->school.currentTerm().value_or(QString()), u"First Term"_s);
}

void TestSyncService::refusedOverviewEndsThePass()
{
    signIn(u"director"_s);
    m_stores->school.setLastSyncTime(u"07:00"_s);
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 500, R"({"message":"Overview unavailable"})" });
    ScriptedResponse slowList { 200, "[]" };
    slowList.delayMs = 50; // still on its way when the overview is refused
    for (const char *path : { "/schools/director/school", "/staff/last-term-session", "/class", "/session",
                              "/term", "/section", "/subject", "/student" })
        m_server->route("GET", path, slowList);

    QVERIFY(!QuilloryTest::waitFor(m_stores->sync.syncDown()));

    QCOMPARE(m_stores->school.lastSyncTime().value_or(QString()), u"07:00"_s);
    // The requests already in the other lanes ran out; none was started after the refusal.
    const qsizetype othersSent = m_server->requests().size() - 2; // the sign-in and the overview
    QCOMPARE(othersSent, qsizetype(SyncService::prefetchBatchSize - 1));
}

void TestSyncService::nothingSyncsWhilePasswordMustChange()
{
    signIn(u"teacher"_s, true);
    const qsizetype before = m_server->requests().size();

    QVERIFY(!QuilloryTest::waitFor(m_stores->sync.syncDown()));

    QCOMPARE(m_server->requests().size(), before);
}

void TestSyncService::probeCountsAnyAnswer()
{
    QVERIFY2(QuilloryTest::waitFor(m_stores->sync.probeServer()), "a 404 still proves the server there");
    m_server->route("GET", "/test", ScriptedResponse { 500, "{}" });
    QVERIFY(QuilloryTest::waitFor(m_stores->sync.probeServer()));
    QVERIFY(!m_server->requestsTo("/test").first().headers.contains("authorization"));
    m_server->close();
    QVERIFY(!QuilloryTest::waitFor(m_stores->sync.probeServer()));
}

void TestSyncService::watcherReplaysWhenTheServerReturns()
{
    signIn(u"director"_s);
    m_server->route("POST", "/section/create", ScriptedResponse { 201, R"({"data":{"_id":"sec-1"}})" });
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 200, R"({"data":{"summary":{}}})" });
    const quint16 port = m_server->port();
    m_server->close();
    const WriteResult queued
        = QuilloryTest::waitFor(m_stores->queue.run(m_stores->api,
                                                    { u"general"_s,
                                                      u"CREATE"_s,
                                                      "POST",
                                                      u"/section/create"_s,
                                                      QJsonObject { { u"name"_s, u"Nursery"_s } },
                                                      {},
                                                      {} }));
    QVERIFY(queued.ok() && queued.value().pending);
    QVERIFY(m_stores->school.isOfflineMode());

    m_stores->sync.startWatcher();
    QTest::qWait(250); // a few checks find nobody there
    QCOMPARE(m_stores->queue.getPendingCount(), 1);
    QVERIFY(m_server->listen(port));

    QTRY_COMPARE(m_stores->queue.getPendingCount(), 0);
    QVERIFY(!m_stores->school.isOfflineMode());
    const auto sent = m_server->requestsTo("/section/create");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QString::fromLatin1(sent.first().headers.value("idempotency-key")), queued.value().localId);
    QTRY_VERIFY(m_stores->school.lastSyncTime().has_value());
    m_stores->sync.stopWatcher();
}

QTEST_GUILESS_MAIN(TestSyncService)
#include "tst_syncservice.moc"
