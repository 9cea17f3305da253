/*
 * Runs the whole desktop workspace against a running demo server and compares what the screens
 * show with what the same server answers when asked directly. One server is started for the entire
 * run, while each test or data row gets its own temporary folder and rig. A test signs in first,
 * which also syncs the school context, and only then shows the layout. Screens load in the
 * background, so the first look at a figure waits for it. Tests that stop the server start it
 * again as their last step, because the following ones share it.
 */
#include "core/schoolstore.h"
#include "kit/errorbanner.h"
#include "kit/loadingindicator.h"
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "testsupport/waitfor.h"
#include "workspace/commandpalette.h"
#include "workspace/dashboard/dashboardfigures.h"
#include "workspace/dashboard/figurecard.h"
#include "workspace/dashboard/staffdashboard.h"
#include "workspace/headerbar.h"
#include "workspace/sidebar.h"
#include "workspace/tests/workspacerig.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Pictures of the workspace for the documentation, taken only when asked for.
void keepPicture(QWidget &widget, const QString &name)
{
    // With the variable unset or empty the function returns at once, so ordinary runs neither
    // write files nor pay for the wait below.
    const QString folder = qEnvironmentVariable("QUILLORY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // A failed check in a helper is recorded as a failure but returns only from the helper, so the
    // calling test carries on.
    QVERIFY2(QDir().mkpath(folder), qPrintable(folder));
    // Widgets shown a moment ago are laid out and faded in on the next turns of the event loop.
    QTest::qWait(600);
    QVERIFY(widget.grab().save(QDir(folder).filePath(name + u".png"_s)));
}

// The screen in view has finished loading what it shows.
bool nothingLoading(const QWidget &layout)
{
    // The search covers the whole widget tree, hidden tabs included. isVisible() is false for a
    // widget whose parent is hidden, so an indicator on a tab out of view does not hold up the
    // wait.
    const QList<LoadingIndicator *> indicators = layout.findChildren<LoadingIndicator *>();
    return std::none_of(indicators.begin(), indicators.end(),
                        [](const LoadingIndicator *indicator) { return indicator->isVisible(); });
}

// Keeps the order of the buttons, so comparing the result checks the sequence of the sidebar as
// well as its entries.
QStringList itemNames(const Sidebar &sidebar)
{
    QStringList names;
    for (const QPushButton *item : sidebar.itemButtons())
        names.append(item->accessibleName());
    return names;
}

} // namespace

// The workspace against the reference School API server over its demo school.
class TestWorkspaceEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls initTestCase once before everything else, and init and cleanup around every test
    // and every data row.
    void initTestCase();
    void init();
    void cleanup();

    void directorSeesTheSchoolsTrueFigures();
    void teacherSeesTheirOwnWorkspace();
    void nextUserFindsNothingOfThePrevious();
    void teachersDashboardShowsTheirWorkAlsoOffline();
    void losingTheServerTurnsTheWorkspaceOffline_data();
    void losingTheServerTurnsTheWorkspaceOffline();

private:
    void signIn(const QString &staffType);

    // Members are destroyed in reverse order: the rig goes first, then the folder it was given,
    // and the server last.
    DemoServer m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<WorkspaceRig> m_rig;
};

void TestWorkspaceEndToEnd::initTestCase()
{
    // The theme is applied to the application before the first widget exists. If the server then
    // fails to start, QTest skips all the tests, and its log becomes the failure message.
    Theme::apply(*qApp);
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
}

void TestWorkspaceEndToEnd::init()
{
    // A new folder for each test means that no settings, cached answers or queued writes are
    // carried over from the one before.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The port is asked for anew each time, so a server that was restarted in the previous test is
    // still found.
    const QUrl apiBaseUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(m_server.port()));
    m_rig = std::make_unique<WorkspaceRig>(apiBaseUrl, m_folder->path());
}

void TestWorkspaceEndToEnd::cleanup()
{
    // The rig has to go before the folder, because QTemporaryDir deletes its directory when it is
    // destroyed.
    m_rig.reset();
    m_folder.reset();
}

