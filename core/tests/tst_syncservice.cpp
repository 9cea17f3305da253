/*
 * Drives the sync service against a scripted HTTP server and real stores, and judges it by the
 * requests the server recorded and by what the stores hold afterwards. A test usually signs in,
 * which already puts one request in the server's log, then scripts the routes it needs and waits
 * for a sync or lets a watcher run. The server, the stores and the arrival log are shared members
 * that init() and cleanup() renew around each test row. Tests of the platform's network reports
 * build a second service over the same stores, with a network they control and intervals long
 * enough to keep unwanted timers quiet.
 */
#include "core/prefetchplan.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reduces the server's log to the prefetched lists by dropping the sign-in and the context calls.
// The result keeps arrival order and duplicates, so a list asked for twice appears twice.
QStringList prefetchPathsSent(const ScriptedHttpServer &server)
{
    // These paths belong to the sign-in or the context and are in no prefetch plan tested here, so
    // they can be dropped wherever they occur. The class list cannot, because both the context and
    // the prefetch ask for it.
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
            // Sync down waits for its context call before the prefetch starts, so the first
            // arrival is reliably the context's.
            classesSeen = true;
            continue;
        }
        // Drops the seven characters of "/api/v1", so "/api/v1/staff" becomes "/staff", the form
        // the expectations use.
        paths.append(path.mid(7));
    }
    return paths;
}

// Every path a sync down may ask for, the context's single calls first, then the lists.
const QList<QByteArray> everyPath = { "/schools/dashboard/overview",
                                      "/schools/director/school",
                                      "/staff/last-term-session",
                                      "/class",
                                      "/session",
                                      "/term",
                                      "/section",
                                      "/subject",
                                      "/student",
                                      "/subject-class/get",
                                      "/teacherClass/history",
                                      "/notification",
                                      "/complain/school",
                                      "/school-settings",
                                      "/exam-settings",
                                      "/attendance/my-classes",
                                      "/staff",
                                      "/result/results",
                                      "/schoolfees",
                                      "/payment/get-all-school-fees-transaction",
                                      "/expenses",
                                      "/inventory",
                                      "/application",
                                      "/calendar" };

// What the server saw: each request as it came, with how many earlier ones were
// still waiting for their answer at that moment.
struct Arrival
{
    // Without the "/api/v1" prefix, as in everyPath.
    QString path;
    // Does not count the request itself: 0 means that it arrived while nothing else was waiting.
    int unanswered;
};

// A school of `students` students as the server pages them, oldest first, each page with the
// school's total beside it; the total claimed may differ, as from a server that miscounts.
// Asking for page `failingPage` is refused.
ScriptedHttpServer::Handler pagedStudents(int students, qint64 claimedTotal, int failingPage = 0)
{
    // The handler runs long after this function has returned, so it captures the numbers by copy.
    return [=](const RecordedRequest &request) {
        // Without a question mark indexOf gives -1 and the whole target is parsed as a query. No
        // limit is found in it then, and the request is refused below.
        const QUrlQuery query(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1)));
        const int limit = query.queryItemValue(u"limit"_s).toInt();
        // A first page is asked for without a page number. That reads as 0 and is raised to 1,
        // which is also why the default failingPage of 0 matches no request.
        const int page = std::max(1, query.queryItemValue(u"page"_s).toInt());
        if (page == failingPage || limit <= 0)
            return ScriptedResponse { 500, R"({"message":"Temporarily unavailable"})" };
        QJsonArray records;
        // For 1200 students and a limit of 500, page 3 runs from index 1000 to 1199 and holds 200
        // records. Page 4 would start at 1500, past the end, and comes back as an empty list with
        // status 200, not as an error.
        for (int index = (page - 1) * limit; index < std::min(students, page * limit); ++index)
            records.append(QJsonObject { { u"_id"_s, u"s%1"_s.arg(index) } });
        // The total is the claimed one and may disagree with the records; the prefetch works out
        // its number of pages from it.
        const QJsonObject body { { u"students"_s, records },
                                 { u"total"_s, claimedTotal },
                                 { u"page"_s, page },
                                 { u"limit"_s, limit } };
        return ScriptedResponse { 200, QJsonDocument(body).toJson(QJsonDocument::Compact) };
    };
}

// The directory's parameters for a page: `limit` 500, then `page` from the second page on.
QueryParams directoryPage(int page)
{
    // The parameters are part of the key a cached reply is found under, so they must match those
    // of the prefetch, including the absence of a page number on the first page.
    QueryParams params { { u"limit"_s, 500 } };
    if (page > 1)
        params.append({ u"page"_s, page });
    return params;
}

// Stands in for the platform's network reports, so a test decides when the network comes and goes.
struct FakePlatformNetwork
{
    // The state the follower returns when it is first asked; set it before the watcher starts.
    bool onlineAtStart = true;
    // Shows whether starting a watcher asks the platform exactly once.
    int timesAsked = 0;
    // Empty until the follower has been called. A test must start the watcher before calling it,
    // since calling an empty std::function throws.
    std::function<void(bool)> report;

