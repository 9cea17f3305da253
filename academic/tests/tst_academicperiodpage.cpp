// The academic period screen against a scripted server: what each pane shows
// for the replies it gets, and the form checks made before anything is sent.
#include "academic/period/academicperiodpage.h"
#include "academic/period/createsectiondialog.h"
#include "academic/period/createsessiondialog.h"
#include "academic/period/createtermdialog.h"
#include "academic/tests/academicperioddriver.h"
#include "kit/cardgrid.h"
#include "kit/errorbanner.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "workspace/workspacestore.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using AcademicPeriodRules::Pane;

namespace {

// Builds the body of a GET /session reply with count sessions, or an empty array when count is 0.
// The years step with the index and the first record is the active one: index 1 gives id s1, title
// 2001/2002, dates 2001-09-08 to 2002-07-24 and status inactive. Tests below rely on these ids and
// titles, for example on s1 being 2001/2002. The otherName is left empty so that the joining of
// names is exercised too.
QByteArray sessionsBody(int count)
{
    QByteArray records;
    for (int index = 0; index < count; ++index) {
        records += (index ? "," : "")
            + QStringLiteral(R"({"_id":"s%1","session":"%2/%3","openDate":"%2-09-08T00:00:00.000Z",)"
                             R"("closeDate":"%3-07-24T00:00:00.000Z","status":"%4",)"
                             R"("createdBy":{"firstName":"Ada","otherName":"","surname":"Okafor"}})")
                  .arg(index)
                  .arg(2000 + index)
                  .arg(2001 + index)
                  .arg(index == 0 ? u"active"_s : u"inactive"_s)
                  .toUtf8();
    }
    return R"({"sessions":[)" + records + "]}";
}

// Builds the body of a GET /section reply: ids x0, x1 and so on, names "Section 0", "Section 1",
// all active. The records carry no code, so any code a card shows comes from the page itself.
QByteArray sectionsBody(int count)
{
    QByteArray records;
    for (int index = 0; index < count; ++index)
        records += (index ? "," : "") + QByteArray(R"({"_id":"x)") + QByteArray::number(index)
            + R"(","name":"Section )" + QByteArray::number(index) + R"(","status":"active"})";
    return R"({"sections":[)" + records + "]}";
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so a route,
// cached list or queued write from one case cannot reach the next. The pages hold on to the stores
// made in init(), so each test keeps its page in a local that is gone before cleanup() runs.
class TestAcademicPeriodPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsTheListsAndTheirCounts();
    void failedLoadShowsTheFallback_data();
    void failedLoadShowsTheFallback();
    void missingTermsAreNoTerms();
    void createTermNeedsASession();
    void badSessionTitleIsNeverSent_data();
    void badSessionTitleIsNeverSent();
    void paneFollowsTheActiveTab();
    void sectionsPageByTheChosenSize();
    void cachedListsShowTheOfflineNotice();
    void unreadableListShowsItsCachedCopyUntilItsOwnReload();
    // The three write tests share one table of rows, so a new kind of record is added once, in
    // addWriteRows(), and runs online, offline and refused.
    void createsOnlineThenReloads_data() { addWriteRows(); }
    void createsOnlineThenReloads();
    void createsOfflineIntoTheQueue_data() { addWriteRows(); }
    void createsOfflineIntoTheQueue();
    void refusalKeepsTheDialogOpen_data() { addWriteRows(); }
    void refusalKeepsTheDialogOpen();
    void offlineActivationSetsThePeriodAtOnce();

private:
    static void addWriteRows();
    std::unique_ptr<AcademicPeriodPage> openPage(const QString &tabId = u"session"_s);

    // Each of these is built from the ones above it: the stores take the server's URL and the
    // folder's path, the workspace takes the stores' settings. Keep the order when adding one.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<WorkspaceStore> m_workspace;
};

