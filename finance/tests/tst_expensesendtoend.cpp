// The expenses screen against the reference server, signed in as the director: the school's
// totals, an approval from the details, an approved entry edited back to pending, the server's
// refusal of an approval by the person who recorded the expense, and entries, edits and decisions
// made while the server cannot be reached, behind a proxy that takes it away.
#include "finance/expenses/expensedetails.h"
#include "finance/expenses/expensedialog.h"
#include "finance/expenses/expensespage.h"
#include "finance/expenses/expensesrules.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"

#include <QButtonGroup>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Runs one signed-in client and one page through the whole set of tests, so entries changed by one
// test are what the next one finds. The page's requests go through the proxy, while m_server.api()
// speaks to the server directly and plays the other people of the school. Most tests act through a
// dialog, wait for it to close, wait for the list to load and then look the entry up again. The
// offline test has to stay last, because it stops and restarts the server and leaves a refused
// write in the queue.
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
    void keyboardReachesAnEntrysDecision();
    void offlineWritesWaitAndALateDecisionIsRefused();

private:
    bool settle() const;
    int rowWhere(const std::function<bool(const QJsonObject &)> &wanted) const;
    int rowWithReason(const QString &reason) const;
    WaitingStrip *strip() const;

    // Server, proxy and folder are declared before the client, and the client before the window
    // and page. Destruction runs the other way, so whatever is still in use outlives its user.
    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ExpensesPage> m_page;
};

void TestExpensesEndToEnd::initTestCase()
{
    // Set before a widget exists, so that text formatted with the default locale does not depend
    // on the computer running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    // The client is given just the proxy's address. Changing this port later takes the server away
    // and brings it back without the client being told.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    // The test builds the stores itself, so it also has to register the expense writes with the
    // queue, before the page can send one.
    for (const WriteKind &kind : ExpensesRules::writeKinds())
        m_client->queue.catalog().add(kind);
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
    // The page goes before the window that is its parent, or the window would delete it and the
    // pointer would delete it again. The client goes after the page, which was built on its api,
    // queue and school, and the server is stopped when nobody is left to call it.
    m_page.reset();
    m_window.reset();
    m_client.reset();
    m_server.terminate();
}

bool TestExpensesEndToEnd::settle() const
{
    // Call this after the action that starts a load: a page that has not begun loading also counts
    // zero. False means that 15 seconds were not enough.
    return QTest::qWaitFor([this] { return m_page->loadsRunning() == 0; }, 15000);
}

int TestExpensesEndToEnd::rowWhere(const std::function<bool(const QJsonObject &)> &wanted) const
{
    // Searches the rows now shown, so the result is good until the list is next loaded or
    // filtered. Tests keep an entry's _id and search again after a write.
    for (int row = 0; row < m_page->table()->rowsShown(); ++row) {
        if (wanted(m_page->table()->recordShown(row)))
            return row;
    }
    return -1;
}

int TestExpensesEndToEnd::rowWithReason(const QString &reason) const
{
    // The whole reason has to match. "Borehole pump repair" therefore does not find "Borehole pump
    // repair, second quote", which the offline test relies on.
    return rowWhere([&reason](const QJsonObject &e) { return e[u"reason"_s].toString() == reason; });
}

WaitingStrip *TestExpensesEndToEnd::strip() const
{
    // The strip is found by its type among the page's descendants.
    return m_page->findChild<WaitingStrip *>();
}

void TestExpensesEndToEnd::rulesFilterEntries_data()
{
    // The rows are tried on one fixed entry: rejected, in Primary, recorded by Ngozi Okafor. An
    // empty search, an empty section and the status "all" each leave that filter off, so a row
    // such as "other status" fails for one reason alone: it asks for approved.
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("passes");
    QTest::newRow("all") << QString() << u"all"_s << QString() << true;
    // The surname sits inside the createdBy record and is written "Okafor" there, so this row
    // covers the nested name and the ignored case together.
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
    // The section is a record, and the filter is compared with its name, not with an id.
    const QJsonObject expense {
        { u"reason"_s, u"Borehole repair"_s },
        { u"status"_s, u"rejected"_s },
        { u"note"_s, u"Get two more quotations."_s },
        { u"section"_s, QJsonObject { { u"name"_s, u"Primary"_s } } },
        { u"createdBy"_s, QJsonObject { { u"firstName"_s, u"Ngozi"_s }, { u"surname"_s, u"Okafor"_s } } }
    };
    QCOMPARE(ExpensesRules::matches(expense, search, status, section), passes);
}

