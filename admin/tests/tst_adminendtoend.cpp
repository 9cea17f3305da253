// The complaints desk, the activity log and the branch campuses end to end: the real client
// stores against the reference server, online, then with the server gone.
#include "admin/activitylog/activitydayview.h"
#include "admin/activitylog/activitylogpage.h"
#include "admin/branches/branchdialog.h"
#include "admin/branches/branchespage.h"
#include "admin/branches/branchrules.h"
#include "admin/complaints/complaintspage.h"
#include "admin/complaints/complaintsrules.h"
#include "admin/complaints/newticketdialog.h"
#include "admin/complaints/threaddialog.h"
#include "kit/cardgrid.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/offlinenotice.h"
#include "kit/paginationbar.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Waits up to ten seconds for the page's running loads to reach zero and returns false on a
// timeout. It returns at once when nothing is loading, so call it after the step that starts a
// load. A template, as the pages share loadsRunning() and not a type named here.
template<typename Page> bool settle(const Page &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 10000);
}

// Compares only the start of the first column, because the cell may show more than the subject.
// Gives the first match, or -1 when there is none, which callers must check before using it as a
// row.
int rowWithSubject(const RecordTable *table, const QString &subject)
{
    for (int row = 0; row < table->rowsShown(); ++row) {
        if (table->textShown(row, 0).startsWith(subject))
            return row;
    }
    return -1;
}

// Keeps the grid's order, which the campus test relies on when it expects the main campus first.
// Every card must have a "cardTitle" label, as the result of findChild is used unchecked.
QStringList cardNames(const CardGrid *grid)
{
    QStringList names;
    for (const QWidget *card : grid->cards())
        names.append(card->findChild<QLabel *>(u"cardTitle"_s)->text());
    return names;
}

// Returns nullptr for an unknown name, and callers use the result straight away, so the name must
// be on the grid. They look the card up anew for each step instead of holding a pointer while the
// grid changes.
QWidget *cardNamed(const CardGrid *grid, const QString &name)
{
    for (QWidget *card : grid->cards()) {
        if (card->findChild<QLabel *>(u"cardTitle"_s)->text() == name)
            return card;
    }
    return nullptr;
}

// Presses a button in the page's question once it is on screen. A QVERIFY that fails in here
// leaves only this helper: the test is marked as failed, but its caller carries on.
void answer(QWidget *page, QMessageBox::StandardButton button)
{
    QMessageBox *box = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        // Searched again on each pass, since the box may not exist yet when the wait begins. The
        // visibility check keeps a box that is already hidden from being taken for the new
        // question.
        box = page->findChild<QMessageBox *>(u"branchQuestion"_s);
        return box && box->isVisible();
    }));
    box->button(button)->click();
}

} // namespace

// One server, one proxy and one signed-in client serve all the tests, so what a test writes is
// still there for the next. The client only knows the proxy's address; goOffline() and comeBack()
// change what stands behind it. cleanup() runs after every test, passed or failed, so each begins
// online with an empty queue.
class TestAdminEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void ticketFiledRepliedAndLogged();
    void replyKeptOfflineReachesTheServer();
    void activityLogOfflineShowsOnlyTheSamePage();
    void campusesOnlineAndOffline();

private:
    void goOffline();
    void comeBack();

    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    // Declared after the server, the proxy and the folder, so it is destroyed before them if
    // cleanupTestCase() hasn't already released it.
    std::unique_ptr<CoreStores> m_client;
    // Tells comeBack() whether there is a server to restart, as it is also called when the server
    // never went away.
    bool m_serverStopped = false;
};

void TestAdminEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    // The server's port can be read only after start(). The proxy keeps its own address for the
    // whole run, so the client never has to be rebuilt when the server goes and returns.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    // Each list is taken by value because the elements of a braced list are const, and the kinds
    // are moved into the catalog from this copy.
    for (QList<WriteKind> kinds : { ComplaintsRules::writeKinds(), BranchRules::writeKinds() }) {
        for (WriteKind &kind : kinds)
            m_client->queue.catalog().add(std::move(kind));
    }
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    const auto signedIn = QuilloryTest::waitFor(std::move(signingIn));
    // The condition is there so that error() is read only when the sign-in failed.
    QVERIFY2(signedIn.ok(), qPrintable(signedIn.ok() ? QString() : signedIn.error().message));
    // The school context, as the sync down after a sign-in keeps it.
    m_client->school.setSchool(m_client->auth.user().value_or(QJsonObject {}).value(u"school"_s).toObject());
}

void TestAdminEndToEnd::cleanupTestCase()
{
    // The client goes first, so it isn't left running against a server that has stopped.
    m_client.reset();
    m_server.terminate();
}

void TestAdminEndToEnd::cleanup()
{
    // Emptied before the server is back. In the other order, a write left by a test that failed
    // halfway could still be sent and change the data the next test sees.
    m_client->queue.clearQueue();
    comeBack();
}