// Sets up the usual world: two sessions, no terms and three sections. A test that needs something
// else calls route() again for the same method and path, before opening the page or refreshing it.
void TestAcademicPeriodPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/session", ScriptedResponse { 200, sessionsBody(2) });
    m_server->route("GET", "/term", ScriptedResponse { 200, R"({"terms":[]})" });
    m_server->route("GET", "/section", ScriptedResponse { 200, sectionsBody(3) });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_workspace = std::make_unique<WorkspaceStore>(m_stores->settings);
}

// Tears down in the reverse order of init(), so that the workspace goes before the settings it
// refers to and the stores before the folder they write in.
void TestAcademicPeriodPage::cleanup()
{
    m_workspace.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// Opens the page on the given tab and waits for its lists to load. QVERIFY expands to a plain
// return, which does not compile in a function returning a pointer, so a load that never settles
// is logged as a warning and the caller's own checks then fail.
std::unique_ptr<AcademicPeriodPage> TestAcademicPeriodPage::openPage(const QString &tabId)
{
    auto page = std::make_unique<AcademicPeriodPage>(m_stores->api, m_stores->queue, m_stores->school,
                                                     *m_workspace, tabId);
    page->resize(1200, 800);
    // The page has to be shown, because isVisible() is false for every child of a hidden window
    // and the tests ask it of banners, notices and labels.
    page->show();
    if (!AcademicPeriodDriver::settle(*page))
        qWarning("the lists did not load");
    return page;
}

void TestAcademicPeriodPage::showsTheListsAndTheirCounts()
{
    // A session without a term, so the badge has to put a dash in the term's place.
    m_stores->school.setAcademicPeriod(u"2000/2001"_s, std::nullopt);
    const auto page = openPage();
    const QList<QPushButton *> chooser
        = page->findChild<QWidget *>(u"paneChooser"_s)->findChildren<QPushButton *>();
    QCOMPARE(chooser.size(), 3);
    QCOMPARE(chooser.at(0)->text(), u"Academic Sessions (2)"_s);
    QCOMPARE(chooser.at(1)->text(), u"Academic Terms (0)"_s);
    QCOMPARE(chooser.at(2)->text(), u"School Sections (3)"_s);
    QCOMPARE(page->createButton()->text(), u"Create Session"_s);

    // Row 0 is 2000/2001, which is active both in the reply and in the school store, and row 1 is
    // neither, so the two action buttons must differ. The timestamps are cut to their date, and
    // the empty otherName leaves no double space in "Ada Okafor".
    const RecordTable *table = page->sessionsPane();
    QCOMPARE(table->rowsShown(), 2);
    QCOMPARE(table->textShown(0, 0), u"2000/2001"_s);
    QCOMPARE(table->textShown(0, 1), u"2000-09-08"_s);
    QCOMPARE(table->textShown(0, 2), u"2001-07-24"_s);
    QCOMPARE(table->textShown(0, 3), u"Ada Okafor"_s);
    QCOMPARE(AcademicPeriodDriver::actionText(table, 0), u"Current Active"_s);
    QCOMPARE(AcademicPeriodDriver::actionText(table, 1), u"Make Active"_s);
    QVERIFY(page->findChild<QLabel *>(u"badge"_s)->isVisible());
    QCOMPARE(page->findChild<QLabel *>(u"badge"_s)->text(), u"Active: 2000/2001 • —"_s);

    // The badge is read straight after the store changes, with no wait between, so the page must
    // follow the store's change at once and without a reload.
    m_stores->school.setAcademicPeriod(u"2000/2001"_s, u"First Term"_s);
    QCOMPARE(page->findChild<QLabel *>(u"badge"_s)->text(), u"Active: 2000/2001 • First Term"_s);
    QVERIFY(!page->errorBanner()->isVisible());
    QVERIFY(!page->offlineNotice()->isVisible());
}

// Each row breaks one list and leaves the other two as init() set them. An empty object carries no
// message, so the banner falls back to the sentence for that list; the last row shows that a
// message from the server wins over it.
void TestAcademicPeriodPage::failedLoadShowsTheFallback_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sessions") << QByteArray("/session") << QByteArray("{}")
                              << u"Failed to load academic sessions."_s;
    QTest::newRow("terms") << QByteArray("/term") << QByteArray("{}") << u"Failed to load academic terms."_s;
    QTest::newRow("sections") << QByteArray("/section") << QByteArray("{}")
                              << u"Failed to load school sections."_s;
    QTest::newRow("server message") << QByteArray("/section")
                                    << QByteArray(R"({"message":"Storage is busy."})")
                                    << u"Storage is busy."_s;
}

