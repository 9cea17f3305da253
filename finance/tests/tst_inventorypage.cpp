// The stock register against a scripted server: what it shows, the checks made before
// anything is sent, and what the writes send and say.
#include "finance/inventory/inventorypage.h"
#include "finance/inventory/itemdialog.h"
#include "finance/inventory/stockdialog.h"
#include "finance/tests/inventorydriver.h"
#include "kit/confirmdialog.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One item for each of three states: in stock, out of stock and low. Their values are 10 × 1500, 0
// × 2000 and 3 × 2000, ₦21,000 in all. The first name carries markup, and the second item has no
// location or supplier, to show how the table deals with both.
const QByteArray items = R"({"data":{"items":[
  {"_id":"i1","itemName":"<img src=x>Basic Science","category":"Textbooks","quantity":10,"minThreshold":5,
   "unit":"copies","unitCost":1500,"location":"Store A","supplier":"","status":"in_stock","movements":[]},
  {"_id":"i2","itemName":"Lab coats","category":"Uniforms & Apparel","quantity":0,"minThreshold":2,
   "unit":"pcs","unitCost":2000,"status":"out_of_stock"},
  {"_id":"i3","itemName":"Footballs","category":"Sports Equipment","quantity":3,"minThreshold":5,
   "unit":"sets","unitCost":2000,"location":"Games room","status":"low_stock"}]}})";

} // namespace

// Every test gets its own server, stores and folder from init, then opens the page itself, so it
// can first change what the server will answer. Row numbers in the tests follow the order of the
// list above: 0 is Basic Science, 1 Lab coats, 2 Footballs.
class TestInventoryPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheRegister();
    void searchKeepsTheSummary();
    void failedLoadEmptiesTheList();
    void issueChecksBeforeSending_data();
    void issueChecksBeforeSending();
    void sentWriteReloads();
    void serverRefusalStaysInTheDialog();
    void queuedRestockLeavesTheQuantity();
    void deleteAsksFirst();

private:
    // The test owns the page it gets. As a local it is destroyed when the test returns, before
    // cleanup takes away the stores it refers to.
    std::unique_ptr<InventoryPage> openPage();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestInventoryPage::initTestCase()
{
    // The expected amounts are written the Nigerian way, as in ₦21,000, so the default locale is
    // not left to the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
}

void TestInventoryPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // This is the answer a test gets unless it scripts the same route again before opening the
    // page.
    m_server->route("GET", "/inventory", ScriptedResponse { 200, items });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
}

void TestInventoryPage::cleanup()
{
    // Stores first, then the server and folder they were built on.
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

std::unique_ptr<InventoryPage> TestInventoryPage::openPage()
{
    auto page = std::make_unique<InventoryPage>(m_stores->api, m_stores->queue, m_stores->school);
    page->resize(1300, 800);
    page->show();
    // QVERIFY returns without a value, which a function returning a page cannot do, so a load that
    // does not settle is only logged here and the test's own checks decide.
    if (!InventoryDriver::settle(*page))
        qWarning("the register did not load");
    return page;
}

void TestInventoryPage::showsTheRegister()
{
    const auto page = openPage();
    // Three items worth ₦21,000, then a 1 each for the low item and the one that is out.
    QCOMPARE(page->summaryFigures(), (QStringList { u"3"_s, u"₦21,000"_s, u"1"_s, u"1"_s }));
    const RecordTable *table = page->table();
    QCOMPARE(table->rowsShown(), 3);
    // The name has to come back with its tag as plain characters.
    QCOMPARE(table->textShown(0, 0), u"<img src=x>Basic Science"_s);
    QCOMPARE(table->textShown(0, 2), u"10 copies"_s);
    QCOMPARE(table->textShown(0, 3), u"₦15,000"_s);
    // A missing value is shown as a dash, not as an empty cell.
    QCOMPARE(table->textShown(1, 4), u"—"_s);
    QVERIFY(InventoryDriver::action(*page, 0, u"issueItem"_s)->isEnabled());
    // Lab coats stand at 0, so there is nothing to issue and the action is disabled.
    QVERIFY(!InventoryDriver::action(*page, 1, u"issueItem"_s)->isEnabled());
}

void TestInventoryPage::searchKeepsTheSummary()
{
    const auto page = openPage();
    // Only the location of Footballs, "Games room", contains this text, so the match proves that
    // locations are searched and that case is ignored.
    QTest::keyClicks(page->searchField(), u"GAMES"_s);
    QCOMPARE(page->table()->rowsShown(), 1);
    QCOMPARE(page->table()->textShown(0, 0), u"Footballs"_s);
    // The summary counts the whole register, not the one row the search leaves.
    QCOMPARE(page->summaryFigures().first(), u"3"_s);
}

void TestInventoryPage::failedLoadEmptiesTheList()
{
    // Takes the place of the route from init, and has to do so before the page opens and loads.
    // The server does answer here, but with an error, unlike the closed server in
    // queuedRestockLeavesTheQuantity.
    m_server->route("GET", "/inventory", ScriptedResponse { 503, "{}" });
    const auto page = openPage();
    QCOMPARE(page->errorBanner()->message(), u"Could not load inventory."_s);
    QCOMPARE(page->table()->rowsShown(), 0);
    QCOMPARE(page->summaryFigures(), (QStringList { u"0"_s, u"₦0"_s, u"0"_s, u"0"_s }));
}

void TestInventoryPage::issueChecksBeforeSending_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("problem");
    // Each row breaks one rule for the item with 10 copies: 12 is more than there is, 2.5 would
    // fit but is not whole, and the last has a good quantity but nobody to receive it.
    QTest::newRow("above the stock") << u"12"_s << u"JSS 1"_s << u"Only 10 copies in stock."_s;
    QTest::newRow("fraction") << u"2.5"_s << u"JSS 1"_s << u"Enter a whole number greater than zero."_s;
    QTest::newRow("no recipient") << u"2"_s << QString() << u"Say who received the items."_s;
}

