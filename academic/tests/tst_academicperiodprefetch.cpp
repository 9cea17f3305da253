// The academic period screen asks for its lists exactly as a sync down prefetches
// them, so that after a sync down the offline cache answers the screen without a network.
#include "academic/period/academicperiodpage.h"
#include "academic/tests/academicperioddriver.h"
#include "kit/cardgrid.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"
#include "workspace/workspacestore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

class TestAcademicPeriodPrefetch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theScreenReadsWhatTheSyncDownCached();
};

// Signs in, syncs down, opens the page online to compare its requests with the prefetched ones,
// then opens it again with the server closed. The order matters: the prefetch has to be counted
// before any page adds requests of its own.
void TestAcademicPeriodPrefetch::theScreenReadsWhatTheSyncDownCached()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ScriptedHttpServer server;
    QVERIFY(server.listen());
    server.route("POST", "/staff/login", ScriptedResponse { 200, QuilloryTest::signInReply(u"teacher"_s) });
    server.route("GET", "/session",
                 ScriptedResponse { 200,
                                    R"({"sessions":[{"_id":"s1","session":"2025/2026","status":"active"},)"
                                    R"({"_id":"s2","session":"2024/2025","status":"inactive"}]})" });
    server.route("GET", "/term", ScriptedResponse { 200, R"({"terms":[]})" });
    server.route(
        "GET", "/section",
        ScriptedResponse { 200, R"({"sections":[{"_id":"x1","name":"Nursery","status":"active"}]})" });
    CoreStores stores(server.apiBaseUrl(), folder.path());
    WorkspaceStore workspace(stores.settings);
    // The cache is hydrated before the sign-in and the sync, so that it is ready when the lists
    // arrive.
    QuilloryTest::waitFor(stores.cache.hydrate());
    QVERIFY(QuilloryTest::waitFor(stores.auth.login(u"teacher@school.example"_s, u"secret-pass"_s)).ok());
    QVERIFY(QuilloryTest::waitFor(stores.sync.syncDown()));
    const QList<QByteArray> lists { "/session", "/term", "/section" };
    QList<QByteArray> prefetched;
    for (const QByteArray &path : lists) {
        // One request each shows that the sync down fetches every list, and the target is kept for
        // the comparison below.
        QCOMPARE(server.requestsTo(path).size(), 1);
        prefetched.append(server.requestsTo(path).first().target);
    }

    {
        // The braces end this page before its requests are counted and before the server closes.
        AcademicPeriodPage page(stores.api, stores.queue, stores.school, workspace, u"session"_s);
        page.show();
        QVERIFY(AcademicPeriodDriver::settle(page));
    }

    for (qsizetype i = 0; i < lists.size(); ++i) {
        const QList<RecordedRequest> sent = server.requestsTo(lists.at(i));
        // The second request is the page's own. Its target must equal the prefetched one to the
        // letter, since a difference as small as another query parameter would make it a different
        // request from the one the sync down made.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().target, prefetched.at(i));
    }

    // From here on the two sessions and the one section can come only from the cache.
    server.close();
    AcademicPeriodPage page(stores.api, stores.queue, stores.school, workspace, u"session"_s);
    page.show();
    QVERIFY(AcademicPeriodDriver::settle(page));
    QVERIFY(page.offlineNotice()->isVisible());
    QCOMPARE(page.sessionsPane()->rowsShown(), 2);
    QCOMPARE(page.sectionsPane()->cards().size(), 1);
}

QTEST_MAIN(TestAcademicPeriodPrefetch)
#include "tst_academicperiodprefetch.moc"