void TestAdminEndToEnd::goOffline()
{
    // The proxy loses its upstream first, so requests stop getting through before the server
    // itself ends. The flag is set only after terminate() has returned 0.
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    m_serverStopped = true;
}

// May be called twice in a row: the offline tests call it themselves and cleanup() calls it again.
// The second time the flag is false, so only the proxy's port is set once more.
void TestAdminEndToEnd::comeBack()
{
    if (m_serverStopped) {
        QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
        m_serverStopped = false;
    }
    // Read from the server again, after any restart, so it holds even if the port has changed.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
}

void TestAdminEndToEnd::ticketFiledRepliedAndLogged()
{
    {
        // The inner block destroys the complaints page before the activity log is opened, so the
        // log's entries have to come from its own load.
        ComplaintsPage page(m_client->api, m_client->queue, m_client->school, u"director"_s);
        page.resize(1300, 850);
        page.show();
        QVERIFY(settle(page));
        // Counted first, so the check below doesn't depend on how many tickets the demo data
        // holds.
        const int before = page.table()->rowsShown();
        page.fileButton()->click();
        NewTicketDialog *dialog = page.ticketDialog();
        auto *direction = dialog->modal()->findChild<QComboBox *>(u"ticketDirection"_s);
        // Chosen by the stored value, so neither the order nor the wording of the choices matters.
        direction->setCurrentIndex(direction->findData(ComplaintsRules::toSchool));
        dialog->modal()->findChild<QLineEdit *>(u"ticketSubject"_s)->setText(u"Staff room chairs"_s);
        dialog->modal()->findChild<QPlainTextEdit *>(u"ticketMessage"_s)->setPlainText(u"Six are broken."_s);
        dialog->saveButton()->click();
        // Three steps in this order: the dialog closes once the write is accepted, then the list's
        // load finishes, and only then is the row count worth comparing.
        QTRY_VERIFY(!dialog->isOpen());
        QVERIFY(settle(page));
        QCOMPARE(page.table()->rowsShown(), before + 1);
        const int row = rowWithSubject(page.table(), u"Staff room chairs"_s);
        QVERIFY(row >= 0);

        page.openThread(page.table()->recordShown(row));
        page.threadDialog()
            ->modal()
            ->findChild<QPlainTextEdit *>(u"replyText"_s)
            ->setPlainText(u"Ordered."_s);
        page.threadDialog()->saveButton()->click();
        // Tried repeatedly, as the reply appears only after the write has been handled. The exact
        // list also proves that the new ticket had no other replies.
        QTRY_COMPARE(page.threadDialog()->repliesShown(), QStringList { u"Staff: Ordered."_s });
    }
    // The server logged both writes under the director.
    ActivityLogPage log(m_client->api, m_client->queue, m_client->school);
    log.resize(1300, 850);
    log.show();
    QVERIFY(settle(log));
    const QStringList details = log.dayView()->detailsShown();
    // Guards the two at() calls below, which need at least two entries, and prints what was shown
    // if there are fewer.
    QVERIFY2(details.size() >= 2, qPrintable(details.join(u" | "_s)));
    // The log reads newest first: the reply was posted after the ticket was filed, so it stands at
    // 0 and the ticket at 1.
    QCOMPARE(details.at(0), u"Reply posted."_s);
    QCOMPARE(details.at(1), u"Ticket filed: Staff room chairs."_s);
    QCOMPARE(log.dayView()->headings().first(), u"TODAY"_s);
}

void TestAdminEndToEnd::replyKeptOfflineReachesTheServer()
{
    ComplaintsPage page(m_client->api, m_client->queue, m_client->school, u"director"_s);
    page.resize(1300, 850);
    page.show();
    QVERIFY(settle(page));
    // The ticket and its number of replies are taken while still online, as the baseline for both
    // counts below.
    const QJsonObject ticket = page.table()->recordShown(0);
    const qsizetype replies = ticket[u"replies"_s].toArray().size();
    goOffline();
    page.openThread(ticket);
    page.threadDialog()
        ->modal()
        ->findChild<QPlainTextEdit *>(u"replyText"_s)
        ->setPlainText(u"Noted offline."_s);
    page.threadDialog()->saveButton()->click();
    QTRY_VERIFY(page.writeNotice()->isQueuedShown());
    // The thread shows the reply at once, though it is still only in the queue: with two replies
    // before, it now shows three.
    QCOMPARE(page.threadDialog()->repliesShown().size(), replies + 1);
    QCOMPARE(m_client->queue.mutations().size(), 1);

    comeBack();
    // Sends the queue explicitly and waits for it, so the empty queue checked next is the result
    // of this run and not of a lucky moment.
    auto sending = m_client->queue.processQueue(m_client->api);
    QuilloryTest::waitFor(std::move(sending));
    QVERIFY(m_client->queue.mutations().isEmpty());
    QVERIFY(settle(page));
    // The same count as offline, now read from the list. One more would mean the kept reply was
    // added twice, one less that it was lost. Row 0 must still be the ticket that was answered.
    QTRY_COMPARE(page.table()->recordShown(0)[u"replies"_s].toArray().size(), replies + 1);
}

