// "Edit and send again" for the stock register's forms: a write the server refused opens in its
// form, filled with what it sent, and the correction takes its place in the queue.
#include "finance/inventory/inventoryeditors.h"
#include "finance/inventory/inventoryrules.h"
#include "kit/writeeditors.h"
#include "testsupport/corestores.h"
#include "testsupport/refusedwrites.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using QuilloryTest::Correction;

namespace {

// What is in stock now: an issue is checked against it.
const QByteArray items = R"({"items":[{"_id":"i1","itemName":"Chalk","unit":"boxes","quantity":40}]})";

} // namespace

// Qt Test calls init and cleanup around each data row, so every row starts with a new folder, its
// own scripted server and a signed-in client. A row pairs a write with a correction, and the one
// test body hands both to correctInPlace.
class TestFinanceEditors final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void correctionTakesTheRefusedWritesPlace_data();
    void correctionTakesTheRefusedWritesPlace();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestFinanceEditors::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // The login at the end of init needs this route, so it is scripted first.
    m_server->route("POST", "/staff/login",
                    ScriptedResponse { 200, QuilloryTest::signInReply(u"director"_s) });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_server->route("GET", "/inventory", ScriptedResponse { 200, items });
    // The catalog is given the register's write kinds before the test body works with a write of
    // one of them.
    for (const WriteKind &kind : InventoryRules::writeKinds())
        m_stores->queue.catalog().add(kind);
    QVERIFY(QuilloryTest::waitFor(m_stores->auth.login(u"director@school.test"_s, u"secret"_s)).ok());
}

void TestFinanceEditors::cleanup()
{
    // The stores were built on the server's address and the folder's path, so they go first, the
    // reverse of the order in init.
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

void TestFinanceEditors::correctionTakesTheRefusedWritesPlace_data()
{
    QTest::addColumn<WriteDescriptor>("write");
    QTest::addColumn<QuilloryTest::Correction>("correction");

    const InventoryRules::ItemForm chalk { u"Chalk"_s,   u"Office & Stationery"_s,
                                           u"40"_s,      u"5"_s,
                                           u"boxes"_s,   u"1200"_s,
                                           u"Store B"_s, u"Ade Supplies"_s };
    QTest::newRow("new item") << InventoryRules::addWrite(
        chalk) << Correction { u"itemName"_s, u"Chalk"_s, u"Markers"_s, u"itemName"_s, u"Markers"_s };
    // Here the form field and the payload key differ: itemLocation in the form, location in what
    // is sent. The correction therefore names both, the field with its old and new text and the
    // key with the value expected.
    QTest::newRow("item edit") << InventoryRules::editWrite(u"i1"_s, chalk)
                               << Correction { u"itemLocation"_s, u"Store B"_s, u"Store C"_s, u"location"_s,
                                               u"Store C"_s };
    // Restock and issue start from a stored item, not from a filled form. It agrees with the list
    // the server answers with, so issuing 3 out of 40 stays within the stock.
    const QJsonObject stored {
        { u"_id"_s, u"i1"_s }, { u"itemName"_s, u"Chalk"_s }, { u"unit"_s, u"boxes"_s }, { u"quantity"_s, 40 }
    };
    QTest::newRow("restock") << InventoryRules::restockWrite(stored, u"10"_s, u"Invoice 7"_s)
                             << Correction { u"stockNote"_s, u"Invoice 7"_s, u"Invoice 8"_s, u"notes"_s,
                                             u"Invoice 8"_s };
    QTest::newRow("issue") << InventoryRules::issueWrite(stored, u"3"_s, u"JSS 1 Gold"_s, u"Term start"_s)
                           << Correction { u"stockIssuedTo"_s, u"JSS 1 Gold"_s, u"JSS 2 Blue"_s,
                                           u"issuedTo"_s, u"JSS 2 Blue"_s };
}

void TestFinanceEditors::correctionTakesTheRefusedWritesPlace()
{
    QFETCH(WriteDescriptor, write);
    QFETCH(QuilloryTest::Correction, correction);
    // Lives only as long as this row: it is built on the stores' queue and sync, which cleanup
    // destroys after the test body returns.
    WriteEditors editors(m_stores->queue, m_stores->sync);
    InventoryEditors::addTo(editors, m_stores->api);
    // The helper returns what went wrong as text, empty when the correction went through, and
    // QVERIFY2 prints it.
    const QString problem = QuilloryTest::correctInPlace(*m_stores, *m_server, editors, write, correction);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(TestFinanceEditors)
#include "tst_financeeditors.moc"
