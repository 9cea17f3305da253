/*
 * Drives the whole workspace window as a user would, with mouse clicks and key presses, and checks
 * what the tabs, sidebar, header, palette and dashboards then show. Each test gets an empty
 * folder, a scripted HTTP server on this computer and a rig holding the stores and the layout.
 * Most tests first sign in with a role, then show the layout, and script further replies before
 * the step that fetches them. Work that ends later is awaited with QTRY checks, while plain
 * comparisons demand that the effect is there at once.
 */
#include "core/views/signoutconfirmation.h"
#include "kit/errorbanner.h"
#include "kit/theme.h"
#include "kit/unsavedwork.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"
#include "workspace/accountmenu.h"
#include "workspace/commandpalette.h"
#include "workspace/dashboard/dashboardscreen.h"
#include "workspace/dashboard/distributionbar.h"
#include "workspace/dashboard/figurecard.h"
#include "workspace/dashboard/staffdashboard.h"
#include "workspace/headerbar.h"
#include "workspace/screenarea.h"
#include "workspace/screenplaceholder.h"
#include "workspace/sidebar.h"
#include "workspace/tabstrip.h"
#include "workspace/tabtitles.h"
#include "workspace/tests/workspacerig.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject overviewReply()
{
    // Seven classes of 100 to 700 students, one more than the dashboard draws. The two amounts end
    // in a half on purpose, so that rounding shows: 1234567.5 is expected as ₦1,234,568 and 0.5 as
    // ₦1.
    QJsonArray classes;
    for (int index = 1; index <= 7; ++index)
        classes.append(QJsonObject { { u"classCode"_s, QString(u"JSS "_s + QString::number(index)) },
                                     { u"totalStudents"_s, 100 * index } });
    const QJsonObject summary {
        { u"totalStudents"_s, 1234 }, { u"activeStudents"_s, 1200 },          { u"totalStaffs"_s, 56 },
        { u"activeStaffs"_s, 50 },    { u"totalFeesGenerated"_s, 1234567.5 }, { u"totalExpenses"_s, 0.5 }
    };
    return { { u"data"_s,
               QJsonObject { { u"summary"_s, summary },
                             { u"analytics"_s, QJsonObject { { u"classDistribution"_s, classes } } } } } };
}

// Two notices, the older first, one with a header that would be markup if read as such.
QByteArray noticesReply()
{
    const QJsonArray notices {
        QJsonObject { { u"header"_s, u"Staff meeting"_s },
                      { u"createdAt"_s, u"2026-11-20T09:00:00.000Z"_s },
                      { u"from"_s, u"School Admin"_s } },
        QJsonObject { { u"header"_s, u"<b>Sports day</b>"_s },
                      { u"createdAt"_s, u"2026-12-01T09:00:00.000Z"_s },
                      { u"from"_s, u"School Admin"_s } },
    };
    return json({ { u"data"_s, QJsonObject { { u"notifications"_s, notices }, { u"total"_s, 2 } } } });
}

QJsonObject allocation(const QString &subject, const QString &code, const QString &subclass,
                       const QString &teacherId)
{
    QJsonObject schoolClass { { u"code"_s, code } };
    // For a class without a subclass the key is left out altogether rather than sent empty, so the
    // test also covers a reply that lacks it.
    if (!subclass.isEmpty())
        schoolClass.insert(u"subclass"_s, subclass);
    return { { u"subject"_s, QJsonObject { { u"subjectName"_s, subject } } },
             { u"class"_s, schoolClass },
             { u"teacher"_s, QJsonObject { { u"_id"_s, teacherId } } } };
}

QStringList accessibleNames(const QList<QPushButton *> &buttons)
{
    QStringList names;
    for (const QPushButton *button : buttons)
        names.append(button->accessibleName());
    return names;
}

// What matters is that it is a write the queue can hold; the tests count such entries and do not
// look at their content.
WriteDescriptor attendanceWrite()
{
    return { u"attendance"_s, u"RECORD"_s, "PUT", u"/attendance/register"_s,
             QJsonObject { { u"classId"_s, u"class-1"_s } } };
}

// Answers the next yes/no question of the program and tells what it asked.
struct QuestionAnswerer
{
    QString asked;

    void answerNextWith(QMessageBox::StandardButton answer)
    {
        // The question box runs its own event loop and holds up the click that opened it. The
        // timer fires inside that loop, so this must be called before the click. Without a box
        // nothing is pressed and the recorded text stays as it was, which the later comparison
        // then reports.
        QTimer::singleShot(0, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked = box->text();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
    }
};

// A screen with input not saved yet, that remembers when it was asked and what leaving does.
class UnsavedScreen final : public QLabel, public UnsavedWork
{
public:
    bool unsaved = true;
    int asked = 0;
    std::function<void()> leave;

    bool hasUnsavedWork() const override { return unsaved; }
    void askBeforeLeaving(std::function<void()> onLeave) override
    {
        // Keeps the continuation instead of running it, which stands for a user who has not
        // decided yet. A test calls leave() to decide for leaving; a second question replaces the
        // continuation of the first.
        ++asked;
        leave = std::move(onLeave);
    }
};

// The ways out of a screen that are tried with unsaved input. Each must be held back in the same
// manner, though they reach the workspace by different routes.
enum class Departure { ClickAnotherTab, CloseTheTab, OpenANewTab };

} // namespace

class TestDesktopLayout final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void freshLayoutShowsOnlyTheUndeletableDashboard();
    void studentsTitleDependsOnWhereItWasFirstOpened_data();
    void studentsTitleDependsOnWhereItWasFirstOpened();
    void closeButtonsCloseTheirTab();
    void onlyTheActiveScreenExists();
    void registeredScreensServeTheirTabIds();
    void unsavedInputIsAskedForBeforeItsScreenGoes_data();
    void unsavedInputIsAskedForBeforeItsScreenGoes();
    void signingOutAndClosingAskForUnsavedInput();
    void sidebarFollowsTheSignedInUser();
    void paletteWorksFromAnywhereInTheWindow();
    void paletteIsRunFromTheKeyboard();
    void tabsANewUserMayNotOpenAreClosed();
    void keyboardReachesThePageInFewSteps();
    void twoQuickSyncClicksStartOneSync();
    void dashboardShowsTheOverviewAndItsFailure();
    void teacherDashboardShowsTheirOwnWork();
    void otherStaffSeeNoticesAndThePeriod_data();
    void otherStaffSeeNoticesAndThePeriod();
    void layoutSurvivesARestart();
    void offlineHeaderAndDashboardCountTheWaitingWrites();
    void signOutAsksFirstWhileWritesWait();

