/*
 * Runs the start of the program from the loading gate to the screen that follows, against a
 * scripted HTTP server. The tests build the stores, Startup and RootView over one temporary
 * folder, let the event loop turn, and watch which screen the root arrives at and which requests
 * the server has seen. saveSession() signs in through a separate set of stores on that folder, so
 * it has to run before the program under test is built. cleanup() empties the folder, so that a
 * session saved by one test is not restored by the next.
 */
#include "core/startup.h"
#include "core/views/rootview.h"
#include "core/views/signinscreen.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The program's top-level pieces over one set of stores, as main() puts them together.
struct Program
{
    Program(const QUrl &apiBaseUrl, const QString &folder)
        : stores(apiBaseUrl, folder)
        , startup(stores.cache, stores.auth, stores.sync)
        , root(stores.auth, stores.queue, stores.network, [] { return new QWidget; })
    {
        // Connected before startRestoring(), so that a cache signal sent from within that call
        // would still reach the root.
        QObject::connect(&startup, &Startup::cacheReadyChanged, &root, &RootView::setCacheReady);
        root.resize(1100, 760);
        root.show();
        startup.startRestoring();
        startup.startServices();
    }

    // Declared first because startup and root are built from its members. C++ destroys members in
    // reverse order, so the stores outlive both.
    CoreStores stores;
    Startup startup;
    RootView root;
};

} // namespace

class TestStartupFlow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void withoutSessionTheSignInShowsAndNothingIsAsked();
    void viewsAreBuiltOnlyOnceTheRootIsShown();
    void savedSessionOpensTheWorkspaceAndSyncs();
    void temporaryPasswordHoldsTheSyncBack();
    void signingOutReturnsToSignIn();

private:
    void saveSession(bool passwordUpdateRequired);

    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

void TestStartupFlow::init()
{
    // A fresh server for each test, so that requests() starts empty and no route is left over from
    // another test.
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // The sync after a sign-in asks for this path. The tests below use it as the mark of whether
    // that sync has run.
    m_server->route("GET", "/schools/dashboard/overview",
                    ScriptedResponse { 200, R"({"data":{"summary":{}}})" });
}

void TestStartupFlow::cleanup()
{
    // The test's own stores are locals and are gone by now. The folder itself belongs to the test
    // object and is shared by all tests, so its files are removed instead.
    m_server.reset();
    for (const QString &file : QDir(m_folder.path()).entryList(QDir::Files))
        QFile::remove(m_folder.filePath(file));
}

// The flag goes into the scripted login reply, and so decides whether the restored session still
// owes a new password. previousRun is destroyed on return, before the caller opens the same folder
// again.
void TestStartupFlow::saveSession(bool passwordUpdateRequired)
{
    // A previous run of the program signed in; its session is in secure storage.
    CoreStores previousRun(m_server->apiBaseUrl(), m_folder.path());
    m_server->route(
        "POST", "/staff/login",
        ScriptedResponse { 200, QuilloryTest::signInReply(u"director"_s, {}, passwordUpdateRequired) });
    QVERIFY(QuilloryTest::waitFor(previousRun.auth.login(u"director@school.example"_s, u"pw"_s)).ok());
}

void TestStartupFlow::withoutSessionTheSignInShowsAndNothingIsAsked()
{
    Program program(m_server->apiBaseUrl(), m_folder.path());
    // Read before the event loop gets a turn: building the program must not already have left the
    // gate.
    QCOMPARE(program.root.screen(), RootView::Screen::LoadingGate);

    QTRY_COMPARE(program.root.screen(), RootView::Screen::SignIn);
    // Leaves time for a late request to arrive. Without the wait the list could be empty merely
    // because the check came too early.
    QTest::qWait(100);
    QVERIFY(m_server->requests().isEmpty());
}

void TestStartupFlow::viewsAreBuiltOnlyOnceTheRootIsShown()
{
    // Put together by hand because Program shows its root in the constructor, and here the root
    // has to stay hidden at first.
    CoreStores stores(m_server->apiBaseUrl(), m_folder.path());
    Startup startup(stores.cache, stores.auth, stores.sync);
    RootView root(stores.auth, stores.queue, stores.network, [] { return new QWidget; });
    QObject::connect(&startup, &Startup::cacheReadyChanged, &root, &RootView::setCacheReady);
    startup.startRestoring();
    QTRY_COMPARE(root.screen(), RootView::Screen::SignIn);
    // The loading gate was called for and left again before anyone could see it: never built.
    QVERIFY(root.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());

    root.show();
    // Direct children only, so that the widgets inside a view are not counted as views. There is
    // no retry: show() has to build the view before it returns.
    const QList<QWidget *> views = root.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(views.size(), 1);
    QVERIFY(qobject_cast<SignInScreen *>(views.first()));
    QVERIFY(views.first()->isVisible());

    // Hidden, the root keeps following the session, and shows the right view again.
    root.hide();
    // The result of the login is not awaited here; the retry on the next line runs the event loop
    // until the screen changes.
    stores.auth.demoLogin();
    QTRY_COMPARE(root.screen(), RootView::Screen::Workspace);
    root.show();
    // Retried because the old view may go only once the event loop runs.
    QTRY_COMPARE(root.findChildren<SignInScreen *>().size(), 0);
    QCOMPARE(root.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
}

void TestStartupFlow::savedSessionOpensTheWorkspaceAndSyncs()
{
    saveSession(false);
    // The login in saveSession() has already made requests, so the count is taken after it and
    // only growth is checked.
    const qsizetype requestsBefore = m_server->requests().size();
    Program program(m_server->apiBaseUrl(), m_folder.path());
    QSignalSpy synced(&program.startup, &Startup::signInSyncFinished);

    QTRY_COMPARE(program.root.screen(), RootView::Screen::Workspace);
    QTRY_COMPARE(synced.size(), 1);
    QVERIFY(m_server->requests().size() > requestsBefore);
    QCOMPARE(m_server->requestsTo("/schools/dashboard/overview").size(), 1);
}

void TestStartupFlow::temporaryPasswordHoldsTheSyncBack()
{
    saveSession(true);
    m_server->route("PUT", "/staff/update-password", ScriptedResponse { 200, "{}" });
    Program program(m_server->apiBaseUrl(), m_folder.path());
    QSignalSpy synced(&program.startup, &Startup::signInSyncFinished);

    QTRY_COMPARE(program.root.screen(), RootView::Screen::PasswordUpdate);
    // Time for a sync that wrongly starts to reach the server, so that the empty list means
    // something.
    QTest::qWait(100);
    QVERIFY(m_server->requestsTo("/schools/dashboard/overview").isEmpty());

    QVERIFY(
        QuilloryTest::waitFor(program.stores.auth.completePasswordUpdate(u"Temp-1234"_s, u"a-new-password"_s))
            .ok());

    QTRY_COMPARE(program.root.screen(), RootView::Screen::Workspace);
    // The spy has counted since the program was built, so the one sync must be the only one of the
    // whole run.
    QTRY_COMPARE(synced.size(), 1);
}

void TestStartupFlow::signingOutReturnsToSignIn()
{
    saveSession(false);
    Program program(m_server->apiBaseUrl(), m_folder.path());
    QTRY_COMPARE(program.root.screen(), RootView::Screen::Workspace);

    QuilloryTest::waitFor(program.stores.auth.logout());

    QTRY_COMPARE(program.root.screen(), RootView::Screen::SignIn);
}

// These tests show widgets, so they need the application object that this main sets up.
QTEST_MAIN(TestStartupFlow)
#include "tst_startupflow.moc"
