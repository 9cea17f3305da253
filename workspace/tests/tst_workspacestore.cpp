/*
 * Checks how the workspace remembers its open tabs, the active tab and the sidebar, and that the
 * command palette is not remembered. Each test works on a store built over a real settings file in
 * a fresh temporary folder. A restart is played by reopen(), which drops the store and builds a
 * new one over the same file, so only what was written to disk can come back. Signal spies count
 * the changes, to show that a call without effect also stays silent.
 */
#include "core/localsettingsstore.h"
#include "workspace/tabtitles.h"
#include "workspace/workspacestore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reduces the tabs to their ids in display order, so one comparison covers which tabs are open and
// where they stand.
QStringList ids(const WorkspaceStore &store)
{
    QStringList ids;
    for (const TabRecord &tab : store.openTabs())
        ids.append(tab.id);
    return ids;
}

QJsonObject storedDocument(const LocalSettingsStore &settings)
{
    // A missing entry becomes empty text, which parses to a null document and then to an empty
    // object. The helper itself therefore never fails, and the checks on its result do.
    return QJsonDocument::fromJson(settings.value(WorkspaceStore::storageKey).value_or(QString()).toUtf8())
        .object();
}

} // namespace

class TestWorkspaceStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void freshStartShowsOnlyTheDashboard();
    void titleOfANewTab_data();
    void titleOfANewTab();
    void reopeningKeepsTheFirstTitleAndParams();
    void openingToShowAnotherRecordReplacesItsParams();
    void closingTabs();
    void restartRestoresTheLayoutButNotThePalette();
    void storedFieldsMergeOverTheDefaults_data();
    void storedFieldsMergeOverTheDefaults();

private:
    // The returned store replaces m_store, which is null afterwards, so a test has to go on with
    // the result.
    std::unique_ptr<WorkspaceStore> reopen();

    // Each member is built on the one before it: the file lies in the folder, and the store works
    // on the settings. Reverse destruction takes them down in the right order.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<LocalSettingsStore> m_settings;
    std::unique_ptr<WorkspaceStore> m_store;
};

void TestWorkspaceStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_settings = std::make_unique<LocalSettingsStore>(m_folder->filePath(u"settings.sqlite"_s));
    // Without a file that is really written, the restart tests would have nothing to read back.
    QVERIFY(m_settings->isPersistent());
    m_store = std::make_unique<WorkspaceStore>(*m_settings);
}

void TestWorkspaceStore::cleanup()
{
    // Goes from the user to the used: the store before its settings, and the settings before the
    // folder that holds their file.
    m_store.reset();
    m_settings.reset();
    m_folder.reset();
}

// A second run of the program over the same settings file.
std::unique_ptr<WorkspaceStore> TestWorkspaceStore::reopen()
{
    // The store has to go before the settings it was built on are replaced. In the next line the
    // new settings are opened before the assignment destroys the old ones, so for a moment both
    // have the file open.
    m_store.reset();
    m_settings = std::make_unique<LocalSettingsStore>(m_folder->filePath(u"settings.sqlite"_s));
    return std::make_unique<WorkspaceStore>(*m_settings);
}

void TestWorkspaceStore::freshStartShowsOnlyTheDashboard()
{
    QCOMPARE(m_store->openTabs().size(), 1);
    const TabRecord dashboard = m_store->openTabs().first();
    QCOMPARE(dashboard.id, u"dashboard"_s);
    QCOMPARE(dashboard.title, u"School Dashboard"_s);
    QVERIFY(!dashboard.closable);
    QCOMPARE(m_store->activeTabId(), u"dashboard"_s);
    QVERIFY(m_store->isSidebarExpanded());
    QVERIFY(!m_store->isCommandPaletteOpen());

    QSignalSpy changes(m_store.get(), &WorkspaceStore::openTabsChanged);
    // The dashboard refuses to close both as the only tab and, below, with another tab beside it.
    // The single change counted at the end comes from opening students.
    m_store->closeTab(u"dashboard"_s);
    m_store->openTab(u"students"_s);
    m_store->closeTab(u"dashboard"_s);
    QCOMPARE(ids(*m_store), (QStringList { u"dashboard"_s, u"students"_s }));
    QCOMPARE(changes.size(), 1);
}

// A title is chosen in three steps: the one requested, then the default for the id, and last one
// made from the id itself.
void TestWorkspaceStore::titleOfANewTab_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("title");
    QTest::newRow("students from the sidebar") << u"students"_s << u"Students"_s << u"Students"_s;
    QTest::newRow("students from the header") << u"students"_s << QString() << u"Students Directory"_s;
    // Without a default title the id is capitalised.
    QTest::newRow("an id the default titles skip") << u"notifications"_s << QString() << u"Notifications"_s;
    // The hyphen becomes a space and each word gets a capital: report-cards turns into "Report
    // Cards".
    QTest::newRow("two words joined by a hyphen") << u"report-cards"_s << QString() << u"Report Cards"_s;
    QTest::newRow("a stand-in with a default title")
        << u"create-student"_s << QString() << u"New Student Admission"_s;
}