private:
    void signIn(const QString &role, const QJsonObject &extraFields = {});
    // The demonstration session on a computer without a server, with writes waiting.
    void signInOfflineWithWaitingWrites(int count);

    // Declared in the order they are built, since the rig needs the address of the server and the
    // path of the folder.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<WorkspaceRig> m_rig;
};

void TestDesktopLayout::initTestCase()
{
    // The theme belongs to the application object, so setting it once serves all the tests.
    Theme::apply(*qApp);
}

void TestDesktopLayout::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // Scripted for every test, because the director's dashboard fetches the overview when it
    // appears. Tests for other roles check that this route was left alone.
    m_server->route("GET", "/schools/dashboard/overview", ScriptedResponse { 200, json(overviewReply()) });
    m_rig = std::make_unique<WorkspaceRig>(m_server->apiBaseUrl(), m_folder->path());
}

void TestDesktopLayout::cleanup()
{
    // The rig goes first, while the server it talks to and the folder it stores into still exist.
    m_rig.reset();
    m_server.reset();
    m_folder.reset();
}

void TestDesktopLayout::signIn(const QString &role, const QJsonObject &extraFields)
{
    // The reply is scripted anew at each call, so one test can sign in several times with
    // different roles or extra fields.
    m_server->route("POST", "/staff/login",
                    ScriptedResponse { 200, QuilloryTest::signInReply(role, extraFields) });
    const AuthStore::LoginResult result
        = QuilloryTest::waitFor(m_rig->stores.auth.login(u"staff@school.example"_s, u"a password"_s));
    QVERIFY(result.ok());
}

void TestDesktopLayout::freshLayoutShowsOnlyTheUndeletableDashboard()
{
    signIn(u"director"_s);
    DesktopLayout &layout = m_rig->showLayout();
    QCOMPARE(m_rig->tabTitles(), QStringList { u"School Dashboard"_s });
    // The strip makes a button just for tabs that may close, so null here means that the dashboard
    // offers no way to close it.
    QVERIFY(!layout.tabStrip()->closeButton(u"dashboard"_s));
    QVERIFY(qobject_cast<DashboardScreen *>(layout.screenArea()->currentScreen()));
    QVERIFY(!layout.commandPalette()->isVisible());
}

void TestDesktopLayout::studentsTitleDependsOnWhereItWasFirstOpened_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("title");
    // Both buttons open the same id, but the sidebar asks for the title "Students" while from the
    // header the tab ends up with the default one for that id. The first opening decides, and the
    // second must not rename the tab.
    QTest::newRow("sidebar first") << u"Students"_s << u"+ Student"_s << u"Students"_s;
    QTest::newRow("header first") << u"+ Student"_s << u"Students"_s << u"Students Directory"_s;
}

void TestDesktopLayout::studentsTitleDependsOnWhereItWasFirstOpened()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, title);
    signIn(u"director"_s);
    m_rig->showLayout();

    QTest::mouseClick(m_rig->button(first), Qt::LeftButton);
    QCOMPARE(m_rig->tabTitles(), (QStringList { u"School Dashboard"_s, title }));
    QCOMPARE(m_rig->workspace.activeTabId(), u"students"_s);
    // Going back to the dashboard makes the second click really change the active tab, so the
    // check of the active id after it means something.
    QTest::mouseClick(m_rig->button(u"School Dashboard"_s), Qt::LeftButton);
    QCOMPARE(m_rig->workspace.activeTabId(), TabTitles::dashboardId);
    QTest::mouseClick(m_rig->button(second), Qt::LeftButton);
    QCOMPARE(m_rig->tabTitles(), (QStringList { u"School Dashboard"_s, title }));
    QCOMPARE(m_rig->workspace.activeTabId(), u"students"_s);
}

void TestDesktopLayout::closeButtonsCloseTheirTab()
{
    signIn(u"director"_s);
    DesktopLayout &layout = m_rig->showLayout();
    m_rig->workspace.openTab(u"students"_s);
    m_rig->workspace.openTab(u"classes"_s);
    m_rig->workspace.openTab(u"subjects"_s);
    // The tabs now stand as dashboard 0, students 1, classes 2, subjects 3, with classes active.
    m_rig->workspace.setActiveTab(u"classes"_s);

    // The close button of an inactive tab leaves the active one alone.
    QTest::mouseClick(layout.tabStrip()->closeButton(u"subjects"_s), Qt::LeftButton);
    QCOMPARE(m_rig->workspace.activeTabId(), u"classes"_s);

    // The active third tab hands over to the second, whose screen then shows.
    QTest::mouseClick(layout.tabStrip()->closeButton(u"classes"_s), Qt::LeftButton);
    QCOMPARE(m_rig->tabTitles(), (QStringList { u"School Dashboard"_s, u"Students Directory"_s }));
    QCOMPARE(m_rig->workspace.activeTabId(), u"students"_s);
    // After both closings just the dashboard and students are left, so the strip must highlight
    // index 1 in step with the store.
    QCOMPARE(layout.tabStrip()->tabBar()->currentIndex(), 1);
    auto *placeholder = qobject_cast<ScreenPlaceholder *>(layout.screenArea()->currentScreen());
    QVERIFY(placeholder);
    // The placeholder names its screen "Student Directory", which differs from the tab's title
    // "Students Directory".
    QVERIFY(placeholder->findChild<QLabel *>(u"emptyTitle"_s)->text().contains(u"Student Directory"_s));
}

