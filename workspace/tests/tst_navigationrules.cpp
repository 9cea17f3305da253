/*
 * Checks the navigation rules as plain functions from input to value, without building a window:
 * which sidebar items a user record opens, which palette commands a text finds, which screen a tab
 * id leads to, which actions a tab offers, and how titles and header texts are worded. The
 * table-driven tests take their rows from a paired _data slot, so a new case there is a new row.
 * Two small helpers reduce menu items and commands to their visible texts, so expected results can
 * be written as lists in which order counts as well as content.
 */
#include "workspace/actionrowplan.h"
#include "workspace/headertexts.h"
#include "workspace/palettecommands.h"
#include "workspace/screentable.h"
#include "workspace/sidebarmenu.h"
#include "workspace/tabtitles.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns the labels in the order visibleItems gives them, so comparing the list also catches an
// item that moved.
QStringList labelsFor(const QJsonObject &user)
{
    QStringList labels;
    for (const SidebarMenu::Item &item : SidebarMenu::visibleItems(user))
        labels.append(item.label);
    return labels;
}

QStringList titlesMatching(const QString &text)
{
    QStringList titles;
    for (const PaletteCommands::Command &command : PaletteCommands::matching(text))
        titles.append(command.title);
    return titles;
}

// Shared by the two plain teacher rows, so both spellings of the role are held to the same eight
// labels.
const QStringList teacherItems { u"Dashboard"_s,       u"Students"_s,        u"Attendance"_s,
                                 u"Timetable"_s,       u"Results & Exams"_s, u"Notifications"_s,
                                 u"Complaints Desk"_s, u"Settings"_s };

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data is not a test itself: it fills the table for the slot of the same name
// without the suffix, so both must be renamed together.
class TestNavigationRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sidebarFollowsTheRoles_data();
    void sidebarFollowsTheRoles();
    void universalDirectorSeesEveryItem();
    void paletteFiltersByTitle_data();
    void paletteFiltersByTitle();
    void screenSwitchTable_data();
    void screenSwitchTable();
    void actionRowPerTab_data();
    void actionRowPerTab();
    void longTitlesAreCutForTheStrip();
    void headerTexts();
};

void TestNavigationRules::sidebarFollowsTheRoles_data()
{
    // The column names and types must match the QFETCH lines of the test that reads them; a
    // mismatch shows up only at run time.
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("teacher") << QJsonObject { { u"staffType"_s, u"teacher"_s } } << teacherItems;
    // The role is matched without regard to case, so TEACHER opens the same items as teacher.
    QTest::newRow("teacher in capitals") << QJsonObject { { u"staffType"_s, u"TEACHER"_s } } << teacherItems;
    const QStringList financeItems { u"Dashboard"_s,       u"Students"_s,        u"Attendance"_s,
                                     u"School Fees"_s,     u"Payments"_s,        u"Timetable"_s,
                                     u"Results & Exams"_s, u"Expenses"_s,        u"Inventory"_s,
                                     u"Notifications"_s,   u"Complaints Desk"_s, u"Settings"_s };
    // A permission adds to what the role already opens. The teacher's eight items become twelve
    // with School Fees, Payments, Expenses and Inventory, each in its menu position and not
    // appended at the end. All three spellings must give the same list.
    for (const QString &permission : { u"finance-officer"_s, u"FINANCE-OFFICER"_s, u"Finance-Officer"_s }) {
        // addRow formats the name, so each spelling gets its own row and a failure tells which one
        // broke.
        QTest::addRow("teacher with the permission %s", qPrintable(permission))
            << QJsonObject { { u"staffType"_s, u"teacher"_s },
                             { u"permissions"_s, QJsonArray { permission } } }
            << financeItems;
    }
    QTest::newRow("non-academic staff")
        << QJsonObject { { u"staffType"_s, u"non-academic"_s } }
        << QStringList { u"Dashboard"_s, u"Notifications"_s, u"Complaints Desk"_s, u"Settings"_s };
    QTest::newRow("a record without a role")
        << QJsonObject {} << QStringList { u"Dashboard"_s, u"Notifications"_s, u"Settings"_s };
    // The flag counts only as a JSON true. The text "yes" leaves the librarian with the same three
    // items as a record without a role.
    QTest::newRow("universal flag that is not true")
        << QJsonObject { { u"staffType"_s, u"librarian"_s }, { u"isUniversalDirector"_s, u"yes"_s } }
        << QStringList { u"Dashboard"_s, u"Notifications"_s, u"Settings"_s };
}