void TestAdminEndToEnd::activityLogOfflineShowsOnlyTheSamePage()
{
    ActivityLogPage online(m_client->api, m_client->queue, m_client->school);
    online.show();
    QVERIFY(settle(online));
    // Loaded online first, both to have something to compare with and to give the client a copy of
    // this page before the server goes.
    const QStringList firstPage = online.dayView()->detailsShown();
    QCOMPARE(firstPage.size(), 10);
    goOffline();
    // A second page object, made only after the server has gone, so its entries can't be left over
    // from the widget that loaded them online.
    ActivityLogPage page(m_client->api, m_client->queue, m_client->school);
    page.show();
    QVERIFY(settle(page));
    QCOMPARE(page.dayView()->detailsShown(), firstPage);
    QVERIFY(page.offlineNotice()->isVisible());
    // Sends the pagination bar's signal directly instead of clicking. Page 2 hasn't been asked for
    // in this test, so the view must end up empty with a message, not keep page 1 under the wrong
    // number.
    Q_EMIT page.paginationBar()->pageChanged(2);
    QVERIFY(settle(page));
    QVERIFY(page.dayView()->detailsShown().isEmpty());
    QCOMPARE(page.errorBanner()->message(), notAvailableOfflineText());
}

void TestAdminEndToEnd::campusesOnlineAndOffline()
{
    BranchesPage page(m_client->api, m_client->queue, m_client->school);
    page.resize(1300, 900);
    page.show();
    QVERIFY(settle(page));
    QCOMPARE(cardNames(page.grid()).first(), u"Main Campus"_s);
    // The figures the later steps build on: four campuses, one main and three satellites.
    QCOMPARE(page.figuresShown().at(0), u"4"_s);
    QCOMPARE(page.figuresShown().at(1), u"1 Main Campus, 3 Satellites"_s);

    // Moving the main campus asks first; no leaves it where it was.
    cardNamed(page.grid(), u"Lekki Campus"_s)->findChild<QPushButton *>(u"makeMain"_s)->click();
    answer(&page, QMessageBox::No);
    // A fixed wait, because there is no signal for something that doesn't happen. It gives a write
    // sent by mistake time to show before the check below.
    QTest::qWait(200);
    QVERIFY(!cardNamed(page.grid(), u"Lekki Campus"_s)->findChild<QLabel *>(u"mainContext"_s));
    cardNamed(page.grid(), u"Lekki Campus"_s)->findChild<QPushButton *>(u"makeMain"_s)->click();
    answer(&page, QMessageBox::Yes);
    QTRY_COMPARE(cardNames(page.grid()).first(), u"Lekki Campus"_s);
    QVERIFY(cardNamed(page.grid(), u"Lekki Campus"_s)->findChild<QLabel *>(u"mainContext"_s));
    // The main campus has no delete button, so it can't be removed until another one has taken its
    // place.
    QVERIFY(!cardNamed(page.grid(), u"Lekki Campus"_s)->findChild<QPushButton *>(u"deleteBranch"_s));
    // Unchanged, because the role moved: Lekki became main and the old main campus became a
    // satellite, which leaves one and three.
    QCOMPARE(page.figuresShown().at(1), u"1 Main Campus, 3 Satellites"_s);
    // Puts the main campus back, as the server and its data are shared with the other tests.
    cardNamed(page.grid(), u"Main Campus"_s)->findChild<QPushButton *>(u"makeMain"_s)->click();
    answer(&page, QMessageBox::Yes);
    QTRY_COMPARE(cardNames(page.grid()).first(), u"Main Campus"_s);

    // A campus added offline waits in the queue, with the same body the server gets later.
    goOffline();
    page.addButton()->click();
    page.addDialog()->modal()->findChild<QLineEdit *>(u"branchName"_s)->setText(u"Ikeja Campus"_s);
    page.addDialog()->saveButton()->click();
    QTRY_VERIFY(page.writeNotice()->isQueuedShown());
    QCOMPARE(m_client->queue.mutations().size(), 1);
    // The code is left out of the body altogether, not sent as an empty value.
    QVERIFY(!m_client->queue.mutations().first().payload.toObject().contains(u"branchCode"_s));
    comeBack();
    auto sending = m_client->queue.processQueue(m_client->api);
    QuilloryTest::waitFor(std::move(sending));
    QVERIFY(m_client->queue.mutations().isEmpty());
    page.refreshButton()->click(); // "Sync Campuses"
    QVERIFY(settle(page));
    QTRY_VERIFY(cardNames(page.grid()).contains(u"Ikeja Campus"_s));
    // The four campuses from the start plus the one added offline.
    QCOMPARE(page.figuresShown().at(0), u"5"_s);
}

QTEST_MAIN(TestAdminEndToEnd)
#include "tst_adminendtoend.moc"