void TestWorkspaceStore::titleOfANewTab()
{
    QFETCH(QString, id);
    QFETCH(QString, requested);
    QFETCH(QString, title);
    // An empty requested title counts as none. A new tab is added at the end and becomes active,
    // which is why last() finds it below.
    m_store->openTab(id, { requested, std::nullopt });
    QCOMPARE(m_store->openTabs().last().title, title);
    QCOMPARE(m_store->activeTabId(), id);
    QVERIFY(m_store->openTabs().last().closable);
}

void TestWorkspaceStore::reopeningKeepsTheFirstTitleAndParams()
{
    const QJsonObject first { { u"subjectClassId"_s, u"sc-1"_s } };
    const QJsonObject second { { u"subjectClassId"_s, u"sc-2"_s } };
    m_store->openTab(u"students"_s, { u"Students"_s, std::nullopt });
    m_store->openTab(u"results"_s, { {}, first });
    // Asking again without a title must not change "Students" into the default "Students
    // Directory".
    m_store->openTab(u"students"_s);
    QCOMPARE(m_store->activeTabId(), u"students"_s);

    // The spy is created after the setup, so it counts only what the second opening of results
    // does.
    QSignalSpy changes(m_store.get(), &WorkspaceStore::openTabsChanged);
    m_store->openTab(u"results"_s, { u"Other title"_s, second });
    // Reopening moves the highlight but leaves the list alone, so the new title and params are
    // ignored without a signal.
    QCOMPARE(changes.size(), 0);
    QCOMPARE(m_store->activeTabId(), u"results"_s);
    QCOMPARE(ids(*m_store), (QStringList { u"dashboard"_s, u"students"_s, u"results"_s }));
    QCOMPARE(m_store->tab(u"students"_s)->title, u"Students"_s);
    QCOMPARE(m_store->tab(u"results"_s)->title, u"Exams & Results"_s);
    QCOMPARE(m_store->tab(u"results"_s)->params, std::optional<QJsonObject>(first));
}

void TestWorkspaceStore::openingToShowAnotherRecordReplacesItsParams()
{
    const QJsonObject first { { u"subjectClassId"_s, u"sc-1"_s } };
    const QJsonObject second { { u"subjectClassId"_s, u"sc-2"_s } };
    m_store->openTabShowing(u"results"_s, { u"Mathematics Sheet"_s, first });
    // Makes another tab active and places it behind results. The test can then see that results is
    // activated again and keeps its place.
    m_store->openTab(u"subjects"_s);

    QSignalSpy changes(m_store.get(), &WorkspaceStore::openTabsChanged);
    m_store->openTabShowing(u"results"_s, { u"Biology Sheet"_s, second });
    // Title and params change together under one signal, so a listener never sees the new title
    // with the old record.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(m_store->activeTabId(), u"results"_s);
    QCOMPARE(ids(*m_store), (QStringList { u"dashboard"_s, u"results"_s, u"subjects"_s }));
    QCOMPARE(m_store->tab(u"results"_s)->title, u"Biology Sheet"_s);
    QCOMPARE(m_store->tab(u"results"_s)->params, std::optional<QJsonObject>(second));
    // The same record again changes nothing, and the choice outlives a restart.
    m_store->openTabShowing(u"results"_s, { u"Biology Sheet"_s, second });
    QCOMPARE(changes.size(), 1);
    // The old store is gone after this call, so it has to stay the last step of the test.
    QCOMPARE(reopen()->tab(u"results"_s)->params, std::optional<QJsonObject>(second));
}

void TestWorkspaceStore::closingTabs()
{
    // Leaves four tabs open, the dashboard and these three, with subjects active as the one opened
    // last.
    m_store->openTab(u"students"_s);
    m_store->openTab(u"classes"_s);
    m_store->openTab(u"subjects"_s);

    // An inactive tab goes without moving the highlight.
    m_store->closeTab(u"students"_s);
    QCOMPARE(m_store->activeTabId(), u"subjects"_s);
    QCOMPARE(ids(*m_store), (QStringList { u"dashboard"_s, u"classes"_s, u"subjects"_s }));

    // The active third tab hands over to the second.
    QSignalSpy activations(m_store.get(), &WorkspaceStore::activeTabChanged);
    m_store->closeTab(u"subjects"_s);
    QCOMPARE(m_store->activeTabId(), u"classes"_s);
    QCOMPARE(activations.size(), 1);

    // An unknown id is ignored. Closing classes then leaves the dashboard, which takes over the
    // highlight.
    m_store->closeTab(u"no-such-tab"_s);
    m_store->closeTab(u"classes"_s);
    QCOMPARE(ids(*m_store), QStringList { u"dashboard"_s });
    QCOMPARE(m_store->activeTabId(), u"dashboard"_s);
}