void TestAcademicPeriodPage::failedLoadShowsTheFallback()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    m_server->route("GET", path, ScriptedResponse { 500, body });
    const auto page = openPage();
    QVERIFY(page->errorBanner()->isVisible());
    QCOMPARE(page->errorBanner()->message(), shown);

    // A reload that succeeds takes the banner away.
    m_server->route("GET", path, ScriptedResponse { 200, R"({"sessions":[],"terms":[],"sections":[]})" });
    // The reply just set has all three keys, so one body serves whichever path the row broke.
    page->refreshButton()->click();
    QVERIFY(AcademicPeriodDriver::settle(*page));
    QVERIFY(!page->errorBanner()->isVisible());
}

// A 404 for the terms counts as an empty list and not as a failure: the pane stops loading and
// shows its empty title, and the server's message stays out of the banner. Compare
// failedLoadShowsTheFallback(), where a 500 on the same path raises it.
void TestAcademicPeriodPage::missingTermsAreNoTerms()
{
    m_server->route("GET", "/term", ScriptedResponse { 404, R"({"message":"No term found."})" });
    const auto page = openPage(u"term"_s);
    QCOMPARE(page->pane(), Pane::Terms);
    QVERIFY(!page->errorBanner()->isVisible());
    QVERIFY(!page->termsPane()->isLoading());
    const QLabel *empty = page->termsPane()->findChild<QLabel *>(u"emptyTitle"_s);
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(empty->text(), u"No academic terms yet"_s);
}

// A term belongs to a session, so the create button is off on the Terms pane while no session is
// listed. The rule is the Terms pane's own: on the Sections pane the same button is on.
void TestAcademicPeriodPage::createTermNeedsASession()
{
    m_server->route("GET", "/session", ScriptedResponse { 200, R"({"sessions":[]})" });
    const auto page = openPage(u"term"_s);
    QCOMPARE(page->createButton()->text(), u"Create Term"_s);
    QVERIFY(!page->createButton()->isEnabled());

    page->setPane(Pane::Sections);
    QVERIFY(page->createButton()->isEnabled());

    // The refresh is clicked with the Sections pane showing, so it has to fetch the sessions as
    // well for the Terms pane to allow a term afterwards.
    m_server->route("GET", "/session", ScriptedResponse { 200, sessionsBody(1) });
    page->refreshButton()->click();
    QVERIFY(AcademicPeriodDriver::settle(*page));
    page->setPane(Pane::Terms);
    QVERIFY(page->createButton()->isEnabled());
}

// Titles the form must turn down: the wrong separator, years of two digits, and spaces alone. The
// accepted form is the one addWriteRows() uses, 2025/2026.
void TestAcademicPeriodPage::badSessionTitleIsNeverSent_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("dash") << u"2025-2026"_s;
    QTest::newRow("short years") << u"25/26"_s;
    QTest::newRow("blank") << u"   "_s;
}

void TestAcademicPeriodPage::badSessionTitleIsNeverSent()
{
    QFETCH(QString, title);
    const auto page = openPage();
    // The dates are in order and match a 2025/2026 session, which leaves the title as the reason
    // for the refusal.
    AcademicPeriodDriver::saveSession(*page, title, QDate(2025, 9, 8), QDate(2026, 7, 24));
    QVERIFY(page->sessionDialog()->isOpen());
    QVERIFY(!AcademicPeriodDriver::dialogError(*page).isEmpty());
    // A request leaves through the event loop, so it needs a moment to reach the server before its
    // absence means anything. The queue is checked too, since a write can end up there instead of
    // on the wire.
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo("/session/create").isEmpty());
    QVERIFY(m_stores->queue.mutations().isEmpty());
}

