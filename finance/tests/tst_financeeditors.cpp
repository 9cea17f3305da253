// "Edit and send again" for the finance forms (the stock register, fee schedules, expenses and
// their decisions): a write the server refused opens in its form, filled with what it sent, and the
// correction takes its place in the queue.
#include "finance/expenses/expenseseditors.h"
#include "finance/expenses/expensesrules.h"
#include "finance/fees/feeseditors.h"
#include "finance/fees/feesrules.h"
#include "finance/inventory/inventoryeditors.h"
#include "finance/inventory/inventoryrules.h"
#include "kit/writeeditors.h"
#include "testsupport/refusedwrites.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using QuilloryTest::Correction;

namespace {

// What is in stock now: an issue is checked against it.
const QByteArray items = R"({"items":[{"_id":"i1","itemName":"Chalk","unit":"boxes","quantity":40}]})";
// What the schedule and expense forms choose from.
const QByteArray sections
    = R"({"sections":[{"_id":"sec1","name":"Primary"},{"_id":"sec2","name":"Secondary"}]})";
// The ids in these lists are the ones the writes below refer to; a form can only show a choice
// that is in its list.
const QByteArray sessions = R"({"sessions":[{"_id":"ses1","session":"2025/2026"}]})";
// Both terms are in the session the writes use, so a correction from t1 to t2 does not need
// another session.
const QByteArray terms
    = R"({"terms":[{"_id":"t1","term":"1st","session":"2025/2026"},{"_id":"t2","term":"2nd","session":"2025/2026"}]})";

} // namespace

// A single test body serves all the forms; the table supplies a write and the correction to make
// to it.
class TestFinanceEditors final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void correctionTakesTheRefusedWritesPlace_data();
    void correctionTakesTheRefusedWritesPlace();

private:
    // Owns the scripted server and the stores. It is made anew for each row, so no queued write is
    // left over for the next one.
    std::unique_ptr<QuilloryTest::EditorsFixture> m_fixture;
};

// Qt Test calls this before every row, not just once. The routes are set before start, so the
// lists are there from the first request on.
void TestFinanceEditors::init()
{
    m_fixture = std::make_unique<QuilloryTest::EditorsFixture>();
    ScriptedHttpServer &server = m_fixture->server;
    server.route("GET", "/inventory", ScriptedResponse { 200, items });
    server.route("GET", "/section", ScriptedResponse { 200, sections });
    server.route("GET", "/session", ScriptedResponse { 200, sessions });
    server.route("GET", "/term", ScriptedResponse { 200, terms });
    // The kinds of all three areas are joined because the same fixture serves rows from each of
    // them.
    QVERIFY(m_fixture->start(InventoryRules::writeKinds() + FeesRules::writeKinds()
                             + ExpensesRules::writeKinds()));
}

// Runs after the test body has returned, so the editors that were built on these stores are gone
// before the stores are.
void TestFinanceEditors::cleanup()
{
    m_fixture.reset();
}