void TestDesktopLayout::onlyTheActiveScreenExists()
{
    signIn(u"director"_s);
    DesktopLayout &layout = m_rig->showLayout();
    // A QPointer turns null when its widget is destroyed, which is how the test sees that a screen
    // left behind is really deleted and not merely hidden.
    const QPointer<QWidget> dashboard = layout.screenArea()->currentScreen();

    m_rig->workspace.openTab(u"schoolfees"_s);
    const QPointer<QWidget> fees = layout.screenArea()->currentScreen();
    // Waits with the event loop running, as the old screen may be deleted only after the switch
    // has returned.
    QTRY_VERIFY(dashboard.isNull());
    m_rig->workspace.openTab(u"payments"_s);
    // Fees and payments are two tabs served by one screen, so the widget must be the very same and
    // not a new one of the same kind.
    QCOMPARE(layout.screenArea()->currentScreen(), fees.data());

    m_rig->workspace.openTab(u"students"_s);
    QTRY_VERIFY(fees.isNull());
    QCOMPARE(layout.findChildren<ScreenPlaceholder *>().size(), 1);

    // Ids without a screen of their own show the dashboard, never a placeholder.
    m_rig->workspace.openTab(u"create-student"_s);
    QVERIFY(qobject_cast<DashboardScreen *>(layout.screenArea()->currentScreen()));
    QTRY_COMPARE(layout.findChildren<ScreenPlaceholder *>().size(), 0);
}

void TestDesktopLayout::registeredScreensServeTheirTabIds()
{
    signIn(u"director"_s);
    ScreenRegistry screens;
    int built = 0;
    // The builder counts its calls and writes the tab id it was given into the label, so the
    // checks can tell both how often and for which tab the screen was made.
    screens.add(ScreenId::AcademicPeriod, [&built](const ScreenServices &, const QString &tabId) {
        ++built;
        return new QLabel(tabId);
    });
    DesktopLayout &layout = m_rig->showLayout(screens);

    QTest::mouseClick(m_rig->button(u"Sessions"_s), Qt::LeftButton);
    auto *screen = qobject_cast<QLabel *>(layout.screenArea()->currentScreen());
    QVERIFY(screen);
    QCOMPARE(screen->text(), u"session"_s);
    QTest::mouseClick(m_rig->button(u"Terms"_s), Qt::LeftButton);
    // Sessions and terms share this screen id. Moving between them changes the active tab but must
    // keep the widget, or anything typed into it would be lost.
    QCOMPARE(layout.screenArea()->currentScreen(), screen);
    QCOMPARE(built, 1);
    QCOMPARE(m_rig->workspace.activeTabId(), u"term"_s);
}

void TestDesktopLayout::unsavedInputIsAskedForBeforeItsScreenGoes_data()
{
    QTest::addColumn<Departure>("departure");
    QTest::addColumn<QString>("activeAfterLeaving");
    QTest::newRow("another tab clicked") << Departure::ClickAnotherTab << u"students"_s;
    QTest::newRow("its tab closed") << Departure::CloseTheTab << u"students"_s;
    QTest::newRow("a new tab opened") << Departure::OpenANewTab << u"classes"_s;
}

void TestDesktopLayout::unsavedInputIsAskedForBeforeItsScreenGoes()
{
    QFETCH(Departure, departure);
    QFETCH(QString, activeAfterLeaving);
    signIn(u"director"_s);
    ScreenRegistry screens;
    screens.add(ScreenId::Timetable,
                [](const ScreenServices &, const QString &) { return new UnsavedScreen; });
    DesktopLayout &layout = m_rig->showLayout(screens);
    m_rig->workspace.openTab(u"students"_s);
    m_rig->workspace.openTab(u"timetable"_s);
    // A dynamic_cast, because the test class has no Q_OBJECT macro and qobject_cast needs one in
    // its target type.
    const QPointer<UnsavedScreen> screen
        = dynamic_cast<UnsavedScreen *>(layout.screenArea()->currentScreen());
    QVERIFY(screen);
    const QStringList tabsBefore = m_rig->tabTitles();
    QTabBar *bar = layout.tabStrip()->tabBar();
    // With dashboard 0, students 1 and timetable 2, this is 2, and the click on tab 1 below goes
    // to students.
    const int timetableIndex = bar->currentIndex();

    const auto leave = [&] {
        switch (departure) {
        case Departure::ClickAnotherTab:
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
            break;
        case Departure::CloseTheTab:
            QTest::mouseClick(layout.tabStrip()->closeButton(u"timetable"_s), Qt::LeftButton);
            break;
        case Departure::OpenANewTab:
            m_rig->workspace.openTab(u"classes"_s);
            break;
        }
    };
    leave();
    // Exactly one question: a second would mean that the blocked change was tried again, for
    // instance when the strip moves its highlight back.
    QCOMPARE(screen->asked, 1);
    // Kept: the tab, its screen and the strip stay as they were while the user decides.
    QCOMPARE(m_rig->workspace.activeTabId(), u"timetable"_s);
    QCOMPARE(layout.screenArea()->currentScreen(), screen.data());
    QCOMPARE(m_rig->tabTitles(), tabsBefore);
    QCOMPARE(bar->currentIndex(), timetableIndex);

    // The user agrees to leave. The change that was held back must now go through without a
    // further click.
    screen->leave();
    QCOMPARE(m_rig->workspace.activeTabId(), activeAfterLeaving);
    QTRY_VERIFY(screen.isNull());
    // Leaving by closing takes the timetable tab away; the other two departures leave it in the
    // strip, with its screen gone.
    QCOMPARE(m_rig->tabTitles().contains(u"Class Timetables"_s), departure != Departure::CloseTheTab);

    // A screen with nothing unsaved goes without a question.
    m_rig->workspace.openTab(u"timetable"_s);
    // The first screen was destroyed above, so this is a newly built one whose counter starts at
    // zero.
    auto *saved = dynamic_cast<UnsavedScreen *>(layout.screenArea()->currentScreen());
    QVERIFY(saved);
    saved->unsaved = false;
    m_rig->workspace.setActiveTab(TabTitles::dashboardId);
    QCOMPARE(saved->asked, 0);
    QCOMPARE(m_rig->workspace.activeTabId(), TabTitles::dashboardId);
}

