// The academic period screen end to end: the real client stores against the
// reference server, behind a proxy that can take the server away.
#include "academic/period/academicperiodpage.h"
#include "academic/period/createsectiondialog.h"
#include "academic/period/createsessiondialog.h"
#include "academic/period/createtermdialog.h"
#include "academic/period/periodeditors.h"
#include "academic/tests/academicperioddriver.h"
#include "core/views/offlinechangespanel.h"
#include "kit/cardgrid.h"
#include "kit/datefield.h"
#include "kit/modaldialog.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"
#include "kit/writeeditors.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"
#include "workspace/workspacestore.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using AcademicPeriodRules::Pane;

namespace {

// A session of the test's own with its first term, so terms can be created and activated under it.
const QString ownSession = u"2030/2031"_s;

// Both columns must match, because a term name repeats from session to session: "First Term"
// stands under 2024/2025 as well as under 2030/2031. The name is the displayed one, not the "1st"
// of the payload. Gives -1 when no row matches.
int termRow(const RecordTable *table, const QString &term, const QString &session)
{
    for (int row = 0; row < table->rowsShown(); ++row) {
        if (table->textShown(row, 0) == term && table->textShown(row, 1) == session)
            return row;
    }
    return -1;
}

// Expects a cardTitle label on each card; the titles are compared whole and with case.
bool hasSectionCard(const CardGrid *pane, const QString &name)
{
    for (const QWidget *card : pane->cards()) {
        if (card->findChild<QLabel *>(u"cardTitle"_s)->text() == name)
            return true;
    }
    return false;
}

} // namespace

// One server, proxy and client serve the whole run, while init opens a new page for each data row
// and cleanup empties the queue and brings the server back. What a test creates stays on the
// server, so each creating test needs names that no earlier one has used. The tests also rely on
// records outliving a server restart: 2030/2031 is created once and is still needed after several
// stops.
class TestAcademicPeriodEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void createsOnline_data();
    void createsOnline();
    void createsOffline_data();
    void createsOffline();
    void refusalKeepsTheDialogOpen_data();
    void refusalKeepsTheDialogOpen();
    void activationsSetTheSchoolPeriod();
    void offlineActivationsSetThePeriodAtOnce_data();
    void offlineActivationsSetThePeriodAtOnce();
    void yearSetUpOfflineReachesTheServerAfterARestart();
    void refusedSessionHoldsItsTermUntilCorrected();

private:
    // Builds the client again over the same folder, as the next start of the program does.
    void restartClient();
    // Only builds and shows the page; the caller waits with settle before reading its lists.
    void openPage();
    // How many records of a list on the server have field equal to value; -1 when unread.
    int onServer(const QString &path, const QString &key,
                 const std::function<bool(const QJsonObject &)> &match);
    // Stops the server: the proxy's kept-alive connections would still reach it otherwise.
    void goOffline();
    // The kind is "session", "term" or "section", as in the data rows; terms are looked up under
    // ownSession only.
    bool shows(const QString &kind, const QString &name) const;
    void save(const QString &kind, const QString &name);

    // The client's stores come after the server, the proxy and the folder they depend on, so they
    // are destroyed before them.
    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<WorkspaceStore> m_workspace;
    std::unique_ptr<AcademicPeriodPage> m_page;
    // True from goOffline until the server runs again. A test that restarts the server itself must
    // clear it, or cleanup would restart a running server.
    bool m_serverStopped = false;
};

void TestAcademicPeriodEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    // The server's port can be read only once it has started; the client never sees it, as it
    // knows just the proxy's address.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    // The catalog belongs to this client's queue, so restartClient has to fill it again for the
    // new one.
    for (WriteKind &kind : AcademicPeriodRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    m_workspace = std::make_unique<WorkspaceStore>(m_client->settings);
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    const auto signedIn = QuilloryTest::waitFor(std::move(signingIn));
    QVERIFY2(signedIn.ok(), qPrintable(signedIn.ok() ? QString() : signedIn.error().message));
    // The set-up uses the same write descriptors as the screen but posts them straight to the
    // server, so nothing passes through the queue and a refusal stops the run here.
    const WriteDescriptor session
        = AcademicPeriodRules::createSessionWrite(ownSession, QDate(2030, 9, 1), QDate(2031, 7, 20));
    auto creatingSession = m_client->api.post(session.path, session.payload);
    QVERIFY(QuilloryTest::waitFor(std::move(creatingSession)).ok());
    // Sent after the session, which it names by title and which must therefore exist. The tables
    // show this term as "First Term" of 2030/2031.
    const WriteDescriptor term
        = AcademicPeriodRules::createTermWrite(u"1st"_s, ownSession, QDate(2030, 9, 8), QDate(2030, 12, 12));
    auto creatingTerm = m_client->api.post(term.path, term.payload);
    QVERIFY(QuilloryTest::waitFor(std::move(creatingTerm)).ok());
}

void TestAcademicPeriodEndToEnd::cleanupTestCase()
{
    // The workspace holds on to the client's settings, so it goes before the client, and the
    // server stops last.
    m_workspace.reset();
    m_client.reset();
    m_server.terminate();
}

void TestAcademicPeriodEndToEnd::init()
{
    // Read afresh for each test, since the server may have been restarted in between.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    openPage();
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
}

void TestAcademicPeriodEndToEnd::openPage()
{
    m_page = std::make_unique<AcademicPeriodPage>(m_client->api, m_client->queue, m_client->school,
                                                  *m_workspace, u"session"_s);
    m_page->resize(1280, 900);
    m_page->show();
}

void TestAcademicPeriodEndToEnd::restartClient()
{
    // The users go before what they use: the page before the workspace and the client, the
    // workspace before the client's settings. The old client is gone before the new one opens the
    // folder, so only what was stored there can carry over.
    m_page.reset();
    m_workspace.reset();
    m_client.reset();
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    for (WriteKind &kind : AcademicPeriodRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    m_workspace = std::make_unique<WorkspaceStore>(m_client->settings);
    QuilloryTest::waitFor(m_client->cache.hydrate());
    // Takes up the stored sign-in instead of logging in again, which is needed here because the
    // server is down when the year set-up test restarts the client.
    QuilloryTest::waitFor(m_client->auth.initAuth());
    openPage();
}

// Reads through the client's own api and counts the matching records under the given key. A
// missing key counts as an empty list and gives 0, not -1.
int TestAcademicPeriodEndToEnd::onServer(const QString &path, const QString &key,
                                         const std::function<bool(const QJsonObject &)> &match)
{
    // Asks for at most 100 records, so a match beyond that would not be counted.
    auto reading = m_client->api.get(path, { { { u"limit"_s, 100 } } });
    const ApiResult result = QuilloryTest::waitFor(std::move(reading));
    // An answer from the offline cache says nothing about the server, so it counts as unread. The
    // tests expect 1, so -1 fails them.
    if (!result || result.value().fromOfflineCache)
        return -1;
    const QJsonArray records = result.value().data.toObject().value(key).toArray();
    return int(std::count_if(records.cbegin(), records.cend(),
                             [&match](const QJsonValue &record) { return match(record.toObject()); }));
}

void TestAcademicPeriodEndToEnd::cleanup()
{
    m_page.reset();
    // Emptied before the server comes back, so that writes left by an offline test, or by one that
    // failed half-way, are not replayed into the next test.
    m_client->queue.clearQueue();
    // A failed check leaves a test early, so the flag, not the test, decides whether the server
    // must be started here.
    if (m_serverStopped) {
        QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
        m_serverStopped = false;
    }
    m_proxy.setUpstreamPort(quint16(m_server.port()));
}

void TestAcademicPeriodEndToEnd::goOffline()
{
    // Port 0 leaves the proxy without a server to pass requests to, and it is set before the
    // server goes down.
    m_proxy.setUpstreamPort(0);
    // The server must end with exit code 0; only then is it marked as stopped.
    QCOMPARE(m_server.terminate(), 0);
    m_serverStopped = true;
}

bool TestAcademicPeriodEndToEnd::shows(const QString &kind, const QString &name) const
{
    if (kind == "session"_L1)
        return AcademicPeriodDriver::rowWith(m_page->sessionsPane(), 0, name) >= 0;
    // Turns the payload's name into the displayed one before the search, as "1st" is listed as
    // "First Term".
    if (kind == "term"_L1)
        return termRow(m_page->termsPane(), AcademicPeriodRules::termDisplayName(name), ownSession) >= 0;
    // Any other kind is taken as a section, here and in save.
    return hasSectionCard(m_page->sectionsPane(), name);
}

void TestAcademicPeriodEndToEnd::save(const QString &kind, const QString &name)
{
    // The dates are fixed because createsOffline_data spells them out in its expected payloads;
    // change them in both places.
    if (kind == "session"_L1)
        AcademicPeriodDriver::saveSession(*m_page, name, QDate(2025, 9, 8), QDate(2026, 7, 24));
    else if (kind == "term"_L1)
        AcademicPeriodDriver::saveTerm(*m_page, name, ownSession, QDate(2025, 9, 8), QDate(2025, 12, 12));
    else
        AcademicPeriodDriver::saveSection(*m_page, name);
}

// The names must be new to the server, since the test first checks that they are not listed.
// 2030/2031 already has its 1st term, so the term row takes the 2nd and leaves the 3rd for the
// offline test.
void TestAcademicPeriodEndToEnd::createsOnline_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("session") << u"session"_s << u"2027/2028"_s;
    QTest::newRow("term") << u"term"_s << u"2nd"_s;
    QTest::newRow("section") << u"section"_s << u"Evening School"_s;
}