void TestExpensesEndToEnd::approvesAPendingEntry()
{
    // The totals are the server's over every entry.
    const ServerReply list = m_server.api().get(u"/expenses?limit=200"_s, m_server.tokenFor(u"director"_s));
    // The expected figure is read straight from the server and formatted by the same money
    // function, so the comparison is about the amount and not its spelling.
    QCOMPARE(m_page->summaryFigures().first(),
             ExpensesRules::money(list.at(u"summary.totalRecorded"_s).toDouble()));
    const int row = rowWhere([](const QJsonObject &e) { return ExpensesRules::isPending(e); });
    QVERIFY(row >= 0);
    // The row number may not hold after the reload that follows the approval; the id does.
    const QString id = m_page->table()->recordShown(row)[u"_id"_s].toString();
    m_page->details()->openFor(m_page->table()->recordShown(row));
    // The note is still empty here. The refusal is read without a wait, so it has to come from the
    // page itself and not from a reply, and the details stay open for the approval below.
    m_page->details()->rejectButton()->click();
    QCOMPARE(m_page->lastRefusal(), u"A rejection note is required."_s);
    m_page->details()->noteField()->setText(u"Within budget"_s);
    m_page->details()->approveButton()->click();
    // The details close when the decision has been taken. The list is read again after that, hence
    // the second wait.
    QVERIFY(QTest::qWaitFor([this] { return !m_page->details()->isOpen(); }, 15000));
    QVERIFY(settle());
    const int after = rowWhere([&id](const QJsonObject &e) { return e[u"_id"_s].toString() == id; });
    QCOMPARE(m_page->table()->recordShown(after)[u"status"_s].toString(), u"approved"_s);
    QCOMPARE(m_page->table()->recordShown(after)[u"note"_s].toString(), u"Within budget"_s);
}

void TestExpensesEndToEnd::editingAnApprovedEntrySendsItBackForApproval()
{
    // The previous test has just approved an entry, so there is one to find even if the seeded
    // data had none.
    const int row = rowWhere([](const QJsonObject &e) { return e[u"status"_s].toString() == u"approved"_s; });
    QVERIFY(row >= 0);
    const QJsonObject expense = m_page->table()->recordShown(row);
    m_page->expenseDialog()->openFor(expense);
    // The cast to a whole number matters: QString::number on a double writes 1250000 as
    // "1.25e+06", which is no amount to type into a form. With the cast, an amount of 1250000
    // becomes "1251000".
    m_page->expenseDialog()->amountField()->setText(
        QString::number(qint64(ExpensesRules::amountOf(expense)) + 1000));
    m_page->expenseDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_page->expenseDialog()->isOpen(); }, 15000));
    QVERIFY(settle());
    const int after = rowWhere([&expense](const QJsonObject &e) { return e[u"_id"_s] == expense[u"_id"_s]; });
    QCOMPARE(m_page->table()->recordShown(after)[u"status"_s].toString(), u"pending"_s);
    QCOMPARE(m_page->table()->textShown(after, 5), u"—"_s);
}

void TestExpensesEndToEnd::ownEntryCannotBeApproved()
{
    // Just the reason and the amount are typed, so the form has to open with usable values for
    // whatever else it requires. The entry is recorded by the director, the same person who tries
    // to approve it below.
    m_page->newButton()->click();
    m_page->expenseDialog()->reasonField()->setText(u"Director's travel"_s);
    m_page->expenseDialog()->amountField()->setText(u"25000"_s);
    m_page->expenseDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_page->expenseDialog()->isOpen(); }, 15000));
    QVERIFY(settle());
    const int row
        = rowWhere([](const QJsonObject &e) { return e[u"reason"_s].toString() == u"Director's travel"_s; });
    QVERIFY(row >= 0);
    m_page->details()->openFor(m_page->table()->recordShown(row));
    m_page->details()->approveButton()->click();
    // lastRefusal may still hold the text of an earlier test, such as the missing rejection note.
    // Waiting for a word of the expected message, and not merely for some text, keeps the check
    // from running before the server has answered.
    QVERIFY(QTest::qWaitFor(
        [this] { return !m_page->lastRefusal().isEmpty() && m_page->lastRefusal().contains(u"recorded"_s); },
        15000));
    QCOMPARE(m_page->lastRefusal(),
             u"An expense cannot be approved or rejected by the person who recorded it."_s);
    // A refused decision leaves the details open, so they are closed here for the next test.
    m_page->details()->close();
}

