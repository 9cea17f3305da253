// The academic period screen end to end: the real client stores against the
// reference server, behind a proxy that can take the server away.
#include "academic/period/academicperiodpage.h"
#include "academic/period/createsectiondialog.h"
#include "academic/period/createsessiondialog.h"
#include "academic/period/createtermdialog.h"
#include "academic/period/periodtablepane.h"
#include "academic/period/sectionspane.h"
#include "academic/tests/academicperioddriver.h"
#include "kit/offlinenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"
#include "workspace/workspacestore.h"

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using AcademicPeriodRules::Pane;

namespace {

// A session of the test's own with its first term, so terms can be created and activated under it.
const QString ownSession = u"2030/2031"_s;

int termRow(const QTableWidget *table, const QString &term, const QString &session)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == term && table->item(row, 1)->text() == session)
            return row;
    }
    return -1;
}

bool hasSectionCard(const SectionsPane *pane, const QString &name)
{
    for (const QWidget *card : pane->cards()) {
        if (card->findChild<QLabel *>(u"cardTitle"_s)->text() == name)
            return true;
    }
    return false;
}

} // namespace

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

private:
    // Stops the server: the proxy's kept-alive connections would still reach it otherwise.
    void goOffline();
    bool shows(const QString &kind, const QString &name) const;
    void save(const QString &kind, const QString &name);

    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<WorkspaceStore> m_workspace;
    std::unique_ptr<AcademicPeriodPage> m_page;
    bool m_serverStopped = false;
};

void TestAcademicPeriodEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    m_workspace = std::make_unique<WorkspaceStore>(m_client->settings);
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    const auto signedIn = QuilloryTest::waitFor(std::move(signingIn));
    QVERIFY2(signedIn.ok(), qPrintable(signedIn.ok() ? QString() : signedIn.error().message));
    const WriteDescriptor session
        = AcademicPeriodRules::createSessionWrite(ownSession, QDate(2030, 9, 1), QDate(2031, 7, 20));
    auto creatingSession = m_client->api.post(session.path, session.payload);
    QVERIFY(QuilloryTest::waitFor(std::move(creatingSession)).ok());
    const WriteDescriptor term
        = AcademicPeriodRules::createTermWrite(u"1st"_s, ownSession, QDate(2030, 9, 8), QDate(2030, 12, 12));
    auto creatingTerm = m_client->api.post(term.path, term.payload);
    QVERIFY(QuilloryTest::waitFor(std::move(creatingTerm)).ok());
}

void TestAcademicPeriodEndToEnd::cleanupTestCase()
{
    m_workspace.reset();
    m_client.reset();
    m_server.terminate();
}

void TestAcademicPeriodEndToEnd::init()
{
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_page = std::make_unique<AcademicPeriodPage>(m_client->api, m_client->queue, m_client->school,
                                                  *m_workspace, u"session"_s);
    m_page->resize(1280, 900);
    m_page->show();
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
}

void TestAcademicPeriodEndToEnd::cleanup()
{
    m_page.reset();
    m_client->queue.clearQueue();
    if (m_serverStopped) {
        QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
        m_serverStopped = false;
    }
    m_proxy.setUpstreamPort(quint16(m_server.port()));
}

void TestAcademicPeriodEndToEnd::goOffline()
{
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    m_serverStopped = true;
}

bool TestAcademicPeriodEndToEnd::shows(const QString &kind, const QString &name) const
{
    if (kind == "session"_L1)
        return AcademicPeriodDriver::rowWith(m_page->sessionsPane()->table(), 0, name) >= 0;
    if (kind == "term"_L1)
        return termRow(m_page->termsPane()->table(), AcademicPeriodRules::termDisplayName(name), ownSession)
            >= 0;
    return hasSectionCard(m_page->sectionsPane(), name);
}

void TestAcademicPeriodEndToEnd::save(const QString &kind, const QString &name)
{
    if (kind == "session"_L1)
        AcademicPeriodDriver::saveSession(*m_page, name, QDate(2025, 9, 8), QDate(2026, 7, 24));
    else if (kind == "term"_L1)
        AcademicPeriodDriver::saveTerm(*m_page, name, ownSession, QDate(2025, 9, 8), QDate(2025, 12, 12));
    else
        AcademicPeriodDriver::saveSection(*m_page, name);
}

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
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->sessionDialog()->isOpen() && !m_page->termDialog()->isOpen()
                                 && !m_page->sectionDialog()->isOpen(),
                             15000);
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    QVERIFY2(shows(kind, name), "the new record is listed after the silent reload");
    QVERIFY(m_client->queue.mutations().isEmpty());
    QVERIFY(!m_page->offlineNotice()->isVisible());
}