    // The returned function keeps a pointer to this object, so the fake must outlive the
    // NetworkStatus built on it. The tests declare it first, and it is therefore destroyed last.
    NetworkStatus::PlatformFollower follower()
    {
        return [this](std::function<void(bool)> reportChange) {
            ++timesAsked;
            report = std::move(reportChange);
            return onlineAtStart;
        };
    }
};

} // namespace

// Qt Test runs init() and cleanup() around every data row, not just around every function, so rows
// share no server, session or cached reply. A test's rows come from the function of the same name
// ending in _data.
class TestSyncService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void prefetchesWhatEachRoleReads_data();
    void prefetchesWhatEachRoleReads();
    void pagedListIsPrefetchedPageByPage();
    void pagedPrefetchIsBounded_data();
    void pagedPrefetchIsBounded();
    void syncDownGoesStepByStep_data();
    void syncDownGoesStepByStep();
    void syncDownFillsTheSchoolContext();
    void syncDownReadsThePeriod_data();
    void syncDownReadsThePeriod();
    void syncAnsweredOnlyFromTheCacheIsNoSync();
    void failedOverviewEndsThePass_data();
    void failedOverviewEndsThePass();
    void laterFailuresAreIgnored_data();
    void laterFailuresAreIgnored();
    void nothingSyncsWhilePasswordMustChange();
    void probeCountsAnyAnswer();
    void watcherReplaysWhenTheServerReturns();
    void replayedWritesRefreshTheOverview_data();
    void replayedWritesRefreshTheOverview();
    void networkGoneSetsTheOfflineFlagAtOnce();
    void networkBackRunsACheck();
    void periodicSyncDown_data();
    void periodicSyncDown();

private:
    // Scripts a successful sign-in for the role and performs it. A failed check inside returns
    // from this helper alone, and the calling test goes on.
    void signIn(const QString &role, bool passwordUpdateRequired = false);
    // Routes every path a sync down asks for, with answers that take different times,
    // and logs each arrival in m_arrivals.
    void scriptEveryPath();
    // Closes the server and queues a write, which then waits for its return.
    WriteResult queueWhileTheServerIsAway();

    // One folder serves the whole run; cleanup() deletes the files in it, so the next row starts
    // with new databases.
    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    // Built on the server's address, so it is made after the server and released before it.
    std::unique_ptr<CoreStores> m_stores;
    // Filled just by the handlers of scriptEveryPath(), so it holds neither the sign-in nor
    // requests to routes scripted elsewhere.
    QList<Arrival> m_arrivals;
    // Requests that have arrived and whose answer is not yet due: raised on arrival, lowered by a
    // timer as long as the answer's delay.
    int m_unanswered = 0;
};

// The order matters: the server must listen before its address is known, and the stores take that
// address when they are built.
void TestSyncService::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    QVERIFY(m_folder.isValid());
    // The built-in service would check every 100 ms, but just once a test starts its watcher. Its
    // full sync is ten minutes away, so any sync down in such a test comes from a reconnect and
    // not from the timer.
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder.path(),
                                            SyncIntervals { 100, 600000 });
    // The cache is loaded before the test proper begins, in the same order as at program start.
    QuilloryTest::waitFor(m_stores->cache.hydrate());
}

// The stores are released before the server and before the files are removed, because they hold
// the databases in the folder open and may still have requests out.
void TestSyncService::cleanup()
{
    m_arrivals.clear();
    m_unanswered = 0;
    m_stores.reset();
    m_server.reset();
    // The folder itself stays for the next row. Leftover files would carry a session, queued
    // writes or cached replies into it.
    for (const QString &file : QDir(m_folder.path()).entryList(QDir::Files))
        QFile::remove(m_folder.filePath(file));
}

// The role goes into the scripted reply, which decides what a sync asks for, and also into the
// address used to sign in.
void TestSyncService::signIn(const QString &role, bool passwordUpdateRequired)
{
    m_server->route("POST", "/staff/login",
                    ScriptedResponse { 200, QuilloryTest::signInReply(role, {}, passwordUpdateRequired) });
    const auto result
        = QuilloryTest::waitFor(m_stores->auth.login(role + u"@school.example"_s, u"secret-pass"_s));
    QVERIFY2(result.ok(), "the scripted sign-in must succeed");
    QVERIFY(m_stores->auth.isAuthenticated());
}

void TestSyncService::scriptEveryPath()
{
    // Answers that take different times: a batch's quick ones settle while its slow ones are still out.
    static const int delaysMs[] = { 20, 70, 40, 55 };
    // The delays repeat every four paths: the fifth path gets 20 ms again, the sixth 70 ms.
    for (qsizetype i = 0; i < everyPath.size(); ++i) {
        const QByteArray path = everyPath.at(i);
        // The overview must be an object, because a refused one would end the pass. An empty list
        // suits the rest: it gives no school, no session and no classes, so those context steps
        // succeed without changing the store.
        ScriptedResponse response { 200,
                                    path == "/schools/dashboard/overview" ? R"({"data":{"summary":{}}})"
                                                                          : "[]" };
        response.delayMs = delaysMs[i % std::size(delaysMs)];
        m_server->route("GET", path, [this, response](const RecordedRequest &request) {
            // The increment comes after the value is read, so the arrival records how many others
            // were waiting. With three requests still out, the fourth is stored with 3 and the
            // counter becomes 4.
            m_arrivals.append({ QString::fromLatin1(request.path.mid(7)), m_unanswered++ });
            // Set before the server's own timer for the answer, so it counts down no later than the answer
            // goes.
            QTimer::singleShot(response.delayMs, this, [this] { --m_unanswered; });
            return response;
        });
    }
}