void TestAcademicPeriodEndToEnd::createsOnline()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QVERIFY(!shows(kind, name));
    save(kind, name);
    // Just one dialog was opened, but testing all three lets a single condition serve every kind.
    // An open dialog would mean that the save is still running or was refused.
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->sessionDialog()->isOpen() && !m_page->termDialog()->isOpen()
                                 && !m_page->sectionDialog()->isOpen(),
                             15000);
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    QVERIFY2(shows(kind, name), "the new record is listed after the silent reload");
    // An online write goes straight to the server and leaves nothing in the queue.
    QVERIFY(m_client->queue.mutations().isEmpty());
    QVERIFY(!m_page->offlineNotice()->isVisible());
    QVERIFY2(!m_page->writeNotice()->isVisible(), "a sent write needs no notice: the row shows it");
}

void TestAcademicPeriodEndToEnd::createsOffline_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("payload");
    // Sessions send their dates as UTC midnight timestamps, while the term below sends plain days:
    // 8 September 2025 becomes "2025-09-08T00:00:00.000Z" here and "2025-09-08" there.
    QTest::newRow("session") << u"session"_s << u"2028/2029"_s << u"/session/create"_s
                             << QJsonValue(QJsonObject { { u"session"_s, u"2028/2029"_s },
                                                         { u"openDate"_s, u"2025-09-08T00:00:00.000Z"_s },
                                                         { u"closeDate"_s, u"2026-07-24T00:00:00.000Z"_s } });
    QTest::newRow("term") << u"term"_s << u"3rd"_s << u"/term"_s
                          << QJsonValue(QJsonObject { { u"term"_s, u"3rd"_s },
                                                      { u"session"_s, ownSession },
                                                      { u"openDate"_s, u"2025-09-08"_s },
                                                      { u"closeDate"_s, u"2025-12-12"_s } });
    QTest::newRow("section") << u"section"_s << u"Weekend School"_s << u"/section/create"_s
                             << QJsonValue(QJsonObject { { u"name"_s, u"Weekend School"_s } });
}

void TestAcademicPeriodEndToEnd::createsOffline()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QJsonValue, payload);
    // The page has already loaded its lists in init, so only the save meets the missing server.
    goOffline();
    save(kind, name);
    // The dialog closes offline too: a write that reached the queue counts as saved.
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->sessionDialog()->isOpen() && !m_page->termDialog()->isOpen()
                                 && !m_page->sectionDialog()->isOpen(),
                             15000);
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    QVERIFY2(!shows(kind, name), "a queued write is not listed");
    QVERIFY(m_page->offlineNotice()->isVisible());
    QVERIFY2(m_page->writeNotice()->isQueuedShown(), "the user is told where the change is");

    QCOMPARE(m_client->queue.mutations().size(), 1);
    const QueuedMutation &queued = m_client->queue.mutations().first();
    QCOMPARE(queued.feature, u"general"_s);
    QCOMPARE(queued.operation, u"CREATE"_s);
    QCOMPARE(queued.method, u"POST"_s);
    QCOMPARE(queued.path, path);
    // The payload is compared whole, so an added or missing key fails the row.
    QCOMPARE(queued.payload, payload);
    QCOMPARE(queued.status, MutationStatus::Pending);
}