void TestDesktopLayout::signingOutAndClosingAskForUnsavedInput()
{
    signIn(u"director"_s);
    ScreenRegistry screens;
    screens.add(ScreenId::Timetable,
                [](const ScreenServices &, const QString &) { return new UnsavedScreen; });
    DesktopLayout &layout = m_rig->showLayout(screens);
    m_rig->workspace.openTab(u"timetable"_s);
    auto *screen = dynamic_cast<UnsavedScreen *>(layout.screenArea()->currentScreen());
    QVERIFY(screen);

    QTest::mouseClick(layout.headerBar()->accountButton(), Qt::LeftButton);
    QTest::mouseClick(m_rig->button(u"Sign Out"_s), Qt::LeftButton);
    // Asked about the input, and still signed in: the sign-out waits for the answer.
    QCOMPARE(screen->asked, 1);
    QVERIFY(m_rig->stores.auth.isAuthenticated());

    // close() returns false when the window refuses its close event, which is what keeps it open
    // while the question stands.
    QVERIFY(!layout.window()->close());
    QCOMPARE(screen->asked, 2);
    QVERIFY(layout.isVisible());
    // This runs the continuation of the second question, the one from closing, so the window goes.
    // The one kept from signing out was replaced by it.
    screen->leave();
    QVERIFY(!layout.isVisible());
}

void TestDesktopLayout::sidebarFollowsTheSignedInUser()
{
    signIn(u"teacher"_s);
    DesktopLayout &layout = m_rig->showLayout();
    // Compares the whole list, so an item too many for a teacher fails just like a missing or
    // misplaced one.
    QCOMPARE(accessibleNames(layout.sidebar()->itemButtons()),
             (QStringList { u"Dashboard"_s, u"Students"_s, u"Attendance"_s, u"Timetable"_s,
                            u"Results & Exams"_s, u"Notifications"_s, u"Complaints Desk"_s, u"Settings"_s }));
    QVERIFY(layout.sidebar()->itemButtons().first()->isChecked());

    // Signs in again while the layout is showing, so the sidebar has to follow the new user by
    // itself. The role is still teacher; the flag alone raises the items from 8 to 23.
    signIn(u"teacher"_s, QJsonObject { { u"isUniversalDirector"_s, true } });
    QCOMPARE(layout.sidebar()->itemButtons().size(), 23);

    QTest::mouseClick(layout.sidebar()->toggleButton(), Qt::LeftButton);
    QVERIFY(!m_rig->workspace.isSidebarExpanded());
    QCOMPARE(layout.sidebar()->width(), Sidebar::collapsedWidth);
    // In the narrow sidebar the item's name is offered as its tooltip, and the toggle's accessible
    // name tells what the next press does.
    QCOMPARE(layout.sidebar()->itemButtons().first()->toolTip(), u"Dashboard"_s);
    QCOMPARE(layout.sidebar()->toggleButton()->accessibleName(), u"Expand Sidebar"_s);
}