void TestAcademicPeriodPage::paneFollowsTheActiveTab()
{
    const auto page = openPage(u"section"_s);
    QCOMPARE(page->pane(), Pane::Sections);
    QCOMPARE(page->createButton()->text(), u"Create Section"_s);
    m_workspace->openTab(u"term"_s);
    QCOMPARE(page->pane(), Pane::Terms);
    // A tab that is none of this page's panes leaves the pane where it was, on the terms.
    m_workspace->openTab(u"students"_s);
    QCOMPARE(page->pane(), Pane::Terms);

    // The chooser changes the pane, not the tab.
    page->findChild<QWidget *>(u"paneChooser"_s)->findChildren<QPushButton *>().at(0)->click();
    QCOMPARE(page->pane(), Pane::Sessions);
    QCOMPARE(m_workspace->activeTabId(), u"students"_s);
}

// Ten sections, so that each page size gives a different number of cards: 8 at first, all 10 with
// the last choice and 4 with the first.
void TestAcademicPeriodPage::sectionsPageByTheChosenSize()
{
    m_server->route("GET", "/section", ScriptedResponse { 200, sectionsBody(10) });
    const auto page = openPage(u"section"_s);
    QCOMPARE(page->sectionsPane()->cards().size(), 8);
    const QWidget *first = page->sectionsPane()->cards().first();
    // The section is named "Section 0" and has no code in its record, so both the tile and the
    // code label show the S made by the page.
    QCOMPARE(first->findChild<QLabel *>(u"sectionTile"_s)->text(), u"S"_s);
    QCOMPARE(first->findChild<QLabel *>(u"sectionCode"_s)->text(), u"Code: S"_s);

    auto *sizes = page->sectionsPane()->findChild<QComboBox *>();
    QVERIFY(sizes && sizes->isVisible());
    QCOMPARE(sizes->count(), 3);
    sizes->setCurrentIndex(2);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the test
    // sends the signal itself.
    Q_EMIT sizes->activated(2);
    QCOMPARE(page->sectionsPane()->cards().size(), 10);
    sizes->setCurrentIndex(0);
    Q_EMIT sizes->activated(0);
    QCOMPARE(page->sectionsPane()->cards().size(), 4);
}

void TestAcademicPeriodPage::cachedListsShowTheOfflineNotice()
{
    {
        // This first page loads online and fills the cache. The braces end it before the server
        // closes, so the second page has to start from the saved copy.
        const auto page = openPage();
        QVERIFY(!page->offlineNotice()->isVisible());
    }
    m_server->close();
    const auto page = openPage();
    QVERIFY(page->offlineNotice()->isVisible());
    // The text goes on with the time of saving, which differs from run to run, so just the start
    // is compared.
    QVERIFY(page->offlineNotice()->text().startsWith(u"You're offline. Showing data saved at "_s));
    QCOMPARE(page->sessionsPane()->rowsShown(), 2);
    QVERIFY(!page->errorBanner()->isVisible());
}

// The columns are the kind that save() and listsNewRecord() switch on, the path the POST goes to,
// the body it must carry and the list the server gives once the record exists. The forms differ in
// their dates: a session sends full timestamps, a term plain days such as 2025-12-12. The term
// names session 2001/2002 because that is the second one sessionsBody(2) lists.
void TestAcademicPeriodPage::addWriteRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("listed");
    QTest::newRow("session")
        << u"session"_s << QByteArray("/session/create")
        << QByteArray(R"({"closeDate":"2026-07-24T00:00:00.000Z",)"
                      R"("openDate":"2025-09-08T00:00:00.000Z","session":"2025/2026"})")
        << QByteArray(R"({"sessions":[{"_id":"n1","session":"2025/2026","status":"inactive"}]})");
    QTest::newRow("term") << u"term"_s << QByteArray("/term")
                          << QByteArray(R"({"closeDate":"2025-12-12","openDate":"2025-09-08",)"
                                        R"("session":"2001/2002","term":"2nd"})")
                          << QByteArray(R"({"terms":[{"_id":"n1","term":"2nd","session":"2001/2002"}]})");
    QTest::newRow("section") << u"section"_s << QByteArray("/section/create")
                             << QByteArray(R"({"name":"Senior Secondary School"})")
                             << QByteArray(R"({"sections":[{"_id":"n1","name":"Senior Secondary School"}]})");
}