// Both names are already in the seeded data, and the message is the server's own text, which must
// reach the dialog unchanged.
void TestAcademicPeriodEndToEnd::refusalKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("session") << u"session"_s << u"2025/2026"_s << u"The session 2025/2026 already exists."_s;
    QTest::newRow("section") << u"section"_s << u"Primary School"_s
                             << u"A section named Primary School already exists."_s;
}

void TestAcademicPeriodEndToEnd::refusalKeepsTheDialogOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, message);
    save(kind, name);
    QTRY_COMPARE_WITH_TIMEOUT(AcademicPeriodDriver::dialogError(*m_page), message, 15000);
    // There is no term row, so only the session and section dialogs can be the open one.
    QVERIFY(m_page->sessionDialog()->isOpen() || m_page->sectionDialog()->isOpen());
    // A refusal is an answer from the server, so the write must not be kept for a later try.
    QVERIFY(m_client->queue.mutations().isEmpty());
}

void TestAcademicPeriodEndToEnd::activationsSetTheSchoolPeriod()
{
    // The steps build on each other: two terms of 2025/2026 in turn, then another session, then a
    // term of that session. Each step waits for the client's own period to change before it reads
    // the page.
    const RecordTable *terms = m_page->termsPane();
    const int third = termRow(terms, u"Third Term"_s, u"2025/2026"_s);
    QVERIFY(third >= 0);
    AcademicPeriodDriver::makeActiveButton(terms, third)->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->school.currentTerm(), std::optional(u"Third Term"_s), 15000);
    QCOMPARE(m_client->school.currentSession(), std::optional(u"2025/2026"_s));
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    // The row is looked up again, because the reload after the activation may have moved it.
    QCOMPARE(AcademicPeriodDriver::actionText(terms, termRow(terms, u"Third Term"_s, u"2025/2026"_s)),
             u"Current Active"_s);

    const int second = termRow(terms, u"Second Term"_s, u"2025/2026"_s);
    AcademicPeriodDriver::makeActiveButton(terms, second)->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->school.currentTerm(), std::optional(u"Second Term"_s), 15000);
    QCOMPARE(m_client->school.currentSession(), std::optional(u"2025/2026"_s));
    QCOMPARE(m_page->findChild<QLabel *>(u"badge"_s)->text(), u"Active: 2025/2026 • Second Term"_s);

    const RecordTable *sessions = m_page->sessionsPane();
    // A session is found by its name alone in the first column; a term needs termRow, which
    // compares the session as well.
    AcademicPeriodDriver::makeActiveButton(sessions,
                                           AcademicPeriodDriver::rowWith(sessions, 0, u"2024/2025"_s))
        ->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->school.currentSession(), std::optional(u"2024/2025"_s), 15000);
    // The second term belonged to 2025/2026: the new session has no current term until one is activated.
    QCOMPARE(m_client->school.currentTerm(), std::optional<QString>());
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    QCOMPARE(AcademicPeriodDriver::actionText(sessions,
                                              AcademicPeriodDriver::rowWith(sessions, 0, u"2024/2025"_s)),
             u"Current Active"_s);
    // The next sync down reads the same period from the server instead of bringing the old term back.
    QVERIFY(QuilloryTest::waitFor(m_client->sync.syncDown()));
    QCOMPARE(m_client->school.currentSession(), std::optional(u"2024/2025"_s));
    QCOMPARE(m_client->school.currentTerm(), std::optional<QString>());

    AcademicPeriodDriver::makeActiveButton(terms, termRow(terms, u"First Term"_s, u"2024/2025"_s))->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->school.currentTerm(), std::optional(u"First Term"_s), 15000);
    // After the second sync down the term must still be there: this time the server has a current
    // term to report.
    QVERIFY(QuilloryTest::waitFor(m_client->sync.syncDown()));
    QCOMPARE(m_client->school.currentSession(), std::optional(u"2024/2025"_s));
    QCOMPARE(m_client->school.currentTerm(), std::optional(u"First Term"_s));
    QVERIFY(m_client->queue.mutations().isEmpty());
}

