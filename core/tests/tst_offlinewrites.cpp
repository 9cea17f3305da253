// Offline writes end to end: the real client stores against the real reference
// server, which stops, comes back and loses a reply on the way.
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

WriteDescriptor createSection(const QString &name)
{
    return { u"general"_s, u"CREATE"_s, "POST", u"/section/create"_s, QJsonObject { { u"name"_s, name } },
             {},           {} };
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and the tests here share one
// server, one proxy and one client folder. Each test builds on what the one before left behind:
// the sign-in, the stopped server, the two queued writes. Moving a test or running it on its own
// breaks that chain.
class TestOfflineWrites final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void signInAndSyncDownFillTheCache();
    void writesWaitForTheServerAcrossARestart();
    void watcherReplaysWhenTheServerReturns();
    void lostReplyIsNotAppliedTwice();

private:
    std::unique_ptr<CoreStores> startClient();
    int sectionsNamed(const QString &name);

    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_clientFolder;
    // Declared after the folder, so even without cleanupTestCase the stores are destroyed before
    // the files beneath them are removed.
    std::unique_ptr<CoreStores> m_client;
};

void TestOfflineWrites::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = startClient();
}

void TestOfflineWrites::cleanupTestCase()
{
    m_client.reset();
    m_server.terminate();
}

// Each call opens the stores over the same m_clientFolder, so a second call finds what the first
// client saved there. That is what makes it count as a restart of the program.
std::unique_ptr<CoreStores> TestOfflineWrites::startClient()
{
    auto client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_clientFolder.path(),
                                               SyncIntervals { 200, 600000 });
    QuilloryTest::waitFor(client->cache.hydrate());
    QuilloryTest::waitFor(client->auth.initAuth());
    return client;
}

// Asks the server through the API and counts exact name matches. The result is -1 when the request
// fails or the answer came from the offline cache, so a comparison with 1 cannot pass on a stale
// copy.
int TestOfflineWrites::sectionsNamed(const QString &name)
{
    auto reading = m_client->api.get(u"/section"_s, { { { u"limit"_s, 100 } } });
    const ApiResult result = QuilloryTest::waitFor(std::move(reading));
    if (!result || result.value().fromOfflineCache)
        return -1;
    int count = 0;
    for (const QJsonValue &section : result.value().data.toObject().value(u"sections"_s).toArray())
        count += section.toObject().value(u"name"_s).toString() == name;
    return count;
}

void TestOfflineWrites::signInAndSyncDownFillTheCache()
{
    const auto signedIn = QuilloryTest::waitFor(
        m_client->auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword()));
    // The message may be evaluated even when the check passes, so error() is read only for a
    // failed result.
    QVERIFY2(signedIn.ok(), qPrintable(signedIn.ok() ? QString() : signedIn.error().message));

    QVERIFY(QuilloryTest::waitFor(m_client->sync.syncDown()));

    // The key is the path, a colon and the parameters as compact JSON, so it must match what the
    // sync requested character for character.
    const std::optional<CacheEntry> students = m_client->cache.get(u"/student:{\"limit\":500}"_s);
    QVERIFY(students);
    QVERIFY(!students->data.toObject().value(u"students"_s).toArray().isEmpty());
    QVERIFY(m_client->cache.get(u"/session:{\"limit\":100}"_s));
    QVERIFY(m_client->school.currentSession());
    QVERIFY(m_client->school.lastSyncTime());
}

void TestOfflineWrites::writesWaitForTheServerAcrossARestart()
{
    QCOMPARE(m_server.terminate(), 0);
    // With port 0 the proxy has no server to reach, while the address the client knows stays the
    // same.
    m_proxy.setUpstreamPort(0);

    const WriteResult accepted
        = QuilloryTest::waitFor(m_client->queue.run(m_client->api, createSection(u"Evening Classes"_s)));
    // A blank name is queued like a good one, because no server is there to judge it. Its refusal
    // comes at replay, in the next test.
    const WriteResult refused
        = QuilloryTest::waitFor(m_client->queue.run(m_client->api, createSection(u"  "_s)));
    QVERIFY(accepted.ok() && accepted.value().pending);
    QVERIFY(refused.ok() && refused.value().pending);
    QVERIFY(m_client->school.isOfflineMode());

    // The program is closed and started again while the server is still away.
    m_client.reset();
    // Assignment alone would build the new stores while the old ones were still alive on the same
    // folder, hence the reset first.
    m_client = startClient();
    QVERIFY(m_client->auth.isAuthenticated());
    QCOMPARE(m_client->queue.getPendingCount(u"general"_s), 2);
    QCOMPARE(m_client->queue.mutations().first().localId, accepted.value().localId);
}

void TestOfflineWrites::watcherReplaysWhenTheServerReturns()
{
    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client->sync.startWatcher();

    // A refused write leaves the pending count too, as Failed, so zero pending does not mean an
    // empty queue: of the two writes one is applied and one remains.
    QTRY_COMPARE_WITH_TIMEOUT(m_client->queue.getPendingCount(), 0, 15000);
    m_client->sync.stopWatcher();

    QCOMPARE(m_client->queue.mutations().size(), 1);
    const QueuedMutation &rejected = m_client->queue.mutations().first();
    QCOMPARE(rejected.status, MutationStatus::Failed);
    QVERIFY(rejected.errorMessage && !rejected.errorMessage->startsWith(u"Rejected by server"_s));
    QVERIFY(!m_client->school.isOfflineMode());
    QCOMPARE(sectionsNamed(u"Evening Classes"_s), 1);
}

void TestOfflineWrites::lostReplyIsNotAppliedTwice()
{
    // The request still reaches the server and only its answer is dropped, so the client must
    // queue a write that has in fact been applied.
    m_proxy.loseRepliesTo("/section/create");

    const WriteResult write
        = QuilloryTest::waitFor(m_client->queue.run(m_client->api, createSection(u"Weekend Classes"_s)));

    QVERIFY(m_proxy.lostReplies() >= 1);
    QVERIFY(write.ok() && write.value().pending);
    QCOMPARE(sectionsNamed(u"Weekend Classes"_s), 1); // the server did apply it
    m_proxy.loseRepliesTo({});
    // The replay sends the same creation a second time. It has to be reported as a success and
    // still leave one section, not two.
    const QueuePassCounts replay = QuilloryTest::waitFor(m_client->queue.processQueue(m_client->api));
    QCOMPARE(replay.success, 1);
    QCOMPARE(sectionsNamed(u"Weekend Classes"_s), 1);
}

// The test class is declared in a source file, not a header, so the moc output must be included
// below it.
QTEST_GUILESS_MAIN(TestOfflineWrites)
#include "tst_offlinewrites.moc"