// The route is scripted now and answers once the server listens again. The stores keep the address
// they were built with, so a caller must read the port before calling this and listen on the same
// one afterwards.
WriteResult TestSyncService::queueWhileTheServerIsAway()
{
    m_server->route("POST", "/section/create", ScriptedResponse { 201, R"({"data":{"_id":"sec-1"}})" });
    m_server->close();
    // With nobody listening, the write cannot be delivered and comes back as pending. The failed
    // attempt also sets the offline flag, which the watcher tests build on.
    return QuilloryTest::waitFor(m_stores->queue.run(m_stores->api,
                                                     { u"general"_s,
                                                       u"CREATE"_s,
                                                       "POST",
                                                       u"/section/create"_s,
                                                       QJsonObject { { u"name"_s, u"Nursery"_s } },
                                                       {},
                                                       {} }));
}

// Each row lists what the role reads beyond the eleven lists common to all roles and the calendar.
// A teacher thus comes to 14 lists, a finance officer to 16 and a director to 21.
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
    // The staff list stands here twice because a director's plan asks for it twice, and the
    // comparison counts duplicates.
    QTest::newRow("director") << u"director"_s << QStringList { u"/staff"_s,
                                                                u"/staff"_s,
                                                                u"/teacherClass/history"_s,
                                                                u"/result/results"_s,
                                                                u"/schoolfees"_s,
                                                                u"/payment/get-all-school-fees-transaction"_s,
                                                                u"/expenses"_s,
                                                                u"/inventory"_s,
                                                                u"/application"_s };
}