namespace {

// Fills in and saves the dialog for the kind. The session title and the section name are typed
// with spaces around them while the payloads in addWriteRows() have none, so the payload checks
// also prove the trimming: " 2025/2026 " must leave as "2025/2026".
void save(AcademicPeriodPage &page, const QString &kind)
{
    if (kind == "session"_L1)
        AcademicPeriodDriver::saveSession(page, u" 2025/2026 "_s, QDate(2025, 9, 8), QDate(2026, 7, 24));
    else if (kind == "term"_L1)
        AcademicPeriodDriver::saveTerm(page, u"2nd"_s, u"2001/2002"_s, QDate(2025, 9, 8),
                                       QDate(2025, 12, 12));
    else
        AcademicPeriodDriver::saveSection(page, u"  Senior Secondary School "_s);
}

bool anyDialogOpen(const AcademicPeriodPage &page)
{
    return page.sessionDialog()->isOpen() || page.termDialog()->isOpen() || page.sectionDialog()->isOpen();
}

// Whether the record the rows of addWriteRows() create is listed.
bool listsNewRecord(const AcademicPeriodPage &page, const QString &kind)
{
    if (kind == "session"_L1)
        return AcademicPeriodDriver::rowWith(page.sessionsPane(), 0, u"2025/2026"_s) >= 0;
    // Terms are sent as "2nd" but listed as "Second Term", so the row is looked up by the text
    // shown.
    if (kind == "term"_L1)
        return AcademicPeriodDriver::rowWith(page.termsPane(), 0, u"Second Term"_s) >= 0;
    for (const QWidget *card : page.sectionsPane()->cards()) {
        if (card->findChild<QLabel *>(u"cardTitle"_s)->text() == "Senior Secondary School"_L1)
            return true;
    }
    return false;
}

// The path a kind is listed at. For sessions and sections it differs from the path they are
// created at; for terms both are /term.
QByteArray listPath(const QString &kind)
{
    return kind == "session"_L1 ? "/session" : kind == "term"_L1 ? "/term" : "/section";
}

} // namespace

// When a list cannot be read, its saved copy stays on screen along with the error and the offline
// notice, until that same list loads properly. It stands down here because it uses save() and
// anyDialogOpen() from the helpers above.
void TestAcademicPeriodPage::unreadableListShowsItsCachedCopyUntilItsOwnReload()
{
    // The returned page is dropped at once; it is opened for the copy of the lists its load leaves
    // in the cache.
    openPage();
    // The status is 200, so the failure has to be noticed from the HTML body and not from the
    // status.
    ScriptedResponse errorPage { 200, "<html><body><h1>502 Bad Gateway</h1></body></html>" };
    errorPage.contentType = "text/html";
    m_server->route("GET", "/session", errorPage);
    const auto page = openPage();
    QCOMPARE(page->errorBanner()->message(), u"The server sent a reply Quillory could not read."_s);
    QVERIFY(page->errorBanner()->isVisible());
    QCOMPARE(page->sessionsPane()->rowsShown(), 2);
    QVERIFY(page->offlineNotice()->isVisible());
    const QList<QPushButton *> chooser
        = page->findChild<QWidget *>(u"paneChooser"_s)->findChildren<QPushButton *>();
    QCOMPARE(chooser.at(0)->text(), u"Academic Sessions (2)"_s);

    // A section saved and its list reloaded say nothing about the sessions.
    m_server->route("POST", "/section/create", ScriptedResponse { 201, R"({"data":{"_id":"n1"}})" });
    save(*page, u"section"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!anyDialogOpen(*page), 10000);
    QVERIFY(AcademicPeriodDriver::settle(*page));
    QCOMPARE(page->errorBanner()->message(), u"The server sent a reply Quillory could not read."_s);

    // Three sessions this time, so that the fresh list cannot be mistaken for the cached two.
    m_server->route("GET", "/session", ScriptedResponse { 200, sessionsBody(3) });
    page->refreshButton()->click();
    QVERIFY(AcademicPeriodDriver::settle(*page));
    QVERIFY(!page->errorBanner()->isVisible());
    QVERIFY(!page->offlineNotice()->isVisible());
    QCOMPARE(page->sessionsPane()->rowsShown(), 3);
}