void TestAcademicPeriodEndToEnd::createsOffline_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("payload");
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
    goOffline();
    save(kind, name);
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->sessionDialog()->isOpen() && !m_page->termDialog()->isOpen()
                                 && !m_page->sectionDialog()->isOpen(),
                             15000);
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    QVERIFY2(!shows(kind, name), "a queued write is not listed");
    QVERIFY(m_page->offlineNotice()->isVisible());

    QCOMPARE(m_client->queue.mutations().size(), 1);
    const QueuedMutation &queued = m_client->queue.mutations().first();
    QCOMPARE(queued.feature, u"general"_s);
    QCOMPARE(queued.operation, u"CREATE"_s);
    QCOMPARE(queued.method, u"POST"_s);
    QCOMPARE(queued.path, path);
    QCOMPARE(queued.payload, payload);
    QCOMPARE(queued.status, MutationStatus::Pending);
}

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
    QVERIFY(m_page->sessionDialog()->isOpen() || m_page->sectionDialog()->isOpen());
    QVERIFY(m_client->queue.mutations().isEmpty());
}

void TestAcademicPeriodEndToEnd::activationsSetTheSchoolPeriod()
{
    const QTableWidget *terms = m_page->termsPane()->table();
    const int third = termRow(terms, u"Third Term"_s, u"2025/2026"_s);
    QVERIFY(third >= 0);
    AcademicPeriodDriver::makeActiveButton(terms, third)->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->school.currentTerm(), std::optional(u"Third Term"_s), 15000);
    QCOMPARE(m_client->school.currentSession(), std::optional(u"2025/2026"_s));
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    QCOMPARE(AcademicPeriodDriver::actionText(terms, termRow(terms, u"Third Term"_s, u"2025/2026"_s)),
             u"Current Active"_s);

    const int second = termRow(terms, u"Second Term"_s, u"2025/2026"_s);
    AcademicPeriodDriver::makeActiveButton(terms, second)->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->school.currentTerm(), std::optional(u"Second Term"_s), 15000);
    QCOMPARE(m_client->school.currentSession(), std::optional(u"2025/2026"_s));
    QCOMPARE(m_page->findChild<QLabel *>(u"badge"_s)->text(), u"Active: 2025/2026 • Second Term"_s);

    const QTableWidget *sessions = m_page->sessionsPane()->table();
    AcademicPeriodDriver::makeActiveButton(sessions,
                                           AcademicPeriodDriver::rowWith(sessions, 0, u"2024/2025"_s))
        ->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->school.currentSession(), std::optional(u"2024/2025"_s), 15000);
    QCOMPARE(m_client->school.currentTerm(), std::optional(u"Second Term"_s));
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    QCOMPARE(AcademicPeriodDriver::actionText(sessions,
                                              AcademicPeriodDriver::rowWith(sessions, 0, u"2024/2025"_s)),
             u"Current Active"_s);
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
    m_client->school.setAcademicPeriod(u"2025/2026"_s, u"Second Term"_s);
    goOffline();
    const bool session = kind == "session"_L1;
    const QTableWidget *table = session ? m_page->sessionsPane()->table() : m_page->termsPane()->table();
    const int row = session ? AcademicPeriodDriver::rowWith(table, 0, ownSession)
                            : termRow(table, u"First Term"_s, ownSession);
    QVERIFY(row >= 0);
    QPushButton *makeActive = AcademicPeriodDriver::makeActiveButton(table, row);
    QVERIFY(makeActive);
    makeActive->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->school.currentSession(), std::optional(ownSession), 15000);
    QCOMPARE(m_client->queue.mutations().size(), 1);
    QCOMPARE(m_client->school.currentTerm(), std::optional(session ? u"Second Term"_s : u"First Term"_s));

    const QueuedMutation &queued = m_client->queue.mutations().first();
    QCOMPARE(queued.feature, u"general"_s);
    QCOMPARE(queued.operation, u"UPDATE"_s);
    QCOMPARE(queued.method, u"PATCH"_s);
    QVERIFY(queued.entityId && !queued.entityId->isEmpty());
    QCOMPARE(queued.path,
             (session ? u"/session/deactivate/"_s : u"/term/"_s) + *queued.entityId + u"?status=active"_s);
    QCOMPARE(queued.payload,
             session ? QJsonValue(QJsonValue::Undefined)
                     : QJsonValue(QJsonObject { { u"status"_s, u"active"_s } }));
    QVERIFY(AcademicPeriodDriver::settle(*m_page));
    QCOMPARE(AcademicPeriodDriver::actionText(table, row), u"Make Active"_s);
}

QTEST_MAIN(TestAcademicPeriodEndToEnd)
#include "tst_academicperiodendtoend.moc"