void TestSyncService::prefetchesWhatEachRoleReads()
{
    QFETCH(QString, role);
    QFETCH(QStringList, extras);
    signIn(role);
    scriptEveryPath();

    QVERIFY(QuilloryTest::waitFor(m_stores->sync.syncDown()));

    // The class list here is the prefetch's own; the context's earlier request for it has been
    // filtered out.
    QStringList expected { u"/session"_s,           u"/term"_s,
                           u"/section"_s,           u"/class"_s,
                           u"/subject"_s,           u"/student"_s,
                           u"/subject-class/get"_s, u"/notification"_s,
                           u"/complain/school"_s,   u"/school-settings"_s,
                           u"/exam-settings"_s };
    expected += extras;
    expected.append(u"/calendar"_s);
    // Requests of one batch may arrive in any order, so both sides are sorted. What is compared is
    // which lists were sent and how often.
    QStringList sent = prefetchPathsSent(*m_server);
    std::sort(sent.begin(), sent.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(sent, expected);
    // Equality checks both directions: the batch size is never exceeded, and it is reached, so the
    // requests really do go out together.
    QCOMPARE(m_server->maxConcurrentRequests(), SyncService::prefetchBatchSize);
    // A teacher is not among the roles with an overview, so that request must not be made at all.
    QCOMPARE(m_server->requestsTo("/schools/dashboard/overview").size(), role == u"teacher"_s ? 0 : 1);
    // A cached reply is found under its path, a colon and the parameters as compact JSON. The key
    // is spelled out here so that a change in its form shows.
    QVERIFY(m_stores->cache.get(u"/student:{\"limit\":500}"_s));
}

// No sign-in is needed, since prefetchAll() does not check the session as syncDown() does. Lists
// without a scripted route fail, and the prefetch goes on past them.
void TestSyncService::pagedListIsPrefetchedPageByPage()
{
    // 1200 students at 500 a page make three pages, the last one partly filled.
    m_server->route("GET", "/student", pagedStudents(1200, 1200));

    QuilloryTest::waitFor(m_stores->sync.prefetchAll(u"librarian"_s));

    QStringList targets;
    for (const RecordedRequest &request : m_server->requestsTo("/student"))
        targets.append(QString::fromLatin1(request.target));
    // Compared unsorted: the pages of one list are fetched one after another, so their order is
    // certain. The first must carry no page number.
    QCOMPARE(targets,
             (QStringList { u"/api/v1/student?limit=500"_s, u"/api/v1/student?limit=500&page=2"_s,
                            u"/api/v1/student?limit=500&page=3"_s }));
    // Without the server, the cache answers each page the directory asks for with that page.
    m_server->close();
    // The index of each page's first student, checked with the page's size below. Together they
    // tell the pages apart, where the size alone would not separate the first two.
    const int firstOfPage[] = { 0, 500, 1000 };
    const int sizeOfPage[] = { 500, 500, 200 };
    for (int page = 1; page <= 3; ++page) {
        // The parameters are those of the directory screen. If the prefetch had stored a page
        // under other parameters, the cache could not give an exact copy.
        const ApiResult result
            = QuilloryTest::waitFor(m_stores->api.get(u"/student"_s, { directoryPage(page) }));
        QVERIFY(result.ok());
        QVERIFY(result.value().fromOfflineCache);
        QVERIFY2(!result.value().offlineApproximate, "an exact copy of this very page");
        const QJsonArray students = result.value().data[u"students"_s].toArray();
        QCOMPARE(students.size(), sizeOfPage[page - 1]);
        QCOMPARE(students.first()[u"_id"_s].toString(), u"s%1"_s.arg(firstOfPage[page - 1]));
    }
}

// Each row gives the real number of students, the total the server claims, the page it refuses (0
// for none) and how many requests may go out.
void TestSyncService::pagedPrefetchIsBounded_data()
{
    QTest::addColumn<int>("students");
    QTest::addColumn<qint64>("claimedTotal");
    QTest::addColumn<int>("failingPage");
    QTest::addColumn<int>("pagesAsked");
    // Pages past the last student come back empty but successful, so they do not end the reading;
    // the page bound does.
    QTest::newRow("a total beyond any school") << 1200 << qint64(1e15) << 0 << PrefetchPlan::maximumPages;
    // One student more than the bound can hold would need one page more. The conversion comes
    // before the multiplication, so the product is worked out in 64 bits.
    QTest::newRow("a total just past the bound")
        << 1200 << qint64(PrefetchPlan::maximumPages) * 500 + 1 << 0 << PrefetchPlan::maximumPages;
    // A nonsensical total must still leave the one page that had to be read to learn it.
    QTest::newRow("a negative total") << 500 << qint64(-3) << 0 << 1;
    // The boundary case: 500 students fill the first page exactly, and no empty second page is
    // asked for.
    QTest::newRow("a total of exactly one page") << 500 << qint64(500) << 0 << 1;
    QTest::newRow("a total smaller than the page") << 1200 << qint64(20) << 0 << 1;
    // A total of 2000 promises four pages. The refused second request was sent and is counted;
    // pages 3 and 4 are not tried.
    QTest::newRow("a refused page ends the reading") << 2000 << qint64(2000) << 2 << 2;
}

// Counting requests is enough here; what the pages hold is checked by the test before.
void TestSyncService::pagedPrefetchIsBounded()
{
    QFETCH(int, students);
    QFETCH(qint64, claimedTotal);
    QFETCH(int, failingPage);
    QFETCH(int, pagesAsked);
    m_server->route("GET", "/student", pagedStudents(students, claimedTotal, failingPage));

    QuilloryTest::waitFor(m_stores->sync.prefetchAll(u"librarian"_s));

    QCOMPARE(m_server->requestsTo("/student").size(), pagesAsked);
    // The lists after the paged one were still asked for.
    QCOMPARE(m_server->requestsTo("/calendar").size(), 1);
}

// The single calls are listed in the order they must arrive. The director makes all four, the exam
// officer leaves out the school, and the other two leave out the overview as well.
void TestSyncService::syncDownGoesStepByStep_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("singleCalls");
    QTest::addColumn<int>("lists");
    const QString overview = u"/schools/dashboard/overview"_s;
    const QString school = u"/schools/director/school"_s;
    const QString period = u"/staff/last-term-session"_s;
    const QString classes = u"/class"_s;
    // The list counts follow from the roles' plans. A librarian's 12 are the common eleven and the
    // calendar, which makes three full batches; a director's 21 leave one list in a sixth batch.
    QTest::newRow("director") << u"director"_s << QStringList { overview, school, period, classes } << 21;
    QTest::newRow("exam officer") << u"exam-officer"_s << QStringList { overview, period, classes } << 14;
    QTest::newRow("teacher") << u"teacher"_s << QStringList { period, classes } << 14;
    QTest::newRow("librarian") << u"librarian"_s << QStringList { period, classes } << 12;
}

// Relies on the unequal answer times: if a new request were sent as soon as one slot fell free, it
// would arrive while slower ones were still waiting, and the count would show it.
void TestSyncService::syncDownGoesStepByStep()
{
    QFETCH(QString, role);
    QFETCH(QStringList, singleCalls);
    QFETCH(int, lists);
    signIn(role);
    scriptEveryPath();

    QVERIFY(QuilloryTest::waitFor(m_stores->sync.syncDown()));

    // The log starts with the sync itself, since the sign-in has no logging handler. This check
    // also keeps the indexes below within range.
    QCOMPARE(m_arrivals.size(), singleCalls.size() + lists);
    for (qsizetype i = 0; i < singleCalls.size(); ++i) {
        QCOMPARE(m_arrivals.at(i).path, singleCalls.at(i));
        QVERIFY2(m_arrivals.at(i).unanswered == 0, "each context call waits for the one before");
    }
    int mostAtOnce = 0;
    // Arrivals may swap places within a batch but not across batches, so positions 0, 4, 8 and so
    // on after the context calls are each the first of a batch. The first list must likewise find
    // the class call answered.
    for (qsizetype i = 0; i < lists; ++i) {
        const Arrival &arrival = m_arrivals.at(singleCalls.size() + i);
        if (i % 4 == 0)
            QVERIFY2(arrival.unanswered == 0,
                     qPrintable(u"%1 started before the batch before it had settled"_s.arg(arrival.path)));
        // One is added for the request itself: a batch's last arrival finds three waiting, which
        // makes four at once.
        mostAtOnce = std::max(mostAtOnce, arrival.unanswered + 1);
    }
    QCOMPARE(mostAtOnce, 4);
    // The server's own count confirms the figure independently of the timers in this test.
    QCOMPARE(m_server->maxConcurrentRequests(), 4);
}