void TestInventoryPage::issueChecksBeforeSending()
{
    QFETCH(QString, quantity);
    QFETCH(QString, recipient);
    QFETCH(QString, problem);
    const auto page = openPage();
    InventoryDriver::action(*page, 0, u"issueItem"_s)->click();
    QCOMPARE(page->stockDialog()->modal()->findChild<QLabel *>(u"inStock"_s)->text(),
             u"In stock: 10 copies"_s);
    InventoryDriver::saveStock(*page, quantity, recipient);
    // Read straight after saveStock with no waiting, because the form is checked before a request
    // is made.
    QCOMPARE(page->stockDialog()->error(), problem);
    QVERIFY(m_server->requestsTo("/inventory/i1/issue").isEmpty());
}

void TestInventoryPage::sentWriteReloads()
{
    m_server->route("PATCH", "/inventory/i1/issue",
                    ScriptedResponse { 200, R"({"message":"Items issued."})" });
    const auto page = openPage();
    InventoryDriver::action(*page, 0, u"issueItem"_s)->click();
    // The spaces around the recipient are there to be trimmed, as the body compared below shows.
    InventoryDriver::saveStock(*page, u"4"_s, u" JSS 1 A "_s, u"term start"_s);
    QVERIFY(InventoryDriver::saveDone(*page));
    QVERIFY(InventoryDriver::settle(*page));
    QCOMPARE(page->writeNotice()->text(), u"Items issued."_s);
    const QList<RecordedRequest> sent = m_server->requestsTo("/inventory/i1/issue");
    QCOMPARE(sent.size(), 1);
    // The whole body is compared, so an extra key would fail the test, and so would a quantity
    // sent as the text "4".
    QCOMPARE(QJsonDocument::fromJson(sent.first().body).object(),
             (QJsonObject {
                 { u"quantity"_s, 4 }, { u"issuedTo"_s, u"JSS 1 A"_s }, { u"note"_s, u"term start"_s } }));
    // One request from opening the page and one from the reload after the write. The PATCH has a
    // longer path and is not counted.
    QCOMPARE(m_server->requestsTo("/inventory").size(), 2);
}

void TestInventoryPage::serverRefusalStaysInTheDialog()
{
    m_server->route("PATCH", "/inventory/i1/issue",
                    ScriptedResponse { 422, R"({"message":"Only 6 copies in stock."})" });
    const auto page = openPage();
    InventoryDriver::action(*page, 0, u"issueItem"_s)->click();
    // 8 is within the 10 copies the page knows of, so the form lets it through and the 422 answer
    // is what stops it. The dialog stays open with the server's own words, and the entry can be
    // corrected.
    InventoryDriver::saveStock(*page, u"8"_s, u"JSS 2"_s);
    QVERIFY(InventoryDriver::saveDone(*page));
    QVERIFY(page->stockDialog()->isOpen());
    QCOMPARE(page->stockDialog()->error(), u"Only 6 copies in stock."_s);
}

void TestInventoryPage::queuedRestockLeavesTheQuantity()
{
    const auto page = openPage();
    // Closed only after the page has loaded: the row to restock is on screen, but the write cannot
    // be delivered and has to be queued.
    m_server->close();
    InventoryDriver::action(*page, 2, u"restockItem"_s)->click();
    // A restock may be a fraction, unlike an issue, and it has no recipient.
    InventoryDriver::saveStock(*page, u"2.5"_s, {}, u"INV-9"_s);
    QVERIFY(InventoryDriver::saveDone(*page));
    QVERIFY(!page->stockDialog()->isOpen());
    QCOMPARE(page->writeNotice()->text(),
             u"Restock recorded on this computer. It will sync when you are back online."_s);
    // Still 3 and not 5.5: the quantity on screen does not count a restock that is only waiting.
    QCOMPARE(page->table()->textShown(2, 2), u"3 sets"_s);
    QCOMPARE(m_stores->queue.mutations().size(), 1);
    QCOMPARE(m_stores->queue.mutations().first().payload.toObject().value(u"addedQuantity"_s).toDouble(),
             2.5);
}

void TestInventoryPage::deleteAsksFirst()
{
    m_server->route("DELETE", "/inventory/i3", ScriptedResponse { 200, R"({"message":"Item deleted."})" });
    const auto page = openPage();
    InventoryDriver::action(*page, 2, u"deleteItem"_s)->click();
    QCOMPARE(page->deleteDialog()->question(), u"“Footballs” will be removed from the register."_s);
    // Opening the question sends nothing; the request goes out only once the dialog's button is
    // clicked.
    QVERIFY(m_server->requestsTo("/inventory/i3").isEmpty());
    page->deleteDialog()->saveButton()->click();
    QVERIFY(InventoryDriver::saveDone(*page));
    QCOMPARE(page->writeNotice()->text(), u"Item deleted."_s);
    QCOMPARE(m_server->requestsTo("/inventory/i3").size(), 1);
}

QTEST_MAIN(TestInventoryPage)
#include "tst_inventorypage.moc"