void TestNavigationRules::sidebarFollowsTheRoles()
{
    QFETCH(QJsonObject, user);
    QFETCH(QStringList, labels);
    QCOMPARE(labelsFor(user), labels);
}

void TestNavigationRules::universalDirectorSeesEveryItem()
{
    // The role here is teacher, which alone opens eight items, so reaching all 23 shows that the
    // flag overrides the role.
    const QJsonObject universal { { u"staffType"_s, u"teacher"_s }, { u"isUniversalDirector"_s, true } };
    // Adding or removing a menu item changes this total, and the 23 and 22 below have to follow
    // it.
    QCOMPARE(SidebarMenu::items().size(), 23);
    QCOMPARE(SidebarMenu::visibleItems(universal).size(), 23);
    // "Branches" is for directors alone, so a principal sees one item fewer.
    const QStringList principal = labelsFor(QJsonObject { { u"staffType"_s, u"principal"_s } });
    QVERIFY(!principal.contains(u"Branches"_s));
    QCOMPARE(principal.size(), 22);
    QCOMPARE(labelsFor(QJsonObject { { u"staffType"_s, u"Director"_s } }).size(), 23);
}

void TestNavigationRules::paletteFiltersByTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("fees") << u"fees"_s << QStringList { u"School Fees Management"_s };
    QTest::newRow("SYNC") << u"SYNC"_s << QStringList { u"Sync All School Data Now"_s };
    // Five titles contain "school", and they must come back in this order, with the sync command
    // last although its title has the word in the middle.
    QTest::newRow("order kept") << u"school"_s
                                << QStringList { u"School Dashboard"_s, u"School Fees Management"_s,
                                                 u"School Expenses Tracking"_s,
                                                 u"School Profile & Settings"_s,
                                                 u"Sync All School Data Now"_s };
    QTest::newRow("no match") << u"timetablez"_s << QStringList {};
}

void TestNavigationRules::paletteFiltersByTitle()
{
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    QCOMPARE(titlesMatching(text), titles);
    // An empty text filters nothing out, so all 14 commands are returned. This does not depend on
    // the row and is repeated for each one.
    QCOMPARE(PaletteCommands::matching(QString()).size(), 14);
}

void TestNavigationRules::screenSwitchTable_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<ScreenId>("screen");
    QTest::addColumn<bool>("shared");
    QTest::newRow("fees and payments")
        << u"schoolfees"_s << u"payments"_s << ScreenId::FeesAndPayments << true;
    QTest::newRow("results and assessment")
        << u"results"_s << u"assessment"_s << ScreenId::ScoresAndResults << true;
    QTest::newRow("session and term") << u"session"_s << u"term"_s << ScreenId::AcademicPeriod << true;
    QTest::newRow("section and session") << u"section"_s << u"session"_s << ScreenId::AcademicPeriod << true;
    QTest::newRow("different screens") << u"students"_s << u"staffs"_s << ScreenId::Staff << false;
    // Resolving to the same ScreenId is not enough to share a screen: this id, assigned-subjects
    // and gradebook all give Dashboard, yet their pairs are expected not to be shared.
    QTest::newRow("a stand-in for the dashboard")
        << u"dashboard"_s << u"create-student"_s << ScreenId::Dashboard << false;
    QTest::newRow("assigned subjects")
        << u"subjects"_s << u"assigned-subjects"_s << ScreenId::Dashboard << false;
    QTest::newRow("an id from an older layout")
        << u"dashboard"_s << u"gradebook"_s << ScreenId::Dashboard << false;
}

void TestNavigationRules::screenSwitchTable()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(ScreenId, screen);
    QFETCH(bool, shared);
    QCOMPARE(ScreenTable::screenFor(to), screen);
    QCOMPARE(ScreenTable::sharesScreen(from, to), shared);
    // Sharing must hold in both directions, whichever of the two tabs is opened first.
    QCOMPARE(ScreenTable::sharesScreen(to, from), shared);
}

