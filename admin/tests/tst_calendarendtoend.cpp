// The school calendar end to end: the real client stores against the reference server,
// behind a proxy that can take the server away.
#include "admin/calendar/calendarpage.h"
#include "admin/calendar/calendarrules.h"
#include "admin/calendar/eventdialog.h"
#include "admin/tests/calendardriver.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Takes the calendar through two rounds: add, edit and delete with the server up, then a delete
// and an add made while it is down and sent once it returns. The client reaches the server through
// the proxy, while onServer asks the server itself, so its answer does not depend on what the
// client has kept. Server, proxy and client last for both tests, and openPage puts a new page in
// m_page for each.
class TestCalendarEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void addsEditsAndDeletesOnline();
    void offlineShowsTheCacheAndQueuesTheWrites();

private:
    void openPage();
    QJsonObject onServer(const QString &title);

    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<CalendarPage> m_page;
};

void TestCalendarEndToEnd::initTestCase()
{
    // The expected dates are English text, so the locale is fixed before any page is built.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    for (WriteKind &kind : CalendarRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"admin-officer"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
}

// The page goes before the stores it was built on, and the client before its server is stopped.
void TestCalendarEndToEnd::cleanupTestCase()
{
    m_page.reset();
    m_client.reset();
    m_server.terminate();
}

void TestCalendarEndToEnd::openPage()
{
    m_page = std::make_unique<CalendarPage>(m_client->api, m_client->queue, m_client->school);
    m_page->resize(1280, 800);
    m_page->show();
    QVERIFY(CalendarDriver::settle(*m_page));
}

// Reads as the principal, not as the admin officer the client is signed in as. An event that is
// not there gives an empty object, which the tests use to prove a deletion.
QJsonObject TestCalendarEndToEnd::onServer(const QString &title)
{
    const ServerReply reply = m_server.api().get(u"/calendar"_s, m_server.tokenFor(u"principal"_s));
    for (const QJsonValue &event : reply.at(u"data"_s).toArray()) {
        if (event[u"title"_s].toString() == title)
            return event.toObject();
    }
    return {};
}

void TestCalendarEndToEnd::addsEditsAndDeletesOnline()
{
    openPage();
    QVERIFY(m_page->table()->rowsShown() >= 10); // the demo school's year
    QVERIFY(!m_page->offlineNotice()->isVisible());

    m_page->addButton()->click();
    CalendarDriver::fill(*m_page, u"Science fair"_s, u"event"_s, QDate(2026, 3, 30), QDate(2026, 4, 10));
    CalendarDriver::save(*m_page);
    QVERIFY(CalendarDriver::saveDone(*m_page));
    QVERIFY(CalendarDriver::settle(*m_page));
    QCOMPARE(m_page->writeNotice()->text(), u"Event saved."_s);
    // Found by title, since where the new row lands depends on the demo events around it.
    const int row = CalendarDriver::rowWith(*m_page, u"Science fair"_s);
    QVERIFY(row >= 0);
    QCOMPARE(m_page->table()->textShown(row, 0), u"Mon, 30 Mar 2026 – Fri, 10 Apr 2026"_s);
    // The table's text and the stored value differ in form: Mon, 30 Mar 2026 is held as
    // 2026-03-30.
    QCOMPARE(onServer(u"Science fair"_s).value(u"startDate"_s).toString(), u"2026-03-30"_s);

    CalendarDriver::edit(*m_page, row);
    // Passing no end date clears the 10 April saved above.
    CalendarDriver::fill(*m_page, u"Science fair"_s, u"event"_s, QDate(2026, 3, 30), std::nullopt);
    CalendarDriver::save(*m_page);
    QVERIFY(CalendarDriver::saveDone(*m_page));
    QVERIFY(CalendarDriver::settle(*m_page));
    // The server must hold the key with an explicit null: a missing key, or an event that is gone,
    // would read as undefined and fail here.
    QVERIFY(onServer(u"Science fair"_s).value(u"endDate"_s).isNull());

    CalendarDriver::remove(*m_page, CalendarDriver::rowWith(*m_page, u"Science fair"_s));
    QVERIFY(CalendarDriver::saveDone(*m_page));
    QVERIFY(CalendarDriver::settle(*m_page));
    QCOMPARE(m_page->writeNotice()->text(), u"Event deleted."_s);
    QCOMPARE(CalendarDriver::rowWith(*m_page, u"Science fair"_s), -1);
    QVERIFY(onServer(u"Science fair"_s).isEmpty());
}

void TestCalendarEndToEnd::offlineShowsTheCacheAndQueuesTheWrites()
{
    openPage();
    // Kept from the online load, to show that the list is just as long when it is read offline.
    const int shown = m_page->table()->rowsShown();
    // The proxy's kept-alive connections would still reach a server left running.
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    m_page->reload(false);
    QVERIFY(CalendarDriver::settle(*m_page));
    QVERIFY(m_page->offlineNotice()->isVisible());
    QCOMPARE(m_page->table()->rowsShown(), shown);

    const int row = CalendarDriver::rowWith(*m_page, u"Career day"_s);
    QVERIFY(row >= 0);
    CalendarDriver::remove(*m_page, row);
    QVERIFY(CalendarDriver::saveDone(*m_page));
    QCOMPARE(m_page->writeNotice()->text(), u"Deletion will sync when you are back online."_s);
    // The row stays in the table while its deletion is still waiting to be sent.
    QVERIFY(CalendarDriver::rowWith(*m_page, u"Career day"_s) >= 0);

    m_page->addButton()->click();
    CalendarDriver::fill(*m_page, u"Open day"_s, u"event"_s, QDate(2026, 5, 2), std::nullopt);
    CalendarDriver::save(*m_page);
    QVERIFY(CalendarDriver::saveDone(*m_page));
    QCOMPARE(m_page->writeNotice()->text(),
             u"Saved on this computer. It will sync when you are back online."_s);
    // The deletion and the new event, both waiting.
    QCOMPARE(m_client->queue.mutations().size(), 2);

    // The server must be up and the proxy pointed at it before the queue is run, or the writes
    // have nowhere to go.
    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(m_client->queue.processQueue(m_client->api));
    // The server is asked about the events once both writes have left the queue, with up to 15
    // seconds for that.
    QVERIFY(QTest::qWaitFor([this] { return m_client->queue.mutations().isEmpty(); }, 15000));
    QVERIFY(onServer(u"Career day"_s).isEmpty());
    QCOMPARE(onServer(u"Open day"_s).value(u"startDate"_s).toString(), u"2026-05-02"_s);
    // The queue's sent writes make the screen read the calendar again.
    QVERIFY(QTest::qWaitFor([this] { return CalendarDriver::rowWith(*m_page, u"Open day"_s) >= 0; }, 15000));
}

QTEST_MAIN(TestCalendarEndToEnd)
#include "tst_calendarendtoend.moc"