void TestAcademicPeriodEndToEnd::offlineActivationsSetThePeriodAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("session") << u"session"_s;
    QTest::newRow("term") << u"term"_s;
}

void TestAcademicPeriodEndToEnd::offlineActivationsSetThePeriodAtOnce()
{
    QFETCH(QString, kind);
    // Gives both rows the same known start, away from 2030/2031, so the change can be seen
    // whatever period the earlier tests left.
    m_client->school.setAcademicPeriod(u"2025/2026"_s, u"Second Term"_s);
    goOffline();
    const bool session = kind == "session"_L1;
    const RecordTable *table = session ? m_page->sessionsPane() : m_page->termsPane();
    const int row = session ? AcademicPeriodDriver::rowWith(table, 0, ownSession)
                            : termRow(table, u"First Term"_s, ownSession);
    QVERIFY(row >= 0);
    QPushButton *makeActive = AcademicPeriodDriver::makeActiveButton(table, row);
    QVERIFY(makeActive);
    makeActive->click();
    // Both kinds end in 2030/2031, so one wait serves them; what differs is the term, checked
    // next.
    QTRY_COMPARE_WITH_TIMEOUT(m_client->school.currentSession(), std::optional(ownSession), 15000);
    QCOMPARE(m_client->queue.mutations().size(), 1);
    // Another session starts without a term; a term brings its session.
    QCOMPARE(m_client->school.currentTerm(),
             session ? std::optional<QString>() : std::optional(u"First Term"_s));

    const QueuedMutation &queued = m_client->queue.mutations().first();
    QCOMPARE(queued.feature, u"general"_s);
    QCOMPARE(queued.operation, u"UPDATE"_s);
    QCOMPARE(queued.method, u"PATCH"_s);
    QVERIFY(queued.entityId && !queued.entityId->isEmpty());
    // A session gives /session/deactivate/<id>?status=active and a term /term/<id>?status=active.
    // Despite the word in the session's path, the status in the query asks for activation. A
    // session sends no body, which is Undefined here, while a term repeats the status in its body.
    QCOMPARE(queued.path,
             (session ? u"/session/deactivate/"_s : u"/term/"_s) + *queued.entityId + u"?status=active"_s);
    QCOMPARE(queued.payload,
             session ? QJsonValue(QJsonValue::Undefined)
                     : QJsonValue(QJsonObject { { u"status"_s, u"active"_s } }));
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    // The school's period changes at once, but the table keeps showing what was last read from the
    // server, so the button has not turned to "Current Active".
    QCOMPARE(AcademicPeriodDriver::actionText(table, row), u"Make Active"_s);
    QVERIFY(m_page->writeNotice()->isQueuedShown());
}

// The last two test bodies follow below. That works because the class above already declares them
// as slots, and the declaration is all that the main function and the moc code need.
QTEST_MAIN(TestAcademicPeriodEndToEnd)
#include "tst_academicperiodendtoend.moc"