// Follows the values of all four context calls into the store. The prefetched lists have no routes
// and fail, which does not keep the pass from succeeding.
void TestSyncService::syncDownFillsTheSchoolContext()
{
    signIn(u"director"_s);
    // Sent without a `data` envelope: the `summary` key marks the body itself as the overview, and
    // it is stored whole. The other replies use the envelope.
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 200, R"({"summary":{"totalStudents":311},"analytics":{}})" });
    m_server->route("GET", "/schools/director/school",
                    ScriptedResponse { 200, R"({"data":{"_id":"sch-1","schoolName":"Greenfield"}})" });
    m_server->route("GET", "/staff/last-term-session",
                    ScriptedResponse { 200, R"({"data":{"session":"2025/2026","term":"First Term"}})" });
    // Mixes a group holding two classes with a class standing by itself. Flattening gives c1, c2
    // and c3, hence the three classes expected below.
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

// The store starts from "2024/2025" and "Third Term" in every row, so a row expecting those values
// says that the reply must change nothing.
void TestSyncService::syncDownReadsThePeriod_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("session");
    QTest::addColumn<std::optional<QString>>("term");
    QTest::newRow("session and term") << QByteArray(R"({"data":{"session":"2025/2026","term":"First Term"}})")
                                      << u"2025/2026"_s << std::optional(u"First Term"_s);
    // A session just activated has no current term: the previous session's term must not stay.
    QTest::newRow("term null") << QByteArray(R"({"data":{"session":"2025/2026","term":null,"termId":null}})")
                               << u"2025/2026"_s << std::optional<QString>();
    // An absent term and a null one both read as an empty string, so both clear the stored term.
    QTest::newRow("term absent") << QByteArray(R"({"data":{"session":"2025/2026"}})") << u"2025/2026"_s
                                 << std::optional<QString>();
    // The session decides: without it the term in the reply is not used either, so a new term
    // never joins an old session.
    QTest::newRow("no session changes nothing") << QByteArray(R"({"data":{"term":"First Term"}})")
                                                << u"2024/2025"_s << std::optional(u"Third Term"_s);
    QTest::newRow("a 20 MB session name changes nothing") << QByteArray(
        R"({"data":{"session":")" + QByteArray(20 * 1024 * 1024, 'x') + R"(","term":"First Term"}})")
                                                          << u"2024/2025"_s << std::optional(u"Third Term"_s);
    // The session in this reply is fine by itself, but the pair is taken together or not at all.
    QTest::newRow("a term name too long to show changes nothing")
        << QByteArray(R"({"data":{"session":"2025/2026","term":")" + QByteArray(2000, 'x') + R"("}})")
        << u"2024/2025"_s << std::optional(u"Third Term"_s);
}

// Signs in as a teacher, whose pass has no overview or school call, so the period is the first
// thing asked.
void TestSyncService::syncDownReadsThePeriod()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, session);
    QFETCH(std::optional<QString>, term);
    signIn(u"teacher"_s);
    // Set before the sync so that a kept, a replaced and a cleared value can be told apart.
    m_stores->school.setAcademicPeriod(u"2024/2025"_s, u"Third Term"_s);
    m_server->route("GET", "/staff/last-term-session", ScriptedResponse { 200, reply });

    // The pass succeeds in every row: a period that cannot be used does not end it, and any answer
    // from the server, even a refusal, counts as reaching it.
    QVERIFY(QuilloryTest::waitFor(m_stores->sync.syncDown()));

    QCOMPARE(m_stores->school.currentSession(), std::optional(session));
    QCOMPARE(m_stores->school.currentTerm(), term);
}

// The first pass, with the server there, fills the cache; the second has nothing else to read
// from. The overview has to be cached too, or the second pass would end at its first step.
void TestSyncService::syncAnsweredOnlyFromTheCacheIsNoSync()
{
    signIn(u"director"_s);
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 200, R"({"data":{"summary":{}}})" });
    m_server->route("GET", "/staff/last-term-session",
                    ScriptedResponse { 200, R"({"data":{"session":"2025/2026","term":"First Term"}})" });
    QVERIFY(QuilloryTest::waitFor(m_stores->sync.syncDown()));
    // A recognisable time: if the second pass counted as a sync, it would be overwritten.
    m_stores->school.setLastSyncTime(u"07:00"_s);
    // Cleared so that the term found at the end can only have come from the second pass.
    m_stores->school.setAcademicPeriod(std::nullopt, std::nullopt);

    m_server->close();
    const bool synced = QuilloryTest::waitFor(m_stores->sync.syncDown());

    QVERIFY(!synced);
    QCOMPARE(m_stores->school.lastSyncTime().value_or(QString()), u"07:00"_s);
    // No watcher runs in this test, so the flag comes from the failed calls themselves.
    QVERIFY(m_stores->school.isOfflineMode());
    // The context still came back from the cache.
    QCOMPARE(m_stores->school.currentTerm().value_or(QString()), u"First Term"_s);
}