// Signs in as the program does and runs the sign-in sync, so the school context is the server's.
void TestWorkspaceEndToEnd::signIn(const QString &staffType)
{
    // Login is asynchronous, and waitFor blocks the test until its result is there.
    const AuthStore::LoginResult signedIn = QuilloryTest::waitFor(
        m_rig->stores.auth.login(m_server.emailFor(staffType), DemoServer::testPassword()));
    // The message is built whether or not the check passes, so error() is read only after a failed
    // login has been ruled in.
    QVERIFY2(signedIn.ok(), qPrintable(signedIn ? QString() : signedIn.error().message));
    QVERIFY(QuilloryTest::waitFor(m_rig->stores.sync.syncDown()));
}

void TestWorkspaceEndToEnd::directorSeesTheSchoolsTrueFigures()
{
    signIn(u"director"_s);
    DesktopLayout &layout = m_rig->showLayout();

    // The expected numbers come from a separate request with the director's own token, not from
    // the store that feeds the dashboard, so a mistake in the store cannot confirm itself.
    const ServerReply overview
        = m_server.api().get(u"/schools/dashboard/overview"_s, m_server.tokenFor(u"director"_s));
    QCOMPARE(overview.status, 200);
    const QJsonObject summary = overview.at(u"data.summary"_s).toObject();
    // A school without students would let a dashboard that still shows zero pass.
    QVERIFY(summary.value(u"totalStudents"_s).toInt() > 0);
    const QList<FigureCard *> figures = layout.findChildren<FigureCard *>();
    // Only the first card is waited for. After it shows its number the others are compared at once
    // against the same summary, each through the formatter for its kind, a count or an amount in
    // naira.
    QTRY_COMPARE(figures.at(0)->value(), DashboardFigures::count(summary.value(u"totalStudents"_s)));
    QCOMPARE(figures.at(1)->value(), DashboardFigures::count(summary.value(u"totalStaffs"_s)));
    QCOMPARE(figures.at(2)->value(), DashboardFigures::naira(summary.value(u"totalFeesGenerated"_s)));
    QCOMPARE(figures.at(3)->value(), DashboardFigures::naira(summary.value(u"totalExpenses"_s)));

    const ServerReply school
        = m_server.api().get(u"/schools/director/school"_s, m_server.tokenFor(u"director"_s));
    QCOMPARE(layout.headerBar()->findChild<QLabel *>(u"headerSchool"_s)->text(),
             school.at(u"data.schoolName"_s).toString());
    QVERIFY(!layout.headerBar()->findChild<QLabel *>(u"headerPeriod"_s)->text().isEmpty());
    // A director has 23 entries, against the eight a teacher gets in the next test.
    QCOMPARE(layout.sidebar()->itemButtons().size(), 23);
    keepPicture(layout, u"workspace-director"_s);

    // From here on the workspace is only arranged for pictures: two more tabs, the palette with a
    // letter typed in, then the collapsed sidebar. The palette is closed again before the sidebar
    // is shown.
    m_rig->workspace.openTab(u"students"_s, { u"Students"_s, std::nullopt });
    m_rig->workspace.openTab(u"payments"_s, { u"Payments"_s, std::nullopt });
    m_rig->workspace.setActiveTab(u"dashboard"_s);
    m_rig->workspace.setCommandPaletteOpen(true);
    layout.commandPalette()->input()->setText(u"s"_s);
    keepPicture(layout, u"command-palette"_s);
    m_rig->workspace.setCommandPaletteOpen(false);
    m_rig->workspace.setActiveTab(u"students"_s);
    m_rig->workspace.setSidebarExpanded(false);
    keepPicture(layout, u"workspace-collapsed-sidebar"_s);
    m_rig->workspace.setSidebarExpanded(true);
}