void TestAcademicPeriodPage::createsOnlineThenReloads()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, listed);
    m_server->route("GET", "/term", ScriptedResponse { 200, R"({"terms":[]})" });
    m_server->route("GET", "/section", ScriptedResponse { 200, R"({"sections":[]})" });
    // The POST handler itself swaps the list reply, so the new record can be seen only by a GET
    // made after the POST. That makes its appearance proof of a reload. The handler runs later,
    // from the event loop, and therefore holds copies of kind and listed.
    m_server->route("POST", path, [this, kind, listed](const RecordedRequest &) {
        m_server->route("GET", listPath(kind), ScriptedResponse { 200, listed });
        return ScriptedResponse { 201, R"({"data":{"_id":"n1"},"message":"Created."})" };
    });
    const auto page = openPage();
    // Guards the check at the end: the record must not be listed before it is created.
    QVERIFY(!listsNewRecord(*page, kind));
    save(*page, kind);
    QTRY_VERIFY_WITH_TIMEOUT(!anyDialogOpen(*page), 10000);
    QVERIFY(AcademicPeriodDriver::settle(*page));

    QList<RecordedRequest> sent = m_server->requestsTo(path);
    // Terms are listed and created at the same path, so the page's GET requests are recorded there
    // too and have to be taken out before counting.
    sent.removeIf([](const RecordedRequest &request) { return request.method != "POST"; });
    QCOMPARE(sent.size(), 1);
    // Parsed documents are compared, so key order and spacing do not matter.
    QCOMPARE(QJsonDocument::fromJson(sent.first().body), QJsonDocument::fromJson(payload));
    QVERIFY2(listsNewRecord(*page, kind), "the new record is listed after the silent reload");
    QVERIFY(m_stores->queue.mutations().isEmpty());
}

// The page loads online and the server closes before the save. The dialog must close as it does
// after a success, with the write waiting in the queue and the lists unchanged until the server
// has it.
void TestAcademicPeriodPage::createsOfflineIntoTheQueue()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, payload);
    const auto page = openPage();
    m_server->close();
    save(*page, kind);
    QTRY_VERIFY_WITH_TIMEOUT(!anyDialogOpen(*page), 10000);
    QVERIFY(AcademicPeriodDriver::settle(*page));
    QVERIFY2(!listsNewRecord(*page, kind), "a queued write is not listed");
    QVERIFY(page->offlineNotice()->isVisible());

    QCOMPARE(m_stores->queue.mutations().size(), 1);
    const QueuedMutation &queued = m_stores->queue.mutations().first();
    QCOMPARE(queued.feature, u"general"_s);
    QCOMPARE(queued.operation, u"CREATE"_s);
    QCOMPARE(queued.method, u"POST"_s);
    QCOMPARE(queued.path, QString::fromLatin1(path));
    // The queue keeps the body as a JSON value, equal to what the online test sees on the wire, so
    // one payload column serves both.
    QCOMPARE(queued.payload, QJsonValue(QJsonDocument::fromJson(payload).object()));
    QCOMPARE(queued.status, MutationStatus::Pending);
}