// The two ways to have no overview: the server answers with an error, or nobody answers and the
// cache holds no copy.
void TestSyncService::failedOverviewEndsThePass_data()
{
    QTest::addColumn<bool>("serverThere");
    QTest::newRow("refused") << true;
    QTest::newRow("no network, nothing cached") << false;
}

// Gives the store one set of values and the server and cache another. Any step that ran after the
// failed overview would leave its mark in the store.
void TestSyncService::failedOverviewEndsThePass()
{
    QFETCH(bool, serverThere);
    signIn(u"director"_s);
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 500, R"({"message":"Overview unavailable"})" });
    m_server->route("GET", "/schools/director/school",
                    ScriptedResponse { 200, R"({"data":{"_id":"sch-1","schoolName":"After"}})" });
    m_server->route("GET", "/staff/last-term-session",
                    ScriptedResponse { 200, R"({"data":{"session":"2026/2027","term":"First Term"}})" });
    m_server->route("GET", "/class", ScriptedResponse { 200, R"({"data":[{"_id":"c2"},{"_id":"c3"}]})" });
    // Cached answers for everything but the overview: without a network, a step that
    // ran would still change the context.
    for (const QString &path : { u"/schools/director/school"_s, u"/staff/last-term-session"_s })
        QVERIFY(QuilloryTest::waitFor(m_stores->api.get(path)).ok());
    // The limit of 200 is the one the context's class call uses. With another limit, the cached
    // copy would not be the one that call looks for.
    QVERIFY(QuilloryTest::waitFor(
                m_stores->api.get(u"/class"_s, RequestOptions { QueryParams { { u"limit"_s, 200 } } }))
                .ok());
    // Each value differs from the scripted one: "Before" against "After", Third Term against First
    // Term, one class against two.
    const QJsonObject overview { { u"summary"_s, QJsonObject { { u"totalStudents"_s, 5 } } } };
    m_stores->school.setDashboardOverview(overview);
    m_stores->school.setSchool(QJsonObject { { u"schoolName"_s, u"Before"_s } });
    m_stores->school.setAcademicPeriod(u"2025/2026"_s, u"Third Term"_s);
    m_stores->school.setClasses(QJsonArray { QJsonObject { { u"_id"_s, u"c1"_s } } });
    m_stores->school.setLastSyncTime(u"07:00"_s);
    if (!serverThere)
        m_server->close();
    // Taken after the cache was filled, so that the sign-in and those reads are left out of the
    // count.
    const qsizetype before = m_server->requests().size();

    QVERIFY(!QuilloryTest::waitFor(m_stores->sync.syncDown()));

    const QList<RecordedRequest> sent = m_server->requests().mid(before);
    // When refused, the overview is the one request sent; with the server closed, nothing can
    // arrive at it.
    QCOMPARE(sent.size(), serverThere ? 1 : 0);
    if (serverThere)
        QCOMPARE(sent.first().path, QByteArray("/api/v1/schools/dashboard/overview"));
    QCOMPARE(m_stores->school.lastSyncTime().value_or(QString()), u"07:00"_s);
    QCOMPARE(m_stores->school.dashboardOverview(), overview);
    QCOMPARE(m_stores->school.school()->value(u"schoolName"_s).toString(), u"Before"_s);
    QCOMPARE(m_stores->school.currentTerm().value_or(QString()), u"Third Term"_s);
    QCOMPARE(m_stores->school.classes().size(), 1);
}

// One row for each context step after the overview, and one for a prefetched list.
void TestSyncService::laterFailuresAreIgnored_data()
{
    QTest::addColumn<QByteArray>("failing");
    QTest::newRow("school") << QByteArray("/schools/director/school");
    QTest::newRow("academic period") << QByteArray("/staff/last-term-session");
    QTest::newRow("classes") << QByteArray("/class");
    QTest::newRow("a prefetched list") << QByteArray("/student");
}

// The counterpart of the test before: past the overview, a failed step leaves its part of the
// context alone and the pass goes on.
void TestSyncService::laterFailuresAreIgnored()
{
    QFETCH(QByteArray, failing);
    signIn(u"director"_s);
    scriptEveryPath();
    // Scripted after the common routes, so that it replaces the one for this path.
    m_server->route("GET", failing, ScriptedResponse { 500, R"({"message":"Temporarily unavailable"})" });
    m_stores->school.setLastSyncTime(u"07:00"_s);

    QVERIFY2(QuilloryTest::waitFor(m_stores->sync.syncDown()), "a failure after the overview is ignored");

    // A missing time falls back to the old one and fails the check too, so the test demands a new
    // time and not merely a different state.
    QVERIFY(m_stores->school.lastSyncTime().value_or(u"07:00"_s) != u"07:00"_s);
    // Everything after the failure was still asked for, up to the last list.
    QCOMPARE(m_server->requestsTo(failing).size(), failing == "/class" ? 2 : 1);
    // The calendar stands in for the end of the plan: it is still asked for exactly once.
    QCOMPARE(m_server->requestsTo("/calendar").size(), 1);
    QCOMPARE(m_server->requests().size(), 1 + 4 + 21); // the sign-in, the context, a head's lists
}

