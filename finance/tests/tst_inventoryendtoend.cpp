// The stock register end to end: the real client stores against the reference server,
// behind a proxy that can take the server away.
#include "finance/inventory/inventorypage.h"
#include "finance/inventory/inventoryrules.h"
#include "finance/inventory/itemdialog.h"
#include "finance/inventory/stockdialog.h"
#include "finance/tests/inventorydriver.h"
#include "kit/modaldialog.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The tests share one server and one client, and Qt Test runs them in the order declared. They
// follow a single item, Graph books: 40 added and 35 issued leaves 5, an issue of 3 from elsewhere
// leaves 2, and the offline test uses up those 2. Reordering them, or running a later one alone,
// takes away the stock it starts from.
class TestInventoryEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void addsAndIssuesOnline();
    void issueAboveWhatTheServerHoldsIsRefused();
    void offlineWritesWaitAndCannotOverIssue();

private:
    void openPage();
    QJsonObject onServer(const QString &name);

    // Members are destroyed in reverse order, so the page goes before the client it refers to, and
    // the client before the folder, proxy and server.
    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<InventoryPage> m_page;
};

void TestInventoryEndToEnd::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    // The port is read once the server has started, and the client below only ever gets the
    // proxy's address. That lets a test cut the server off without touching the client.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    // The loop runs over a temporary list, so each kind can be moved out of it instead of copied.
    for (WriteKind &kind : InventoryRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn
        = m_client->auth.login(m_server.emailFor(u"finance-officer"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
}

void TestInventoryEndToEnd::cleanupTestCase()
{
    // The page holds references into the client's stores and has to go first.
    m_page.reset();
    m_client.reset();
    m_server.terminate();
}

// Each test loads the register anew, so the quantities on screen are the server's at that moment.
// The page of the test before is replaced here.
void TestInventoryEndToEnd::openPage()
{
    m_page = std::make_unique<InventoryPage>(m_client->api, m_client->queue, m_client->school);
    m_page->resize(1300, 800);
    m_page->show();
    QVERIFY(InventoryDriver::settle(*m_page));
}

// Asks the server directly, not through the proxy or the client's stores, so it tells what was
// really saved and not what the page believes. The first item of that name is returned, or an
// empty object if there is none.
QJsonObject TestInventoryEndToEnd::onServer(const QString &name)
{
    const ServerReply reply
        = m_server.api().get(u"/inventory?limit=500"_s, m_server.tokenFor(u"principal"_s));
    for (const QJsonValue &item : reply.at(u"data.items"_s).toArray()) {
        if (item[u"itemName"_s].toString() == name)
            return item.toObject();
    }
    return {};
}

void TestInventoryEndToEnd::addsAndIssuesOnline()
{
    openPage();
    QVERIFY(m_page->table()->rowsShown() > 5); // the demo school's register

    m_page->addButton()->click();
    ModalDialog *modal = m_page->itemDialog()->modal();
    modal->findChild<QLineEdit *>(u"itemName"_s)->setText(u"Graph books"_s);
    modal->findChild<QLineEdit *>(u"itemQuantity"_s)->setText(u"40"_s);
    modal->findChild<QLineEdit *>(u"itemThreshold"_s)->setText(u"10"_s);
    modal->findChild<QLineEdit *>(u"itemUnit"_s)->setText(u"copies"_s);
    modal->findChild<QLineEdit *>(u"itemCost"_s)->setText(u"650"_s);
    m_page->itemDialog()->saveButton()->click();
    // The save has to finish before the reload that follows it can be waited for.
    QVERIFY(InventoryDriver::saveDone(*m_page));
    QVERIFY(InventoryDriver::settle(*m_page));
    QCOMPARE(m_page->writeNotice()->text(), u"Item added."_s);
    const int row = InventoryDriver::rowWith(*m_page, u"Graph books"_s);
    QVERIFY(row >= 0);
    // Column 3 is the stock value: 40 copies at ₦650 make ₦26,000.
    QCOMPARE(m_page->table()->textShown(row, 3), u"₦26,000"_s);

    InventoryDriver::action(*m_page, row, u"issueItem"_s)->click();
    // 40 less 35 leaves 5, which is under the alert level of 10 set above, so the server has to
    // report low_stock.
    InventoryDriver::saveStock(*m_page, u"35"_s, u"SS 2 Gold"_s);
    QVERIFY(InventoryDriver::saveDone(*m_page));
    QVERIFY(InventoryDriver::settle(*m_page));
    QCOMPARE(m_page->writeNotice()->text(), u"Items issued."_s);
    // The row is looked up again because the list has been reloaded since the last lookup.
    QCOMPARE(m_page->table()->textShown(InventoryDriver::rowWith(*m_page, u"Graph books"_s), 2),
             u"5 copies"_s);
    QCOMPARE(onServer(u"Graph books"_s).value(u"status"_s).toString(), u"low_stock"_s);
}

void TestInventoryEndToEnd::issueAboveWhatTheServerHoldsIsRefused()
{
    openPage();
    const QJsonObject item = onServer(u"Graph books"_s);
    // The item comes from addsAndIssuesOnline, which left 5 copies.
    QVERIFY(!item.isEmpty());
    // Someone else issues from the same stock after this screen loaded it.
    const ServerReply elsewhere = m_server.api().patch(
        u"/inventory/%1/issue"_s.arg(item.value(u"_id"_s).toString()),
        QJsonDocument(QJsonObject { { u"quantity"_s, 3 }, { u"issuedTo"_s, u"SS 1"_s } }).toJson(),
        m_server.tokenFor(u"principal"_s));
    QCOMPARE(elsewhere.status, 200);

    const int row = InventoryDriver::rowWith(*m_page, u"Graph books"_s);
    InventoryDriver::action(*m_page, row, u"issueItem"_s)->click();
    // The page still shows 5, so an issue of 5 passes its own check and is sent. The server holds
    // only 2 by now, and the 2 in the message shows that the refusal is the server's.
    InventoryDriver::saveStock(*m_page, u"5"_s, u"SS 3"_s);
    QVERIFY(InventoryDriver::saveDone(*m_page));
    QVERIFY(m_page->stockDialog()->isOpen());
    QCOMPARE(m_page->stockDialog()->error(), u"Only 2 copies in stock."_s);
    // The refused issue took nothing from the stock.
    QCOMPARE(onServer(u"Graph books"_s).value(u"quantity"_s).toDouble(), 2.0);
}

void TestInventoryEndToEnd::offlineWritesWaitAndCannotOverIssue()
{
    openPage();
    // The proxy's kept-alive connections would still reach a server left running.
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    // This reload cannot reach the server. The loop below still looks up the Graph books row, so
    // the list loaded before has to stay on screen.
    m_page->reload(false);
    QVERIFY(InventoryDriver::settle(*m_page));
    QVERIFY(m_page->offlineNotice()->isVisible());

    // Two issues of the same two copies, each checked against the quantity last loaded.
    for (int issue = 0; issue < 2; ++issue) {
        InventoryDriver::action(*m_page, InventoryDriver::rowWith(*m_page, u"Graph books"_s), u"issueItem"_s)
            ->click();
        // A waiting issue does not lower the quantity on screen, so the second issue of 2 passes
        // the same check as the first.
        InventoryDriver::saveStock(*m_page, u"2"_s, u"JSS 3"_s);
        QVERIFY(InventoryDriver::saveDone(*m_page));
        QCOMPARE(m_page->writeNotice()->text(),
                 u"Items issued on this computer. It will sync when you are back online."_s);
    }
    // The two issues wait as separate writes, not merged into one.
    QCOMPARE(m_client->queue.mutations().size(), 2);

    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    // The proxy was pointed at port 0 above and needs the server's port again before the queue is
    // sent.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(m_client->queue.processQueue(m_client->api));
    // The server took the first and refused the second: the stock never goes below zero.
    const QJsonObject item = onServer(u"Graph books"_s);
    QCOMPARE(item.value(u"quantity"_s).toDouble(), 0.0);
    QCOMPARE(item.value(u"status"_s).toString(), u"out_of_stock"_s);
    // An accepted write leaves the queue, while the refused one stays in it, marked as failed.
    QCOMPARE(m_client->queue.mutations().size(), 1);
    QCOMPARE(m_client->queue.mutations().first().status, MutationStatus::Failed);
}

QTEST_MAIN(TestInventoryEndToEnd)
#include "tst_inventoryendtoend.moc"