void TestWorkspaceEndToEnd::teacherSeesTheirOwnWorkspace()
{
    signIn(u"teacher"_s);
    DesktopLayout &layout = m_rig->showLayout();
    // The list is compared whole, so an entry a teacher should not have fails the test just as a
    // missing one does.
    QCOMPARE(itemNames(*layout.sidebar()),
             (QStringList { u"Dashboard"_s, u"Students"_s, u"Attendance"_s, u"Timetable"_s,
                            u"Results & Exams"_s, u"Notifications"_s, u"Complaints Desk"_s, u"Settings"_s }));
    // Real mouse clicks are used here, which also tests that the buttons are wired to the
    // workspace store.
    QTest::mouseClick(m_rig->button(u"Attendance"_s), Qt::LeftButton);
    QCOMPARE(m_rig->workspace.activeTabId(), u"attendance"_s);
    // Returns to the dashboard first, so the picture does not show the attendance screen.
    QTest::mouseClick(m_rig->button(u"School Dashboard"_s), Qt::LeftButton);
    QTest::mouseClick(layout.headerBar()->accountButton(), Qt::LeftButton);
    keepPicture(layout, u"workspace-teacher"_s);
    QTest::mouseClick(layout.headerBar()->accountButton(), Qt::LeftButton);
}

void TestWorkspaceEndToEnd::nextUserFindsNothingOfThePrevious()
{
    signIn(u"director"_s);
    m_rig->showLayout();
    // Waits until the director's figures have really arrived. Otherwise finding none after the
    // change of user would prove nothing.
    QTRY_VERIFY(m_rig->stores.school.dashboardOverview() != SchoolStore::emptyDashboardOverview());
    for (const QString &id : { u"students"_s, u"staffs"_s, u"payments"_s })
        m_rig->workspace.openTab(id);
    // The collapsed sidebar is the one thing meant to survive the change of user, so it is moved
    // away from its default to make that visible.
    m_rig->workspace.setSidebarExpanded(false);
    m_rig->closeLayout();
    QCoro::waitFor(m_rig->stores.auth.logout());

    signIn(u"teacher"_s);
    m_rig->showLayout();

    // The server refuses a teacher the school's figures, so none may show.
    QCOMPARE(m_rig->stores.school.dashboardOverview(), SchoolStore::emptyDashboardOverview());
    // Of the director's four tabs the two that a teacher may not open, staffs and payments, are
    // gone. Students stays, with its default title because it was opened without one.
    QCOMPARE(m_rig->tabTitles(), (QStringList { u"School Dashboard"_s, u"Students Directory"_s }));
    // The tab opened last was payments. Since it was removed, the highlight has to fall back to a
    // tab that still exists.
    QCOMPARE(m_rig->workspace.activeTabId(), u"dashboard"_s);
    QVERIFY2(!m_rig->workspace.isSidebarExpanded(), "the layout belongs to the computer and stays");
}