// The writes come from the same functions the rules provide, so a form must be able to read back
// what they really send. A correction names the field, its old and new value, then the payload key
// and the value expected there. The two names can differ: itemLocation is changed from Store B to
// Store C, and location must then hold Store C.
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
    QTest::newRow("item edit") << InventoryRules::editWrite(u"i1"_s, chalk)
                               << Correction { u"itemLocation"_s, u"Store B"_s, u"Store C"_s, u"location"_s,
                                               u"Store C"_s };
    // The same item as in the served stock list, with the same id and the same 40 boxes.
    const QJsonObject stored {
        { u"_id"_s, u"i1"_s }, { u"itemName"_s, u"Chalk"_s }, { u"unit"_s, u"boxes"_s }, { u"quantity"_s, 40 }
    };
    QTest::newRow("restock") << InventoryRules::restockWrite(stored, u"10"_s, u"Invoice 7"_s)
                             << Correction { u"stockNote"_s, u"Invoice 7"_s, u"Invoice 8"_s, u"notes"_s,
                                             u"Invoice 8"_s };
    // Issuing 3 of 40 boxes is within the stock, so the quantity does not stand in the way of
    // correcting who received them.
    QTest::newRow("issue") << InventoryRules::issueWrite(stored, u"3"_s, u"JSS 1 Gold"_s, u"Term start"_s)
                           << Correction { u"stockIssuedTo"_s, u"JSS 1 Gold"_s, u"JSS 2 Blue"_s,
                                           u"issuedTo"_s, u"JSS 2 Blue"_s };

    const FeesRules::ScheduleForm schedule { u"sec1"_s, u"ses1"_s,         u"t1"_s,          u"85000"_s,
                                             u"5000"_s, QDate(2026, 1, 5), QDate(2026, 2, 5) };
    // The form's choice is compared by id, so sec2 must be among the served sections.
    QTest::newRow("fee schedule, its section")
        << FeesRules::createScheduleWrite(schedule)
        << Correction { u"scheduleSection"_s, u"sec1"_s, u"sec2"_s, u"section"_s, u"sec2"_s };
    // The second row on the same write covers a typed field, where the first covers a choice.
    QTest::newRow("fee schedule, its fee")
        << FeesRules::createScheduleWrite(schedule)
        << Correction { u"scheduleAmount"_s, u"85000"_s, u"90000"_s, u"amount"_s, u"90000"_s };
    // The term comes before the session here, the other way round from the schedule form above.
    // All the fields are strings, so a swap would compile.
    const ExpensesRules::ExpenseForm fuel { u"Generator fuel"_s, u"150000"_s, u"sec1"_s, u"t1"_s, u"ses1"_s };
    QTest::newRow("new expense") << ExpensesRules::recordWrite(fuel)
                                 << Correction { u"expenseReason"_s, u"Generator fuel"_s, u"Diesel"_s,
                                                 u"reason"_s, u"Diesel"_s };
    QTest::newRow("expense edit") << ExpensesRules::editWrite(u"e1"_s, fuel)
                                  << Correction { u"expenseTerm"_s, u"t1"_s, u"t2"_s, u"term"_s, u"t2"_s };
    const QJsonObject expense { { u"_id"_s, u"e1"_s },
                                { u"reason"_s, u"Generator fuel"_s },
                                { u"amountSpent"_s, 150000 } };
    QTest::newRow("approval") << ExpensesRules::decisionWrite(ExpensesRules::Decision::Approve, expense,
                                                              u"Within budget"_s)
                              << Correction { u"decisionNote"_s, u"Within budget"_s, u"Within the budget"_s,
                                              u"note"_s, u"Within the budget"_s };
    // Both decisions are corrected through the same note field; what differs is the decision the
    // write was made with.
    QTest::newRow("rejection") << ExpensesRules::decisionWrite(ExpensesRules::Decision::Reject, expense,
                                                               u"Too dear"_s)
                               << Correction { u"decisionNote"_s, u"Too dear"_s, u"Get two more quotes"_s,
                                               u"note"_s, u"Get two more quotes"_s };
}

void TestFinanceEditors::correctionTakesTheRefusedWritesPlace()
{
    QFETCH(WriteDescriptor, write);
    QFETCH(QuilloryTest::Correction, correction);
    CoreStores &stores = *m_fixture->stores;
    // Declared after the stores it works on and local to the test, so it is destroyed before
    // cleanup drops the fixture.
    WriteEditors editors(stores.queue, stores.sync);
    // Each call adds the editors of one area. All three are added for every row, so each write has
    // to find its own form among them.
    InventoryEditors::addTo(editors, stores.api);
    FeesEditors::addTo(editors, stores.api);
    ExpensesEditors::addTo(editors, stores.api);
    // The result is an empty text when all went well and otherwise says what went wrong, which the
    // check below prints for the row that failed.
    const QString problem
        = QuilloryTest::correctInPlace(stores, m_fixture->server, editors, write, correction);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The forms are widgets, so this test needs the full application object, unlike the tests of the
// bare rules.
QTEST_MAIN(TestFinanceEditors)
#include "tst_financeeditors.moc"