// The user counts as signed in here, so it is the pending password change alone that holds the
// sync back, before its first request.
void TestSyncService::nothingSyncsWhilePasswordMustChange()
{
    signIn(u"teacher"_s, true);
    const qsizetype before = m_server->requests().size();

    QVERIFY(!QuilloryTest::waitFor(m_stores->sync.syncDown()));

    QCOMPARE(m_server->requests().size(), before);
}

// Goes through the three outcomes in turn: a path with no route, a server error, and no answer at
// all. Only the last means that the server is away.
void TestSyncService::probeCountsAnyAnswer()
{
    QVERIFY2(QuilloryTest::waitFor(m_stores->sync.probeServer()), "a 404 still proves the server there");
    m_server->route("GET", "/test", ScriptedResponse { 500, "{}" });
    QVERIFY(QuilloryTest::waitFor(m_stores->sync.probeServer()));
    QVERIFY(!m_server->requestsTo("/test").first().headers.contains("authorization"));
    m_server->close();
    QVERIFY(!QuilloryTest::waitFor(m_stores->sync.probeServer()));
}

// The whole way back from an outage: checks that find nobody, then one that finds the server,
// clears the offline flag, replays the queue and syncs down.
void TestSyncService::watcherReplaysWhenTheServerReturns()
{
    signIn(u"director"_s);
    // Without this route the overview would be refused, the pass would end there, and no sync time
    // would ever be set.
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 200, R"({"data":{"summary":{}}})" });
    // Read before the server closes; the stores go on looking for it at this port.
    const quint16 port = m_server->port();
    const WriteResult queued = queueWhileTheServerIsAway();
    QVERIFY(queued.ok() && queued.value().pending);
    QVERIFY(m_stores->school.isOfflineMode());

    m_stores->sync.startWatcher();
    // At one check every 100 ms, this leaves room for the check at the start and about two more.
    QTest::qWait(250); // a few checks find nobody there
    QCOMPARE(m_stores->queue.getPendingCount(), 1);
    QVERIFY(m_server->listen(port));

    // Waits with a time limit, because the next check decides when the replay starts.
    QTRY_COMPARE(m_stores->queue.getPendingCount(), 0);
    QVERIFY(!m_stores->school.isOfflineMode());
    const auto sent = m_server->requestsTo("/section/create");
    // A check does not start while another is still running, so the queued write is not replayed
    // twice.
    QCOMPARE(sent.size(), 1);
    // The key sent is the id the caller was given when the write was queued, which lets the server
    // recognise a repeated attempt.
    QCOMPARE(QString::fromLatin1(sent.first().headers.value("idempotency-key")), queued.value().localId);
    // The queue is empty before the sync down that follows it has finished, so the time needs a
    // wait of its own.
    QTRY_VERIFY(m_stores->school.lastSyncTime().has_value());
    m_stores->sync.stopWatcher();
}

// The number of overview requests expected after one replayed write; a teacher's role has no
// overview.
void TestSyncService::replayedWritesRefreshTheOverview_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("overviewReads");
    QTest::newRow("director") << u"director"_s << 1;
    QTest::newRow("teacher: no overview to follow") << u"teacher"_s << 0;
}

// Calls syncUp() directly, without a watcher or a sync down, so any overview request must come
// from the replay itself.
void TestSyncService::replayedWritesRefreshTheOverview()
{
    QFETCH(QString, role);
    QFETCH(int, overviewReads);
    signIn(role);
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 200, R"({"data":{"summary":{"totalStudents":41}}})" });
    const quint16 port = m_server->port();
    QVERIFY(queueWhileTheServerIsAway().value().pending);
    QVERIFY(m_server->listen(port));

    // The overview is read before syncUp() finishes, so the request count and the stored figures
    // can be checked at once.
    QCOMPARE(QuilloryTest::waitFor(m_stores->sync.syncUp()).success, 1);
    QCOMPARE(m_server->requestsTo("/schools/dashboard/overview").size(), overviewReads);
    if (overviewReads > 0)
        QCOMPARE(
            m_stores->school.dashboardOverview().value(u"summary"_s).toObject().value(u"totalStudents"_s),
            41);
    // A pass that sent nothing changed nothing the dashboard shows.
    QCOMPARE(QuilloryTest::waitFor(m_stores->sync.syncUp()).success, 0);
    // The queue was empty the second time, so no write succeeded and the number of overview
    // requests stays where it was.
    QCOMPARE(m_server->requestsTo("/schools/dashboard/overview").size(), overviewReads);
}