void TestWorkspaceEndToEnd::teachersDashboardShowsTheirWorkAlsoOffline()
{
    signIn(u"teacher"_s);
    const QString token = m_server.tokenFor(u"teacher"_s);
    const QString teacherId = m_rig->stores.auth.user()->value(u"_id"_s).toString();
    // What the server holds for the demo teacher, asked the way a report would ask it.
    QSet<QString> taught;
    // A set is filled from the groups because one class can be taught in several subjects and must
    // count once.
    const QJsonArray groups = m_server.api()
                                  .get(u"/subject-class/get?limit=200&teacher="_s + teacherId, token)
                                  .at(u"data"_s)
                                  .toArray();
    for (const QJsonValue &group : groups) {
        // The label is code, space and subclass: "JSS1" and "A" give "JSS1 A". Trimming removes
        // the space left over when a class has no subclass.
        for (const QJsonValue &allocation : group[u"classes"_s].toArray())
            taught.insert(QString(allocation[u"class"_s][u"code"_s].toString() + u' '
                                  + allocation[u"class"_s][u"subclass"_s].toString())
                              .trimmed());
    }
    const QJsonArray registers
        = m_server.api().get(u"/attendance/my-classes"_s, token).at(u"data"_s).toArray();
    // The path steps into the array by position, so the 0 picks the single notification that was
    // asked for.
    const QString newestNotice = m_server.api()
                                     .get(u"/notification?limit=1"_s, token)
                                     .at(u"data.notifications.0.header"_s)
                                     .toString();
    // Empty answers would make the comparisons below pass on an empty dashboard, so the demo data
    // must hold something of each kind.
    QVERIFY(!taught.isEmpty());
    QVERIFY(!registers.isEmpty());
    QVERIFY(!newestNotice.isEmpty());

    // Used once online and once offline. It captures the answers collected above by reference, so
    // the offline dashboard is held to what the server said while it was running.
    const auto checkDashboard = [&](DesktopLayout &layout) {
        auto *staff = layout.findChild<StaffDashboard *>();
        QVERIFY(staff);
        const QList<FigureCard *> figures = staff->findChildren<FigureCard *>();
        // The first card counts the distinct classes taught and the third the registers. They are
        // waited for separately, as the one being ready says nothing about the other.
        QTRY_COMPARE(figures.at(0)->value(), QString::number(taught.size()));
        QTRY_COMPARE(figures.at(2)->value(), QString::number(registers.size()));
        QCOMPARE(figures.at(3)->value(), m_rig->stores.school.currentTerm().value_or(QString()));
        // The labels are read again at every attempt, so a notice that arrives late is still
        // found.
        QTRY_VERIFY2(labelTexts(staff).contains(newestNotice), qPrintable(newestNotice));
        const QStringList texts = labelTexts(staff);
        for (const QString &className : taught)
            QVERIFY2(texts.contains(className), qPrintable(className));
        // Banners may exist in the tree while they have nothing to say, so their message is
        // checked and not their presence.
        for (const ErrorBanner *banner : layout.findChildren<ErrorBanner *>())
            QVERIFY2(banner->message().isEmpty(), qPrintable(banner->message()));
    };
    DesktopLayout &online = m_rig->showLayout();
    checkDashboard(online);
    online.resize(1366, 768);
    keepPicture(online, u"dashboard-teacher"_s);

    // Without the server the offline cache answers the same reads.
    QCOMPARE(m_server.terminate(), 0);
    // Closing the layout and showing it again makes a new dashboard load everything from the
    // start. The old one would still hold the figures it loaded online.
    m_rig->closeLayout();
    DesktopLayout &offline = m_rig->showLayout();
    QTRY_VERIFY(m_rig->stores.school.isOfflineMode());
    checkDashboard(offline);
    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
}

void TestWorkspaceEndToEnd::losingTheServerTurnsTheWorkspaceOffline_data()
{
    QTest::addColumn<QString>("staffType");
    QTest::newRow("director") << u"director"_s;
    QTest::newRow("teacher") << u"teacher"_s;
}

void TestWorkspaceEndToEnd::losingTheServerTurnsTheWorkspaceOffline()
{
    QFETCH(QString, staffType);
    signIn(staffType);
    DesktopLayout &layout = m_rig->showLayout();
    // The figure remembered next must be the loaded one, not what the card shows while loading.
    QTRY_VERIFY(nothingLoading(layout));
    // Keeps a copy of the text, to be compared once the server has gone.
    const QString shownFigure = layout.findChildren<FigureCard *>().at(2)->value();
    QCOMPARE(m_server.terminate(), 0);

    // The server is already down when this is sent, so the class id need not exist.
    const WriteDescriptor attendance { u"attendance"_s, u"RECORD"_s, "PUT", u"/attendance/register"_s,
                                       QJsonObject { { u"classId"_s, u"class-1"_s } } };
    const WriteResult queued = QuilloryTest::waitFor(m_rig->stores.queue.run(m_rig->stores.api, attendance));
    // A write that could not be delivered still counts as ok but is marked as pending: it is kept
    // for later and not reported as an error.
    QVERIFY(queued.ok() && queued.value().pending);
    QTRY_VERIFY(m_rig->stores.school.isOfflineMode());
    QCOMPARE(layout.headerBar()->findChild<QLabel *>(u"connectionText"_s)->text(), u"Offline Mode"_s);
    // The count is exactly one because the test started with an empty folder and has made a single
    // write.
    QCOMPARE(layout.findChild<QLabel *>(u"pendingPill"_s)->text(), u"1 Pending Action Queued"_s);
    // What was shown stays in view without the server.
    QCOMPARE(layout.findChildren<FigureCard *>().at(2)->value(), shownFigure);
    keepPicture(layout, u"workspace-"_s + staffType + u"-offline"_s);

    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
}

// This main creates a full QApplication, which the widgets shown here need.
QTEST_MAIN(TestWorkspaceEndToEnd)
#include "tst_workspaceendtoend.moc"