void TestExpensesEndToEnd::keyboardReachesAnEntrysDecision()
{
    // The director's own travel entry was left pending by the previous test, so a row is there to
    // be found.
    const int row = rowWhere([](const QJsonObject &e) { return ExpensesRules::isPending(e); });
    QVERIFY(row >= 0);
    QTableView *view = m_page->table()->view();
    // Return acts on the current row of the focused table, so both are set first. The details are
    // not opened by a direct call here, because the key is what is being tested.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(m_page->details()->isOpen());
    QCOMPARE(m_page->details()->expense(), m_page->table()->recordShown(row));
    // The note is where the keyboard starts; Escape leaves the entry undecided.
    QLineEdit *note = m_page->details()->noteField();
    // The window is asked which of its widgets holds the focus. hasFocus() would also need the
    // window to be the active one, which a test run cannot count on.
    QCOMPARE(note->window()->focusWidget(), note);
    QTest::keyClick(note, Qt::Key_Escape);
    QVERIFY(!m_page->details()->isOpen());
    QVERIFY(ExpensesRules::isPending(m_page->table()->recordShown(row)));
}

void TestExpensesEndToEnd::offlineWritesWaitAndALateDecisionIsRefused()
{
    // An entry of the finance officer's, which the director may decide on.
    const QJsonObject first = m_page->table()->recordShown(0);
    // Section, term and session are borrowed from an entry already listed, so their ids are known
    // to the server.
    const QJsonObject chairs { { u"reason"_s, u"Exam hall chairs hire"_s },
                               { u"amountSpent"_s, 30000 },
                               { u"section"_s, first[u"section"_s][u"_id"_s] },
                               { u"term"_s, first[u"term"_s][u"_id"_s] },
                               { u"session"_s, first[u"session"_s][u"_id"_s] } };
    QCOMPARE(
        m_server.api()
            .post(u"/expenses"_s, QJsonDocument(chairs).toJson(), m_server.tokenFor(u"finance-officer"_s))
            .status,
        201);
    // The entry was posted past the page, which has to read its list again to know of it.
    m_page->reload(false);
    QVERIFY(settle());
    const QJsonObject decided = m_page->table()->recordShown(rowWithReason(u"Exam hall chairs hire"_s));
    QVERIFY(ExpensesRules::isPending(decided));
    // The edit needs a pending entry other than the one to be decided, so that the two offline
    // writes do not touch the same record.
    const int editedRow = rowWhere([&decided](const QJsonObject &e) {
        return e[u"_id"_s] != decided[u"_id"_s] && ExpensesRules::isPending(e);
    });
    QVERIFY(editedRow >= 0);
    const QJsonObject edited = m_page->table()->recordShown(editedRow);

    // The proxy's kept-alive connections would still reach a server left running.
    m_proxy.setUpstreamPort(0);
    // The exit code has to be zero, a normal end, as this same server is started again further
    // down.
    QCOMPARE(m_server.terminate(), 0);
    const QString kept = u"Expense saved on this computer. It will sync when you are back online."_s;

    // From here on the forms are used just as they are online. They close although nothing can be
    // sent, because the write is put in the queue, and the notice text tells the two cases apart.
    m_page->newButton()->click();
    m_page->expenseDialog()->reasonField()->setText(u"Borehole pump repair"_s);
    m_page->expenseDialog()->amountField()->setText(u"45000"_s);
    m_page->expenseDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_page->expenseDialog()->isOpen(); }, 15000));
    QCOMPARE(m_page->findChild<WriteNotice *>()->text(), kept);

    m_page->expenseDialog()->openFor(edited);
    m_page->expenseDialog()->reasonField()->setText(u"Borehole pump repair, second quote"_s);
    m_page->expenseDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_page->expenseDialog()->isOpen(); }, 15000));
    QCOMPARE(m_page->findChild<WriteNotice *>()->text(), kept);

    m_page->details()->openFor(decided);
    m_page->details()->approveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_page->details()->isOpen(); }, 15000));
    QCOMPARE(m_page->findChild<WriteNotice *>()->text(),
             u"Decision saved on this computer. It will sync when you are back online."_s);

    // The list is what the server last sent, from this computer's copy; what waits is above it.
    m_page->reload(false);
    QVERIFY(settle());
    QVERIFY(m_page->findChild<OfflineNotice *>()->isVisible());
    QCOMPARE(rowWithReason(u"Borehole pump repair"_s), -1);
    QCOMPARE(rowWithReason(u"Borehole pump repair, second quote"_s), -1);
    QVERIFY(
        ExpensesRules::isPending(m_page->table()->recordShown(rowWithReason(u"Exam hall chairs hire"_s))));
    QVERIFY(strip()->isVisible());
    // The rows are expected in the order the writes were made. The changed entry is named by its
    // new reason, and the approval by the reason of the entry it decides on.
    QStringList waiting;
    for (const WaitingRow &row : strip()->rows())
        waiting.append(row.text);
    QCOMPARE(waiting,
             QStringList({ u"New expense Borehole pump repair"_s,
                           u"Change expense Borehole pump repair, second quote"_s,
                           u"Approve expense Exam hall chairs hire"_s }));

    // Meanwhile the principal, online, rejects the entry the director approved offline.
    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    const QString decidedId = decided[u"_id"_s].toString();
    // This goes directly to the server. The proxy still leads nowhere, so the client's queue
    // cannot deliver the approval before the rejection is in place.
    QCOMPARE(m_server.api()
                 .patch(u"/expenses/reject/"_s + decidedId,
                        QJsonDocument(QJsonObject { { u"note"_s, u"Hire is over the budget."_s } }).toJson(),
                        m_server.tokenFor(u"principal"_s))
                 .status,
             200);

    // The port is asked for again, since the restarted server need not have the old one.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(m_client->queue.processQueue(m_client->api));
    // The entry and the edit went through; the late approval is refused and kept as refused.
    QCOMPARE(m_client->queue.mutations().size(), 1);
    // The path names the action and the entry, which proves that the write left over is the
    // approval and not the new entry or the edit. Its error message is the server's answer, kept
    // for the user to read.
    const QueuedMutation refused = m_client->queue.mutations().first();
    QCOMPARE(refused.path, u"/expenses/approve/"_s + decidedId);
    QCOMPARE(refused.status, MutationStatus::Failed);
    QCOMPARE(refused.errorMessage.value_or(QString()), u"This expense has already been rejected."_s);

    // The page reads its list again once the queue has sent its writes.
    QVERIFY(QTest::qWaitFor([this] { return rowWithReason(u"Borehole pump repair"_s) >= 0; }, 15000));
    // The new entry may appear while a load is still running, so the page is left to finish before
    // more rows are read.
    QVERIFY(settle());
    QVERIFY(rowWithReason(u"Borehole pump repair, second quote"_s) >= 0);
    // The principal's decision and note stand; the late approval has changed neither.
    const QJsonObject after = m_page->table()->recordShown(rowWithReason(u"Exam hall chairs hire"_s));
    QCOMPARE(after[u"status"_s].toString(), u"rejected"_s);
    QCOMPARE(after[u"note"_s].toString(), u"Hire is over the budget."_s);
    // The refused write stays in the strip, so the director can see that the approval did not take
    // effect.
    QCOMPARE(strip()->rows().size(), 1);
    QCOMPARE(strip()->rows().first().status, MutationStatus::Failed);
}

// The class is declared in a source file, so its generated meta-object code has to be included
// here, after the class.
QTEST_MAIN(TestExpensesEndToEnd)
#include "tst_expensesendtoend.moc"