void TestAcademicPeriodEndToEnd::yearSetUpOfflineReachesTheServerAfterARestart()
{
    // A year that no other test uses, so the counts on the server at the end can be exactly 1.
    const QString year = u"2032/2033"_s;
    goOffline();
    save(u"session"_s, year);
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->sessionDialog()->isOpen(), 15000);
    // The session waits, and the term form already offers it.
    m_page->setPane(Pane::Terms);
    QVERIFY(m_page->createButton()->isEnabled());
    AcademicPeriodDriver::saveTerm(*m_page, u"1st"_s, year, QDate(2032, 9, 6), QDate(2032, 12, 10));
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->termDialog()->isOpen(), 15000);
    save(u"section"_s, u"Adult Literacy"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->sectionDialog()->isOpen(), 15000);
    QCOMPARE(m_client->queue.mutations().size(), 3);
    // The writes are queued in the order they were saved. The server has given the session no id
    // yet, so the term refers to it by the local id of the queued session.
    QCOMPARE(m_client->queue.mutations().at(1).payload.toObject().value(u"session"_s).toString(),
             m_client->queue.mutations().at(0).localId);

    // The server is still down, so the three writes can come only from the client's folder.
    restartClient();
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    const auto texts = [](const WaitingStrip *strip) {
        QStringList shown;
        for (const WaitingRow &row : strip->rows())
            shown.append(row.text);
        return shown;
    };
    // The strips are rebuilt from the stored queue. The term's text names 2032/2033 although its
    // payload holds only the local id, so that id must still lead to the waiting session.
    QCOMPARE(texts(m_page->sessionsWaiting()), QStringList { u"New session 2032/2033"_s });
    QCOMPARE(texts(m_page->termsWaiting()), QStringList { u"Term 1st of 2032/2033"_s });
    QCOMPARE(texts(m_page->sectionsWaiting()), QStringList { u"Section Adult Literacy"_s });
    QVERIFY2(!shows(u"session"_s, year), "the list stays as the cache has it");
    // isVisible also depends on the parents, so the pane must be in front; the rows above could be
    // read from any pane.
    m_page->setPane(Pane::Sessions);
    QVERIFY(m_page->sessionsWaiting()->isVisible());
    QCOMPARE(m_page->sessionsWaiting()->rowFrames().size(), 1);

    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    m_serverStopped = false;
    // The proxy needs the port before the client reconnects, or the replay would find no server.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    // The queue is checked right after this with no retry, so the replay must be finished when the
    // wait returns.
    QuilloryTest::waitFor(m_client->sync.reconnect());

    QVERIFY(m_client->queue.mutations().isEmpty());
    // isHidden asks for the strip's own state, so it holds whichever pane is in front.
    QTRY_VERIFY_WITH_TIMEOUT(m_page->sessionsWaiting()->isHidden(), 5000);
    QVERIFY(m_page->termsWaiting()->rows().isEmpty());
    QTRY_VERIFY2_WITH_TIMEOUT(shows(u"session"_s, year), "the replayed session is read again", 15000);
    // Exactly one: 0 would mean a lost write, 2 a write replayed twice, and -1 an answer that did
    // not come from the server.
    QCOMPARE(onServer(u"/session"_s, u"sessions"_s,
                      [&](const QJsonObject &r) { return r.value(u"session"_s) == year; }),
             1);
    QCOMPARE(onServer(u"/term"_s, u"terms"_s,
                      [&](const QJsonObject &r) {
                          // The term was queued with a local id; finding the year's name on the
                          // server's record shows that the id was exchanged for the real session
                          // during the replay.
                          return r.value(u"term"_s) == u"1st"_s
                              && AcademicPeriodRules::termSessionName(r.value(u"session"_s)) == year;
                      }),
             1);
    QCOMPARE(onServer(u"/section"_s, u"sections"_s,
                      [](const QJsonObject &r) { return r.value(u"name"_s) == u"Adult Literacy"_s; }),
             1);
}