void TestDesktopLayout::paletteWorksFromAnywhereInTheWindow()
{
    signIn(u"director"_s);
    ScreenRegistry screens;
    screens.add(ScreenId::AcademicPeriod,
                [](const ScreenServices &, const QString &) { return new QLineEdit(u"some typing"_s); });
    DesktopLayout &layout = m_rig->showLayout(screens);
    CommandPalette *palette = layout.commandPalette();
    m_rig->workspace.openTab(u"session"_s);
    auto *field = qobject_cast<QLineEdit *>(layout.screenArea()->currentScreen());
    QVERIFY(field);
    field->setFocus();
    // Makes sure the field has the focus first, since the next step is about a key press that a
    // text field would otherwise use itself.
    QVERIFY(field->hasFocus());

    // Ctrl+K inside a text field opens the palette instead of deleting to the end of the line.
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(m_rig->workspace.isCommandPaletteOpen());
    QVERIFY(palette->isVisible());
    QCOMPARE(field->text(), u"some typing"_s);
    // The focus may arrive only after the palette has been shown, and the typing below goes to
    // this field.
    QTRY_VERIFY(palette->input()->hasFocus());

    QTest::keyClicks(palette->input(), u"fees"_s);
    QCOMPARE(accessibleNames(palette->visibleEntries()), QStringList { u"School Fees Management"_s });
    QTest::keyClick(palette->input(), Qt::Key_Escape);
    QVERIFY(!palette->isVisible());

    // The text stays for the next opening; Ctrl+K from the palette's own field closes it again.
    QTest::keyClick(layout.sidebar()->itemButtons().first(), Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(palette->input()->text(), u"fees"_s);
    palette->input()->setText(u"SYNC"_s);
    // Capitals typed here still find "Sync All School Data Now", so the search does not depend on
    // case.
    QCOMPARE(accessibleNames(palette->visibleEntries()), QStringList { u"Sync All School Data Now"_s });
    palette->input()->setText(u"no such page"_s);
    QVERIFY(palette->visibleEntries().isEmpty());
    QVERIFY(palette->findChild<QLabel *>(u"paletteEmpty"_s)->isVisible());
    QTest::keyClick(palette->input(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!m_rig->workspace.isCommandPaletteOpen());

    // A press on the backdrop closes it; a navigation entry opens its tab and closes it.
    m_rig->workspace.setCommandPaletteOpen(true);
    // A point 8 pixels from the lower left corner lies on the backdrop, clear of the panel with
    // the entries.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(8, palette->height() - 8));
    QVERIFY(!palette->isVisible());
    m_rig->workspace.setCommandPaletteOpen(true);
    // The text typed earlier is still there, so it is cleared to list all entries before one is
    // picked by its position.
    palette->input()->clear();
    QTest::mouseClick(palette->visibleEntries().at(2), Qt::LeftButton);
    QCOMPARE(m_rig->workspace.activeTabId(), u"staffs"_s);
    // The palette passes a title of its own: the default for this id would be "Staff Management".
    QCOMPARE(m_rig->workspace.tab(u"staffs"_s)->title, u"Staff Directory"_s);
    QVERIFY(!palette->isVisible());

    // The header's search box toggles the same palette.
    QTest::mouseClick(m_rig->button(u"Search students, classes, records..."_s), Qt::LeftButton);
    QVERIFY(palette->isVisible());
}

void TestDesktopLayout::paletteIsRunFromTheKeyboard()
{
    signIn(u"director"_s);
    DesktopLayout &layout = m_rig->showLayout();
    CommandPalette *palette = layout.commandPalette();
    QPushButton *opener = layout.sidebar()->itemButtons().first();
    // Puts the keyboard somewhere known, to check at the end that the focus comes back here.
    opener->setFocus();
    QTest::keyClick(opener, Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(palette->input()->hasFocus());
    QCOMPARE(palette->highlightedEntry(), palette->visibleEntries().first());
    for (QPushButton *entry : palette->visibleEntries())
        QVERIFY(labelTexts(entry).contains(u"Jump ↵"_s));

    // Down twice, Up once, past the top to the last and back: the third entry is reached either way.
    QTest::keyClick(palette->input(), Qt::Key_Down);
    QTest::keyClick(palette->input(), Qt::Key_Down);
    QTest::keyClick(palette->input(), Qt::Key_Up);
    // From index 0 the keys lead to 1, 2 and back to 1. The two further presses of Up lead to 0
    // and then around to the last entry.
    QCOMPARE(palette->highlightedEntry(), palette->visibleEntries().at(1));
    QTest::keyClick(palette->input(), Qt::Key_Up);
    QTest::keyClick(palette->input(), Qt::Key_Up);
    QCOMPARE(palette->highlightedEntry(), palette->visibleEntries().last());

    // Typing starts the highlight again at the first entry listed.
    QTest::keyClicks(palette->input(), u"pay"_s);
    // Had the highlight kept its old place at the end of the list, Return would run the wrong
    // entry or none.
    QCOMPARE(accessibleNames({ palette->highlightedEntry() }), QStringList { u"Payment Transactions"_s });
    QTest::keyClick(palette->input(), Qt::Key_Return);
    QCOMPARE(m_rig->workspace.activeTabId(), u"payments"_s);
    QVERIFY(!palette->isVisible());
    QTRY_VERIFY2(opener->hasFocus(), "the keyboard goes back to where it was");

    // Escape closes the account menu as well.
    QTest::mouseClick(layout.headerBar()->accountButton(), Qt::LeftButton);
    auto *menu = layout.findChild<AccountMenu *>();
    QVERIFY(menu->isVisible());
    // The key goes to the account button, not to the menu, so Escape has to work while the focus
    // is still outside the menu.
    QTest::keyClick(layout.headerBar()->accountButton(), Qt::Key_Escape);
    QVERIFY(!menu->isVisible());

    palette->input()->setText(u"no such page"_s);
    m_rig->workspace.setCommandPaletteOpen(true);
    // With nothing found there is no highlighted entry, and Return must neither run something nor
    // close the palette.
    QVERIFY(!palette->highlightedEntry());
    QTest::keyClick(palette->input(), Qt::Key_Return);
    QVERIFY(palette->isVisible());

    // The header names the shortcut as this platform writes it.
#ifdef Q_OS_MACOS
    const QString hint = u"⌘K"_s;
#else
    const QString hint = u"Ctrl+K"_s;
#endif
    QVERIFY(labelTexts(layout.headerBar()).contains(hint));
}

void TestDesktopLayout::tabsANewUserMayNotOpenAreClosed()
{
    signIn(u"director"_s);
    m_rig->showLayout();
    for (const QString &id : { u"students"_s, u"attendance"_s, u"staffs"_s, u"subscriptions"_s })
        m_rig->workspace.openTab(id);
    // The layout is taken down before the sign-out, so the tabs are still all there when the next
    // user arrives; the check has to happen on showing the layout again.
    m_rig->closeLayout();
    QCoro::waitFor(m_rig->stores.auth.logout());

    signIn(u"teacher"_s);
    m_rig->showLayout();
    // Staff and subscriptions are not for a teacher and go. Students and attendance stay, in their
    // old order and with their titles.
    QCOMPARE(m_rig->tabTitles(),
             (QStringList { u"School Dashboard"_s, u"Students Directory"_s, u"Attendance"_s }));
    // Subscriptions was opened last and so was active. With that tab gone the dashboard takes
    // over.
    QCOMPARE(m_rig->workspace.activeTabId(), TabTitles::dashboardId);

    // Signing out leaves the layout as it was for whoever comes next.
    QCoro::waitFor(m_rig->stores.auth.logout());
    // This time the layout is up during the sign-out. Having no user at all must not be taken for
    // a user who may open nothing, or the tabs would be lost.
    QVERIFY(m_rig->workspace.tab(u"attendance"_s));
}

void TestDesktopLayout::keyboardReachesThePageInFewSteps()
{
    signIn(u"director"_s);
    ScreenRegistry screens;
    // A text field as the page, because it accepts the focus from Tab and so can be reached by the
    // loop below.
    screens.add(ScreenId::AcademicPeriod,
                [](const ScreenServices &, const QString &) { return new QLineEdit(u"the page"_s); });
    DesktopLayout &layout = m_rig->showLayout(screens);
    m_rig->workspace.openTab(u"students"_s);
    m_rig->workspace.openTab(u"session"_s);
    Sidebar *sidebar = layout.sidebar();
    QAbstractButton *sessions = m_rig->button(u"Sessions"_s);
    sessions->setFocus(Qt::TabFocusReason);
    QVERIFY(sessions->hasFocus());

    // Inside the sidebar the arrows move; the active item was where Tab landed.
    QTest::keyClick(sessions, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), m_rig->button(u"Terms"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), sessions);

    // Out of the sidebar to the page: one stop for the sidebar, one for the tabs, then the action row.
    int steps = 0;
    QWidget *page = layout.screenArea()->currentScreen();
    // The limit of 12 ends the loop if Tab circles without reaching the page; the check on the
    // number of steps then fails with the count.
    while (QApplication::focusWidget() != page && steps < 12) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++steps;
        QVERIFY2(!sidebar->isAncestorOf(QApplication::focusWidget()), "the sidebar is a single stop");
    }
    QVERIFY2(steps <= 4, qPrintable(u"%1 steps from the sidebar to the page"_s.arg(steps)));

    // The tab strip is driven from the keyboard too.
    QTabBar *tabs = layout.tabStrip()->tabBar();
    tabs->setFocus(Qt::TabFocusReason);
    // The order is dashboard, students, session, with session active, so Left lands on students,
    // and the strip activates it at once. Delete then acts on that current tab.
    QTest::keyClick(tabs, Qt::Key_Left);
    QCOMPARE(m_rig->workspace.activeTabId(), u"students"_s);
    QTest::keyClick(tabs, Qt::Key_Delete);
    QVERIFY(!m_rig->workspace.tab(u"students"_s));
}

void TestDesktopLayout::twoQuickSyncClicksStartOneSync()
{
    signIn(u"teacher"_s);
    const QJsonObject period {
        { u"data"_s, QJsonObject { { u"session"_s, u"2025/2026"_s }, { u"term"_s, u"First Term"_s } } }
    };
    ScriptedResponse slowPeriod { 200, json(period) };
    // The reply is held back for 300 ms so that the first sync is still running when the second
    // click and the palette's entry arrive. With an immediate reply each could start its own sync
    // in turn.
    slowPeriod.delayMs = 300;
    m_server->route("GET", "/staff/last-term-session", slowPeriod);
    DesktopLayout &layout = m_rig->showLayout();
    auto *sync = qobject_cast<QPushButton *>(m_rig->button(u"Sync"_s));
    QVERIFY(sync);

    QTest::mouseClick(sync, Qt::LeftButton);
    QTest::mouseClick(sync, Qt::LeftButton);
    // The palette's sync joins the one under way rather than starting another.
    m_rig->workspace.setCommandPaletteOpen(true);
    layout.commandPalette()->input()->setText(u"sync"_s);
    QTest::mouseClick(layout.commandPalette()->visibleEntries().first(), Qt::LeftButton);
    QVERIFY(!m_rig->workspace.isCommandPaletteOpen());

    // The button is disabled for as long as a sync runs, so its being enabled again marks the end
    // and the requests can be counted.
    QTRY_VERIFY_WITH_TIMEOUT(sync->isEnabled(), 10000);
    QCOMPARE(m_server->requestsTo("/staff/last-term-session").size(), 1);
    // The period fetched by the sync reaches the header, which shows that the one sync did its
    // work.
    QCOMPARE(layout.headerBar()->findChild<QLabel *>(u"headerPeriod"_s)->text(), u"2025/2026 • First Term"_s);
}

void TestDesktopLayout::dashboardShowsTheOverviewAndItsFailure()
{
    signIn(u"director"_s);
    DesktopLayout &layout = m_rig->showLayout();
    const QList<FigureCard *> figures = layout.findChildren<FigureCard *>();
    QCOMPARE(figures.size(), 4);
    // Waits for the overview to arrive. The other figures come from the same reply and are
    // compared without waiting.
    QTRY_COMPARE(figures.at(0)->value(), u"1,234"_s);
    // The tag prints the plain number, 1200, while the large figure above has a separator.
    QCOMPARE(figures.at(0)->tag(), u"1200 Active"_s);
    QCOMPARE(figures.at(1)->value(), u"56"_s);
    QCOMPARE(figures.at(2)->value(), u"₦1,234,568"_s);
    QCOMPARE(figures.at(3)->value(), u"₦1"_s);
    const QList<DistributionBar *> bars = layout.findChildren<DistributionBar *>();
    QCOMPARE(bars.size(), 6);
    // Six of the seven classes are drawn, so the last bar is that of 600 students: 600 of 1234,
    // about 48.6 percent.
    QCOMPARE(bars.last()->percent(), 600 / 1234.0 * 100);
    QVERIFY(!layout.findChild<StaffDashboard *>());

    // A figure card opens its screen.
    QTest::mouseClick(figures.at(1)->findChild<QWidget *>(u"clickableCard"_s), Qt::LeftButton);
    QCOMPARE(m_rig->workspace.activeTabId(), u"staffs"_s);

    // A refused fetch keeps the figures and says why.
    m_server->route(
        "GET", "/schools/dashboard/overview",
        ScriptedResponse { 403, json({ { u"message"_s, u"Your role does not allow you to do this."_s } }) });
    // Coming back builds the dashboard anew and so fetches again, this time getting the refusal.
    // The screen is looked up afresh because the first one went when the staff tab opened.
    m_rig->workspace.setActiveTab(TabTitles::dashboardId);
    auto *screen = qobject_cast<DashboardScreen *>(layout.screenArea()->currentScreen());
    QVERIFY(screen);
    QTRY_COMPARE(screen->findChild<ErrorBanner *>()->message(),
                 u"Your role does not allow you to do this."_s);
    // The reply with 403 carries no figures, so this value can come only from the earlier fetch.
    QCOMPARE(screen->findChildren<FigureCard *>().at(2)->value(), u"₦1,234,568"_s);
}

void TestDesktopLayout::teacherDashboardShowsTheirOwnWork()
{
    signIn(u"teacher"_s); // staff id "staff-teacher"
    m_rig->stores.school.setAcademicPeriod(u"2025/2026"_s, u"Second Term"_s);
    // Three allocations belong to the teacher signed in and one to a colleague. Mathematics is
    // taught in two classes and JSS 1 A has two subjects, so counting allocations would give 3
    // where 2 classes and 2 subjects are right.
    const QJsonArray jss { allocation(u"Mathematics"_s, u"JSS 1"_s, u"A"_s, u"staff-teacher"_s),
                           allocation(u"Basic Science"_s, u"JSS 1"_s, u"A"_s, u"staff-teacher"_s),
                           allocation(u"English"_s, u"JSS 2"_s, u"B"_s, u"staff-other"_s),
                           allocation(u"Mathematics"_s, u"JSS 3"_s, QString(), u"staff-teacher"_s) };
    m_server->route(
        "GET", "/subject-class/get",
        ScriptedResponse {
            200,
            json({ { u"data"_s,
                     QJsonArray { QJsonObject { { u"name"_s, u"JSS"_s }, { u"classes"_s, jss } } } } }) });
    m_server->route("GET", "/attendance/my-classes",
                    ScriptedResponse { 200, R"({"data":[{"_id":"c1","code":"JSS 1","subclass":"A"}]})" });
    m_server->route("GET", "/notification", ScriptedResponse { 200, noticesReply() });
    DesktopLayout &layout = m_rig->showLayout();
    auto *staff = layout.findChild<StaffDashboard *>();
    QVERIFY(staff);

    const QList<FigureCard *> figures = staff->findChildren<FigureCard *>();
    QCOMPARE(figures.size(), 4);
    // This one comes from the scripted list of attendance classes, which holds a single class.
    QTRY_COMPARE(figures.at(2)->value(), u"1"_s);
    QTRY_VERIFY(labelTexts(staff).contains(u"<b>Sports day</b>"_s));
    QCOMPARE(figures.at(0)->value(), u"2"_s); // JSS 1 A and JSS 3
    QCOMPARE(figures.at(1)->value(), u"2"_s); // Mathematics and Basic Science
    QCOMPARE(figures.at(3)->value(), u"Second Term"_s);
    const QStringList texts = labelTexts(staff);
    for (const QString &shown : { u"JSS 1 A"_s, u"Mathematics, Basic Science"_s, u"JSS 3"_s,
                                  u"2 subjects in 2 classes"_s, u"1 Dec 2026 · School Admin"_s })
        QVERIFY2(texts.contains(shown), qPrintable(shown));
    QVERIFY(!texts.contains(u"English"_s));
    // The newest notice comes first; a notice's header is text, never markup.
    QVERIFY(texts.indexOf(u"<b>Sports day</b>"_s) < texts.indexOf(u"Staff meeting"_s));
    for (const QLabel *label : staff->findChildren<QLabel *>()) {
        // In automatic text format a QLabel would take the tags for bold type, so the label has to
        // be set to plain text explicitly.
        if (label->text() == u"<b>Sports day</b>"_s)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    for (const ErrorBanner *banner : layout.findChildren<ErrorBanner *>())
        QVERIFY2(banner->message().isEmpty(), qPrintable(banner->message()));

    // The reads ask exactly what the sync down prefetches, so the offline cache answers them.
    QCOMPARE(m_server->requestsTo("/subject-class/get").first().target,
             "/api/v1/subject-class/get?limit=200");
    QCOMPARE(m_server->requestsTo("/notification").first().target, "/api/v1/notification?limit=100");
    QCOMPARE(m_server->requestsTo("/attendance/my-classes").first().target, "/api/v1/attendance/my-classes");
    // A sync brings the lists up to date; neither it nor the dashboard asks for the overview,
    // which the server would refuse.
    m_server->route("GET", "/notification",
                    ScriptedResponse { 200, R"({"data":{"notifications":[{"header":"Fire drill"}]}})" });
    // The dashboard stays open during the sync, and the same widget must show the new notice
    // without being reopened.
    QTest::mouseClick(m_rig->button(u"Sync Now"_s), Qt::LeftButton);
    QTRY_VERIFY(labelTexts(staff).contains(u"Fire drill"_s));
    QVERIFY(m_server->requestsTo("/schools/dashboard/overview").isEmpty());

    QTest::mouseClick(m_rig->button(u"Take Register"_s), Qt::LeftButton);
    QCOMPARE(m_rig->workspace.activeTabId(), u"attendance"_s);
}

void TestDesktopLayout::otherStaffSeeNoticesAndThePeriod_data()
{
    QTest::addColumn<QString>("role");
    // Each role becomes a data row named after it, so a failure tells which role it was.
    for (const QString &role : { u"non-academic"_s, u"librarian"_s, u"counselor"_s, u"proprietor"_s })
        QTest::newRow(qPrintable(role)) << role;
}

void TestDesktopLayout::otherStaffSeeNoticesAndThePeriod()
{
    QFETCH(QString, role);
    signIn(role);
    // Just after a session was made current, before any of its terms.
    m_rig->stores.school.setAcademicPeriod(u"2026/2027"_s, std::nullopt);
    m_server->route("GET", "/notification", ScriptedResponse { 200, noticesReply() });
    DesktopLayout &layout = m_rig->showLayout();
    auto *staff = layout.findChild<StaffDashboard *>();
    QVERIFY(staff);
    const QList<FigureCard *> figures = staff->findChildren<FigureCard *>();
    // These roles get three cards where a teacher has four: session, notices and term, with
    // nothing about classes.
    QCOMPARE(figures.size(), 3);
    // Two notices were scripted, and the wait covers their fetch; the period beside it is already
    // known from the store.
    QTRY_COMPARE(figures.at(1)->value(), u"2"_s);
    QCOMPARE(figures.at(0)->value(), u"2026/2027"_s);
    QCOMPARE(figures.at(2)->value(), u"No active term"_s);
    QVERIFY(labelTexts(staff).contains(u"Staff meeting"_s));
    QCOMPARE(layout.headerBar()->findChild<QLabel *>(u"headerPeriod"_s)->text(),
             u"2026/2027 • No active term"_s);

    // It is not enough that nothing is shown: these roles must not even send the requests meant
    // for directors and teachers.
    for (const QByteArray path :
         { "/schools/dashboard/overview", "/subject-class/get", "/attendance/my-classes" })
        QVERIFY2(m_server->requestsTo(path).isEmpty(), path.constData());
}

void TestDesktopLayout::layoutSurvivesARestart()
{
    signIn(u"director"_s);
    m_rig->showLayout();
    QTest::mouseClick(m_rig->button(u"Classes"_s), Qt::LeftButton);
    QTest::mouseClick(m_rig->button(u"Payments"_s), Qt::LeftButton);
    m_rig->workspace.setActiveTab(u"classes"_s);
    // Left open on purpose, to show further down that an open palette is not carried over the
    // restart.
    m_rig->workspace.setCommandPaletteOpen(true);

    // Assigning directly would build the new rig before destroying the old one, and both would
    // work on the same folder for a moment. Resetting first gives a true restart.
    m_rig.reset();
    m_rig = std::make_unique<WorkspaceRig>(m_server->apiBaseUrl(), m_folder->path());
    signIn(u"director"_s);
    DesktopLayout &layout = m_rig->showLayout();
    // "Classes" is the sidebar's title, not the default "Classes & Streams", so the titles
    // themselves have survived and were not worked out again from the ids.
    QCOMPARE(m_rig->tabTitles(), (QStringList { u"School Dashboard"_s, u"Classes"_s, u"Payments"_s }));
    QCOMPARE(layout.tabStrip()->tabBar()->currentIndex(), 1);
    QVERIFY(!layout.commandPalette()->isVisible());
}

void TestDesktopLayout::signInOfflineWithWaitingWrites(int count)
{
    // A port on which nothing listens makes each request fail, which is what sends the writes to
    // the queue.
    const QUrl unreachable(u"http://127.0.0.1:%1/api/v1"_s.arg(ScriptedHttpServer::closedPort()));
    m_rig.reset();
    m_rig = std::make_unique<WorkspaceRig>(unreachable, m_folder->path());
    QuilloryTest::waitFor(m_rig->stores.auth.demoLogin());
    for (int write = 0; write < count; ++write) {
        const WriteResult queued
            = QuilloryTest::waitFor(m_rig->stores.queue.run(m_rig->stores.api, attendanceWrite()));
        // A pending result is a success: the write was accepted into the queue rather than
        // answered by a server.
        QVERIFY(queued.ok() && queued.value().pending);
    }
    QVERIFY(m_rig->stores.school.isOfflineMode());
}

void TestDesktopLayout::offlineHeaderAndDashboardCountTheWaitingWrites()
{
    signInOfflineWithWaitingWrites(2);
    DesktopLayout &layout = m_rig->showLayout();
    HeaderBar *header = layout.headerBar();
    QCOMPARE(header->findChild<QLabel *>(u"connectionText"_s)->text(), u"Offline Mode"_s);
    QLabel *badge = header->findChild<QLabel *>(u"queueBadge"_s);
    QVERIFY(badge->isVisible());
    QCOMPARE(badge->text(), u"2"_s);
    QVERIFY(header->findChild<QLabel *>(u"queueDot"_s)->isVisible());
    QCOMPARE(header->findChild<QLabel *>(u"headerSchool"_s)->text(), u"Quillory Demonstration Academy"_s);

    auto *dashboard = qobject_cast<DashboardScreen *>(layout.screenArea()->currentScreen());
    QVERIFY(dashboard);
    QVERIFY(dashboard->findChild<QFrame *>(u"offlineBox"_s)->isVisible());
    QVERIFY(!dashboard->findChild<QFrame *>(u"liveStrip"_s)->isVisible());
    // The pill and the short label are two views of the same queue, and both must agree with the
    // header's badge.
    QCOMPARE(dashboard->findChild<QLabel *>(u"pendingPill"_s)->text(), u"2 Pending Actions Queued"_s);
    QCOMPARE(dashboard->findChild<QLabel *>(u"pendingSync"_s)->text(), u"2 Pending Sync"_s);

    m_rig->stores.queue.removeMutation(m_rig->stores.queue.mutations().first().localId);
    // No waiting here: header and dashboard have to follow the queue at once, and the noun turns
    // to the singular at one.
    QCOMPARE(dashboard->findChild<QLabel *>(u"pendingPill"_s)->text(), u"1 Pending Action Queued"_s);
    QCOMPARE(badge->text(), u"1"_s);
}

void TestDesktopLayout::signOutAsksFirstWhileWritesWait()
{
    signInOfflineWithWaitingWrites(2);
    m_rig->workspace.openTab(u"classes"_s);
    DesktopLayout &layout = m_rig->showLayout();
    // Outlives both questions, because the timer's function writes into this object.
    QuestionAnswerer answerer;

    QTest::mouseClick(layout.headerBar()->accountButton(), Qt::LeftButton);
    QVERIFY(layout.accountMenu()->isVisible());
    answerer.answerNextWith(QMessageBox::No);
    QTest::mouseClick(m_rig->button(u"Sign Out"_s), Qt::LeftButton);
    // The question names the number of waiting writes, so it is compared with the wording for 2.
    QCOMPARE(answerer.asked, SignOutConfirmation::question(2));
    QVERIFY(!layout.accountMenu()->isVisible());
    // After No the session and both writes are still there, though the menu has closed.
    QVERIFY(m_rig->stores.auth.isAuthenticated());
    QCOMPARE(m_rig->stores.queue.mutations().size(), 2);

    QTest::mouseClick(layout.headerBar()->accountButton(), Qt::LeftButton);
    answerer.answerNextWith(QMessageBox::Yes);
    QTest::mouseClick(m_rig->button(u"Sign Out"_s), Qt::LeftButton);
    // Signing out may finish after the click has returned, hence the wait. The queue is then
    // empty, as the user agreed to give the writes up.
    QTRY_VERIFY(!m_rig->stores.auth.isAuthenticated());
    QVERIFY(m_rig->stores.queue.mutations().isEmpty());
    // The layout belongs to the computer: the next person finds the same tabs.
    QCOMPARE(WorkspaceStore(m_rig->stores.settings).openTabs(), m_rig->workspace.openTabs());
    QCOMPARE(m_rig->workspace.openTabs().size(), 2);
}

// Starts a full QApplication, which the widgets, the focus and the simulated clicks need.
QTEST_MAIN(TestDesktopLayout)
#include "tst_desktoplayout.moc"