// A refusal is an answer from the server, unlike a lost connection, so the write is not queued and
// the dialog stays open with the reason.
void TestAcademicPeriodPage::refusalKeepsTheDialogOpen()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, path);
    m_server->route("POST", path, ScriptedResponse { 409, R"({"message":"That one already exists."})" });
    const auto page = openPage();
    save(*page, kind);
    QTRY_COMPARE_WITH_TIMEOUT(AcademicPeriodDriver::dialogError(*page), u"That one already exists."_s, 10000);
    QVERIFY(anyDialogOpen(*page));
    QVERIFY(m_stores->queue.mutations().isEmpty());

    // Without a message the dialog gives its own sentence; reopening clears it.
    m_server->route("POST", path, ScriptedResponse { 422, "{}" });
    save(*page, kind);
    const QString fallback = kind == "session"_L1 ? u"Could not create session."_s
        : kind == "term"_L1                       ? u"Could not create term."_s
                                                  : u"Could not create section."_s;
    // The first message is still the dialog's text until the second reply is handled, so this
    // waits for the new sentence and does not compare at once.
    QTRY_COMPARE_WITH_TIMEOUT(AcademicPeriodDriver::dialogError(*page), fallback, 10000);
}

// Making a session and then a term active without a server changes the school store right away and
// queues both requests in the order they were made.
void TestAcademicPeriodPage::offlineActivationSetsThePeriodAtOnce()
{
    // The two terms give their session in different shapes, a plain title and a nested object. The
    // test activates the nested one, t2, and the title 2001/2002 must be found inside it.
    m_server->route(
        "GET", "/term",
        ScriptedResponse {
            200,
            R"({"terms":[{"_id":"t1","term":"1st","session":"2001/2002","status":"active"},)"
            R"({"_id":"t2","term":"3rd","session":{"_id":"s1","session":"2001/2002"},"status":"inactive"}]})" });
    m_stores->school.setAcademicPeriod(u"2000/2001"_s, u"First Term"_s);
    const auto page = openPage();
    m_server->close();

    const RecordTable *sessions = page->sessionsPane();
    AcademicPeriodDriver::makeActiveButton(sessions,
                                           AcademicPeriodDriver::rowWith(sessions, 0, u"2001/2002"_s))
        ->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_stores->school.currentSession(), std::optional(u"2001/2002"_s), 10000);
    // The first term of 2000/2001 does not come along into 2001/2002.
    QCOMPARE(m_stores->school.currentTerm(), std::optional<QString>());

    const RecordTable *terms = page->termsPane();
    AcademicPeriodDriver::makeActiveButton(terms, AcademicPeriodDriver::rowWith(terms, 0, u"Third Term"_s))
        ->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_stores->school.currentTerm(), std::optional(u"Third Term"_s), 10000);
    // Activating the term keeps the session it belongs to, which here is the one just made active.
    QCOMPARE(m_stores->school.currentSession(), std::optional(u"2001/2002"_s));

    QCOMPARE(m_stores->queue.mutations().size(), 2);
    const QueuedMutation &session = m_stores->queue.mutations().at(0);
    // Activation of a session goes through the deactivate path too; the status in the query says
    // which way it goes. The request has no body, hence the undefined payload.
    QCOMPARE(session.path, u"/session/deactivate/s1?status=active"_s);
    QCOMPARE(session.method, u"PATCH"_s);
    QCOMPARE(session.operation, u"UPDATE"_s);
    QCOMPARE(session.entityId, std::optional(u"s1"_s));
    QVERIFY(session.payload.isUndefined());
    const QueuedMutation &term = m_stores->queue.mutations().at(1);
    QCOMPARE(term.path, u"/term/t2?status=active"_s);
    // A term carries the status twice, in the query and in the body.
    QCOMPARE(term.payload, QJsonValue(QJsonObject { { u"status"_s, u"active"_s } }));
    QCOMPARE(term.feature, u"general"_s);
}

// The class has Q_OBJECT in a .cpp file, so the generated .moc must be included here for its slots
// to be found and linked.
QTEST_MAIN(TestAcademicPeriodPage)
#include "tst_academicperiodpage.moc"
