// The expenses screen against the reference server, signed in as the director: the school's
// totals, an approval from the details, an approved entry edited back to pending, and the
// server's refusal of an approval by the person who recorded the expense.
#include "finance/expenses/expensedetails.h"
#include "finance/expenses/expensedialog.h"
#include "finance/expenses/expensespage.h"
#include "finance/expenses/expensesrules.h"
#include "kit/recordtable.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Qt Test runs these slots in the order of their declaration, between initTestCase() and
// cleanupTestCase(). All of them use one server and one page, so what one test changes is still
// there for the next. The slot ending in _data only supplies rows to the slot of the same name.
class TestExpensesEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void rulesFilterEntries_data();
    void rulesFilterEntries();
    void approvesAPendingEntry();
    void editingAnApprovedEntrySendsItBackForApproval();
    void ownEntryCannotBeApproved();

private:
    bool settle() const;
    // Gives the first shown row whose record satisfies the predicate, or -1.
    int rowWhere(const std::function<bool(const QJsonObject &)> &wanted) const;

    DemoServer m_server;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ExpensesPage> m_page;
};

// A failure in here makes Qt Test skip the test functions, so they can rely on a signed-in client
// and a loaded page.
void TestExpensesEndToEnd::initTestCase()
{
    // Set before the page is built, so that default locales created from here on format numbers
    // the English (Nigeria) way.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    // The port is known only once the server has started, so the client cannot be built earlier.
    m_client = std::make_unique<CoreStores>(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(m_server.port())),
                                            m_folder.path());
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1366, 768);
    m_window->show();
    m_page = std::make_unique<ExpensesPage>(m_client->api, m_client->queue, m_client->school, m_window.get());
    m_page->resize(1366, 768);
    m_page->show();
    QVERIFY(settle());
}

void TestExpensesEndToEnd::cleanupTestCase()
{
    // The order matters. The page is a child of the window, so deleting the window first would
    // delete the page as well and leave m_page to delete it again. The client goes after the page
    // that uses it, and the server stops last.
    m_page.reset();
    m_window.reset();
    m_client.reset();
    m_server.terminate();
}

bool TestExpensesEndToEnd::settle() const
{
    // False means that loads were still running after 15 seconds.
    return QTest::qWaitFor([this] { return m_page->loadsRunning() == 0; }, 15000);
}

int TestExpensesEndToEnd::rowWhere(const std::function<bool(const QJsonObject &)> &wanted) const
{
    for (int row = 0; row < m_page->table()->rowsShown(); ++row) {
        if (wanted(m_page->table()->recordShown(row)))
            return row;
    }
    return -1;
}

// Each row is tried on the one expense built in rulesFilterEntries(), which is rejected and
// belongs to Primary. Status "all" and an empty search or section let everything through.
// "QUOTATIONS" passes because the note contains the word in lower case, while "approved" fails
// because the entry is rejected.
void TestExpensesEndToEnd::rulesFilterEntries_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("passes");
    QTest::newRow("all") << QString() << u"all"_s << QString() << true;
    QTest::newRow("requester surname") << u"okafor"_s << u"all"_s << QString() << true;
    QTest::newRow("word of the note") << u"QUOTATIONS"_s << u"all"_s << QString() << true;
    QTest::newRow("other status") << QString() << u"approved"_s << QString() << false;
    QTest::newRow("other section") << QString() << u"all"_s << u"Nursery"_s << false;
    QTest::newRow("its section") << QString() << u"rejected"_s << u"Primary"_s << true;
}

void TestExpensesEndToEnd::rulesFilterEntries()
{
    QFETCH(QString, search);
    QFETCH(QString, status);
    QFETCH(QString, section);
    QFETCH(bool, passes);
    const QJsonObject expense {
        { u"reason"_s, u"Borehole repair"_s },
        { u"status"_s, u"rejected"_s },
        { u"note"_s, u"Get two more quotations."_s },
        { u"section"_s, QJsonObject { { u"name"_s, u"Primary"_s } } },
        { u"createdBy"_s, QJsonObject { { u"firstName"_s, u"Ngozi"_s }, { u"surname"_s, u"Okafor"_s } } }
    };
    // Calls the rule directly, without the page or the server, so a failure here points to the
    // filter itself.
    QCOMPARE(ExpensesRules::matches(expense, search, status, section), passes);
}