// Uses a watcher of its own with both intervals at ten minutes, so the change of the flag can come
// from nothing but the platform's report.
void TestSyncService::networkGoneSetsTheOfflineFlagAtOnce()
{
    signIn(u"teacher"_s);
    FakePlatformNetwork platform;
    NetworkStatus network(platform.follower());
    SyncService watcher(m_stores->api, m_stores->auth, m_stores->school, m_stores->queue, network,
                        SyncIntervals { 600000, 600000 });
    watcher.startWatcher();
    QCOMPARE(platform.timesAsked, 1);
    // Starting the watcher runs one check at once, and its probe is the single request expected in
    // this test.
    QTRY_COMPARE(m_server->requestsTo("/test").size(), 1);
    // The wait above ends when the request arrives, which is before its answer. Without this pause
    // the report could come in the middle of the check.
    QTest::qWait(50); // the probe's answer reaches the check
    QVERIFY(!m_stores->school.isOfflineMode());

    // Runs straight through to the store, which is why the next line can test the flag without
    // waiting.
    platform.report(false);

    QVERIFY2(m_stores->school.isOfflineMode(), "the flag is set without waiting for a check");
    QTest::qWait(50);
    // A lost network sets the flag and nothing more; a probe would be pointless then.
    QCOMPARE(m_server->requestsTo("/test").size(), 1);
}

// The server is back before the watcher starts, but the platform still reports no network. This
// shows that the report, and not the server's return, sets the recovery going.
void TestSyncService::networkBackRunsACheck()
{
    signIn(u"director"_s);
    scriptEveryPath();
    const quint16 port = m_server->port();
    const WriteResult queued = queueWhileTheServerIsAway();
    QVERIFY(queued.ok() && queued.value().pending);
    QVERIFY(m_server->listen(port));
    FakePlatformNetwork platform;
    // The first check then skips the probe. The flag is already set by the failed write, so that
    // check has nothing to do.
    platform.onlineAtStart = false;
    NetworkStatus network(platform.follower());
    // Checks are far apart: only the platform's report can start one in this test.
    SyncService watcher(m_stores->api, m_stores->auth, m_stores->school, m_stores->queue, network,
                        SyncIntervals { 600000, 600000 });
    watcher.startWatcher();
    QTest::qWait(100);
    // The one request is the sign-in; the write was tried while the server was closed and never
    // reached it.
    QVERIFY2(m_server->requests().size() == 1, "without a network the check sends no probe");
    QVERIFY(m_stores->school.isOfflineMode());

    platform.report(true);

    // The sync time is set at the very end of the sync down, so the flag and the queue have
    // settled by then.
    QTRY_VERIFY(m_stores->school.lastSyncTime().has_value());
    QVERIFY(!m_stores->school.isOfflineMode());
    QCOMPARE(m_stores->queue.getPendingCount(), 0);
    QStringList order;
    // Skips the sign-in and takes the next three requests, which go out one at a time and so have
    // a fixed order.
    for (const RecordedRequest &request : m_server->requests().mid(1, 3))
        order.append(QString::fromLatin1(request.path.mid(7)));
    // The probe must come first, and the queued write before the overview, so that the figures
    // read already include it.
    QCOMPARE(order, (QStringList { u"/test"_s, u"/section/create"_s, u"/schools/dashboard/overview"_s }));
}

// A full sync needs both a session and a cleared offline flag; the last two rows each take one of
// them away.
void TestSyncService::periodicSyncDown_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("syncs");
    QTest::newRow("online and signed in") << true << false << true;
    QTest::newRow("offline") << true << true << false;
    QTest::newRow("signed out") << false << false << false;
}

// The checks are ten minutes apart and the full sync 150 ms, so repeated passes can come from the
// full-sync timer alone.
void TestSyncService::periodicSyncDown()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, offline);
    QFETCH(bool, syncs);
    if (signedIn)
        signIn(u"teacher"_s);
    scriptEveryPath();
    FakePlatformNetwork platform;
    // Offline here means the computer says so, so that no check finds the server and reconnects.
    platform.onlineAtStart = !offline;
    NetworkStatus network(platform.follower());
    SyncService watcher(m_stores->api, m_stores->auth, m_stores->school, m_stores->queue, network,
                        SyncIntervals { 600000, 150 });
    // Set by hand before the start, so the row's state holds from the first interval on.
    m_stores->school.setOfflineMode(offline);

    watcher.startWatcher();

    // Every pass asks for the period exactly once, whatever the role, so these requests count the
    // passes begun.
    const auto passes = [this] { return m_server->requestsTo("/staff/last-term-session").size(); };
    if (syncs) {
        // Two passes show that the timer repeats; the check at the start adds none, since the
        // client was not offline and the queue is empty.
        QTRY_VERIFY2(passes() >= 2, "a sync down every interval");
    } else {
        // Long enough for three intervals of 150 ms to come due without a request.
        QTest::qWait(500);
        QCOMPARE(passes(), 0);
    }
}

// Gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestSyncService)
#include "tst_syncservice.moc"