void TestWorkspaceStore::restartRestoresTheLayoutButNotThePalette()
{
    m_store->openTab(u"students"_s, { u"Students"_s, std::nullopt });
    m_store->openTab(u"results"_s, { {}, QJsonObject { { u"subjectClassId"_s, u"sc-1"_s } } });
    // The active tab is deliberately not the last one, so a restart that simply picked the last
    // would be noticed.
    m_store->setActiveTab(u"students"_s);
    m_store->toggleSidebar();
    m_store->toggleCommandPalette();
    QVERIFY(m_store->isCommandPaletteOpen());
    // A copy is needed, because reopen() destroys the store the tabs belong to.
    const QList<TabRecord> tabs = m_store->openTabs();

    const QJsonObject document = storedDocument(*m_settings);
    QCOMPARE(document.value(u"version"_s), QJsonValue(0));
    // QJsonObject returns its keys sorted, so the order here is alphabetical. The exact list also
    // proves that the palette's state is never written.
    QCOMPARE(document.value(u"state"_s).toObject().keys(),
             (QStringList { u"activeTabId"_s, u"isSidebarExpanded"_s, u"openTabs"_s }));

    const std::unique_ptr<WorkspaceStore> restarted = reopen();
    // Whole records are compared, so titles and params must survive along with the ids.
    QCOMPARE(restarted->openTabs(), tabs);
    QCOMPARE(restarted->activeTabId(), u"students"_s);
    QVERIFY(!restarted->isSidebarExpanded());
    QVERIFY(!restarted->isCommandPaletteOpen());
}

void TestWorkspaceStore::storedFieldsMergeOverTheDefaults_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("expanded");

    // Fields that are absent take their defaults one by one: the stored sidebar state holds while
    // the tabs start fresh.
    QTest::newRow("only the sidebar stored") << uR"({"state":{"isSidebarExpanded":false},"version":0})"_s
                                             << QStringList { u"dashboard"_s } << u"dashboard"_s << false;
    QTest::newRow("tabs without the dashboard are kept as stored")
        << uR"({"state":{"openTabs":[{"id":"classes","title":"Classes","closable":true}],"activeTabId":"classes"},"version":0})"_s
        << QStringList { u"classes"_s } << u"classes"_s << true;
    // Of four entries two remain, since one has no id and term comes twice. With no active tab
    // stored, the dashboard is used.
    QTest::newRow("entries without an id and repeated ids are dropped")
        << uR"({"state":{"openTabs":[{"id":"dashboard"},{"title":"No id"},{"id":"term"},{"id":"term"}]},"version":0})"_s
        << QStringList { u"dashboard"_s, u"term"_s } << u"dashboard"_s << true;
    // The text "no" is not read as false, so the sidebar stays expanded as by default.
    QTest::newRow("fields of the wrong type fall back")
        << uR"({"state":{"openTabs":"students","activeTabId":7,"isSidebarExpanded":"no"},"version":0})"_s
        << QStringList { u"dashboard"_s } << u"dashboard"_s << true;
    QTest::newRow("not JSON at all") << u"{{{"_s << QStringList { u"dashboard"_s } << u"dashboard"_s << true;
}

void TestWorkspaceStore::storedFieldsMergeOverTheDefaults()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, tabs);
    QFETCH(QString, active);
    QFETCH(bool, expanded);

    // The text is put straight into the settings, and the store opened next has to read it as if
    // an earlier run had left it.
    QVERIFY(m_settings->setValue(WorkspaceStore::storageKey, stored));
    const std::unique_ptr<WorkspaceStore> restarted = reopen();
    QCOMPARE(ids(*restarted), tabs);
    QCOMPARE(restarted->activeTabId(), active);
    QCOMPARE(restarted->isSidebarExpanded(), expanded);
    // A tab that is not open gives an empty record and so an empty title. In the one row with term
    // the stored entry has no title, and the default "Academic Terms" is filled in.
    QCOMPARE(restarted->tab(u"term"_s).value_or(TabRecord {}).title,
             tabs.contains(u"term"_s) ? u"Academic Terms"_s : QString());
    // Whether a tab can be closed must agree with its id, also for stored entries that do not say.
    for (const TabRecord &tab : restarted->openTabs())
        QCOMPARE(tab.closable, TabTitles::isClosable(tab.id));
}

// The store needs no widgets, so a core application is enough to run these tests.
QTEST_GUILESS_MAIN(TestWorkspaceStore)
#include "tst_workspacestore.moc"