void TestExpensesEndToEnd::approvesAPendingEntry()
{
    // The totals are the server's over every entry.
    const ServerReply list = m_server.api().get(u"/expenses?limit=200"_s, m_server.tokenFor(u"director"_s));
    // The expected figure is read straight from the server, so the check holds whatever the seeded
    // entries add up to.
    QCOMPARE(m_page->summaryFigures().first(),
             ExpensesRules::money(list.at(u"summary.totalRecorded"_s).toDouble()));
    const int row = rowWhere([](const QJsonObject &e) { return ExpensesRules::isPending(e); });
    QVERIFY(row >= 0);
    // Kept because the list is loaded again after the approval and the entry may then stand in
    // another row.
    const QString id = m_page->table()->recordShown(row)[u"_id"_s].toString();
    m_page->details()->openFor(m_page->table()->recordShown(row));
    // With the note still empty, the rejection is refused and the dialog stays open, so the same
    // entry can be approved next.
    m_page->details()->rejectButton()->click();
    QCOMPARE(m_page->lastRefusal(), u"A rejection note is required."_s);
    m_page->details()->noteField()->setText(u"Within budget"_s);
    m_page->details()->approveButton()->click();
    // The dialog closes once the approval has gone through; settle() then waits for the reloaded
    // list, without which the old status could still be read.
    QVERIFY(QTest::qWaitFor([this] { return !m_page->details()->isOpen(); }, 15000));
    QVERIFY(settle());
    const int after = rowWhere([&id](const QJsonObject &e) { return e[u"_id"_s].toString() == id; });
    QCOMPARE(m_page->table()->recordShown(after)[u"status"_s].toString(), u"approved"_s);
    QCOMPARE(m_page->table()->recordShown(after)[u"note"_s].toString(), u"Within budget"_s);
}

void TestExpensesEndToEnd::editingAnApprovedEntrySendsItBackForApproval()
{
    // Needs an approved entry in the list; the test before this one leaves at least one behind.
    const int row = rowWhere([](const QJsonObject &e) { return e[u"status"_s].toString() == u"approved"_s; });
    QVERIFY(row >= 0);
    const QJsonObject expense = m_page->table()->recordShown(row);
    m_page->expenseDialog()->openFor(expense);
    // Raises the amount so that the edit is a real change. The conversion to qint64 keeps plain
    // digits: 1250000 becomes "1251000", whereas formatting the double by default would give
    // "1.251e+06".
    m_page->expenseDialog()->amountField()->setText(
        QString::number(qint64(ExpensesRules::amountOf(expense)) + 1000));
    m_page->expenseDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_page->expenseDialog()->isOpen(); }, 15000));
    QVERIFY(settle());
    const int after = rowWhere([&expense](const QJsonObject &e) { return e[u"_id"_s] == expense[u"_id"_s]; });
    QCOMPARE(m_page->table()->recordShown(after)[u"status"_s].toString(), u"pending"_s);
    // Back in pending, the entry shows only a dash in column 5.
    QCOMPARE(m_page->table()->textShown(after, 5), u"—"_s);
}

// Records an expense as the director and then tries to approve it under the same account, which
// the server must refuse.
void TestExpensesEndToEnd::ownEntryCannotBeApproved()
{
    m_page->newButton()->click();
    m_page->expenseDialog()->reasonField()->setText(u"Director's travel"_s);
    m_page->expenseDialog()->amountField()->setText(u"25000"_s);
    m_page->expenseDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_page->expenseDialog()->isOpen(); }, 15000));
    QVERIFY(settle());
    // The new entry's id is not known here, so the entry is found by its reason.
    const int row
        = rowWhere([](const QJsonObject &e) { return e[u"reason"_s].toString() == u"Director's travel"_s; });
    QVERIFY(row >= 0);
    m_page->details()->openFor(m_page->table()->recordShown(row));
    m_page->details()->approveButton()->click();
    // The refusal comes from the server and takes time. Waiting for the word "recorded" keeps an
    // older refusal, such as the one about the missing rejection note, from ending the wait early.
    QVERIFY(QTest::qWaitFor(
        [this] { return !m_page->lastRefusal().isEmpty() && m_page->lastRefusal().contains(u"recorded"_s); },
        15000));
    QCOMPARE(m_page->lastRefusal(),
             u"An expense cannot be approved or rejected by the person who recorded it."_s);
    // A refused approval does not close the details, so the test does it.
    m_page->details()->close();
}

// Supplies a main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestExpensesEndToEnd)
#include "tst_expensesendtoend.moc"