void TestNavigationRules::actionRowPerTab_data()
{
    QTest::addColumn<QString>("tabId");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("dashboard") << u"dashboard"_s << u"Actions:"_s
                               << QStringList { u"Refresh Overview"_s, u"Enroll Student"_s, u"Collect Fees"_s,
                                                u"Manage Classes"_s };
    // An empty caption is expected here; only the dashboard row carries "Actions:".
    QTest::newRow("students") << u"students"_s << QString()
                              << QStringList { u"Add Single Student"_s, u"Import Excel"_s, u"Export CSV"_s };
    QTest::newRow("payments") << u"payments"_s << QString()
                              << QStringList { u"Record Fee Payment"_s, u"Print Transactions"_s };
    // An id without a row of its own still gets one action, so the row is not left empty.
    QTest::newRow("any other tab") << u"create-student"_s << QString() << QStringList { u"Refresh Page"_s };
}

void TestNavigationRules::actionRowPerTab()
{
    QFETCH(QString, tabId);
    QFETCH(QString, caption);
    QFETCH(QStringList, labels);
    const ActionRowPlan::Row row = ActionRowPlan::forTab(tabId);
    QCOMPARE(row.caption, caption);
    QStringList shown;
    for (const ActionRowPlan::Action &action : row.actions)
        shown.append(action.label);
    QCOMPARE(shown, labels);
}

void TestNavigationRules::longTitlesAreCutForTheStrip()
{
    QCOMPARE(TabTitles::forDisplay(u"Students"_s), u"Students"_s);
    const QString cut = TabTitles::forDisplay(u"Examination Results & Assessments"_s);
    // The limit of 24 includes the ellipsis: 23 characters of the title are kept, up to the "A",
    // and the single character "…" makes 24.
    QCOMPARE(cut, u"Examination Results & A…"_s);
    QVERIFY(cut.size() <= 24);
}

void TestNavigationRules::headerTexts()
{
    const QString session = u"2025/2026"_s;
    const QString term = u"First Term"_s;
    QCOMPARE(HeaderTexts::periodLine(session, std::nullopt), session);
    // The bullet belongs to the term, so it stays when there is no session. A session alone has
    // none, and with neither the line is empty.
    QCOMPARE(HeaderTexts::periodLine(std::nullopt, term), u"• First Term"_s);
    QCOMPARE(HeaderTexts::periodLine(session, term), u"2025/2026 • First Term"_s);
    QCOMPARE(HeaderTexts::periodLine(std::nullopt, std::nullopt), QString());

    const QJsonObject context { { u"schoolName"_s, u"Greenfield Heritage Academy"_s } };
    const QJsonObject idOnly { { u"school"_s, u"school-1"_s } };
    const QJsonObject ownRecord { { u"school"_s, QJsonObject { { u"schoolName"_s, u"Own School"_s } } } };
    // A school given as a bare id holds no name, so the context supplies it. A name inside the
    // user's own record wins over the context, and with neither a fixed name is shown.
    QCOMPARE(HeaderTexts::schoolName(idOnly, context), u"Greenfield Heritage Academy"_s);
    QCOMPARE(HeaderTexts::schoolName(ownRecord, context), u"Own School"_s);
    QCOMPARE(HeaderTexts::schoolName(idOnly, std::nullopt), u"Quillory School"_s);

    // The initials are the first two letters in capitals, not one from each word: "ada obi" gives
    // AD, not AO. An empty name gives QU.
    QCOMPARE(HeaderTexts::initials(u"ada obi"_s), u"AD"_s);
    QCOMPARE(HeaderTexts::initials(QString()), u"QU"_s);
    // The connected hint shows the whole address and ends it with a slash, while the sync hint
    // below shows the host alone, with "Pending" until there is a time.
    QCOMPARE(HeaderTexts::connectedHint(QUrl(u"https://api.example.org/api/v1"_s)),
             u"Connected to https://api.example.org/api/v1/"_s);
    QCOMPARE(HeaderTexts::syncHint(QUrl(u"https://api.example.org/api/v1"_s), std::nullopt),
             u"Sync with api.example.org (Last: Pending)"_s);
    QCOMPARE(HeaderTexts::syncHint(QUrl(u"https://api.example.org/api/v1"_s), u"09:05"_s),
             u"Sync with api.example.org (Last: 09:05)"_s);
}

// Runs on a QCoreApplication, which is enough for these functions. A test that creates a widget
// would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TestNavigationRules)
#include "tst_navigationrules.moc"