// The term depends on a session that the server refuses. The first part checks that the term is
// held back and not sent, the second that correcting the session releases both.
void TestAcademicPeriodEndToEnd::refusedSessionHoldsItsTermUntilCorrected()
{
    WriteEditors editors(m_client->queue, m_client->sync);
    PeriodEditors::addTo(editors, m_client->api, m_client->queue);
    goOffline();
    // A session the server already has: the server refuses it once it hears of it.
    save(u"session"_s, u"2025/2026"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->sessionDialog()->isOpen(), 15000);
    m_page->setPane(Pane::Terms);
    AcademicPeriodDriver::openTermDialog(*m_page);
    auto *sessions = m_page->termDialog()->modal()->findChild<QComboBox *>(u"termSession"_s);
    // findText gives -1 for a missing entry and 0 for the first, so the waiting session must be
    // listed, but not at the top. It is chosen by its marked text because the server has a
    // 2025/2026 of its own.
    QVERIFY(sessions->findText(u"2025/2026 (waiting to sync)"_s) > 0);
    sessions->setCurrentIndex(sessions->findText(u"2025/2026 (waiting to sync)"_s));
    // No term is chosen, so the form must start on the 1st, which the panel's title and the last
    // count both rely on.
    m_page->termDialog()->modal()->findChild<DateField *>(u"termStart"_s)->setDate(QDate(2034, 9, 4));
    m_page->termDialog()->modal()->findChild<DateField *>(u"termEnd"_s)->setDate(QDate(2034, 12, 8));
    m_page->termDialog()->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->termDialog()->isOpen(), 15000);

    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    m_serverStopped = false;
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(m_client->sync.reconnect());
    QCOMPARE(m_client->queue.mutations().size(), 2);
    QCOMPARE(m_client->queue.mutations().at(0).status, MutationStatus::Failed);
    // Still Pending and not Failed: the term is not refused along with its session.
    QCOMPARE(m_client->queue.mutations().at(1).status, MutationStatus::Pending);

    QWidget window;
    window.resize(1000, 700);
    // Built inside the window and declared after it, so the panel is destroyed first. It gets the
    // same editors as above, which is what lets its button open the session form.
    OfflineChangesPanel panel(m_client->queue, m_client->school, m_client->sync, editors, &window);
    window.show();
    const QList<QFrame *> items = panel.items();
    QCOMPARE(items.size(), 2);
    // A tooltip, where there is one, is taken before the label's own text, so a label that shows
    // less than its tooltip still compares in full.
    const auto textOf = [](QFrame *item, const QString &name) {
        return item->findChild<QLabel *>(name)->toolTip().isEmpty()
            ? item->findChild<QLabel *>(name)->text()
            : item->findChild<QLabel *>(name)->toolTip();
    };
    QCOMPARE(textOf(items.at(0), u"offlineChangeTitle"_s), u"New session 2025/2026"_s);
    QCOMPARE(textOf(items.at(0), u"offlineChangeError"_s), u"The session 2025/2026 already exists."_s);
    QCOMPARE(textOf(items.at(1), u"offlineChangeTitle"_s), u"Term 1st of 2025/2026"_s);
    // Blocked is how the panel shows a write that is Pending in the queue but waits for a failed
    // one.
    QCOMPARE(items.at(1)->findChild<QLabel *>(u"offlineChangeState"_s)->text(), u"Blocked"_s);
    QVERIFY(items.at(1)
                ->findChild<QLabel *>(u"offlineChangeError"_s)
                ->text()
                .startsWith(u"Waits for “New session 2025/2026”"_s));
    QVERIFY2(!items.at(1)->findChild<QPushButton *>(u"editAndResend"_s),
             "a blocked change waits, it is not refused");

    items.at(0)->findChild<QPushButton *>(u"editAndResend"_s)->click();
    // Searched for under the panel's window, since the form opens there and not in the page's own
    // session dialog.
    auto *title = window.findChild<QLineEdit *>(u"sessionTitle"_s);
    QVERIFY(title);
    QCOMPARE(title->text(), u"2025/2026"_s);
    title->setText(u"2034/2035"_s);
    window.findChild<QPushButton *>(u"saveSession"_s)->click();

    // One save empties the queue of both writes: the corrected session is accepted, and the term
    // that waited for it follows without a further step.
    QTRY_VERIFY_WITH_TIMEOUT(m_client->queue.mutations().isEmpty(), 15000);
    QCOMPARE(onServer(u"/session"_s, u"sessions"_s,
                      [](const QJsonObject &r) { return r.value(u"session"_s) == u"2034/2035"_s; }),
             1);
    // The term was queued as one of 2025/2026 and was not edited, yet it must stand under
    // 2034/2035: it follows the queued session itself, not the title that session had at first.
    QCOMPARE(onServer(u"/term"_s, u"terms"_s,
                      [](const QJsonObject &r) {
                          return r.value(u"term"_s) == u"1st"_s
                              && AcademicPeriodRules::termSessionName(r.value(u"session"_s))
                              == u"2034/2035"_s;
                      }),
             1);
}
