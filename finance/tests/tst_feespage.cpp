// The school-fees screen against a scripted server: the totals it shows, what each
// verification reply becomes, and receipts the server refuses or cannot be asked for.
#include "finance/fees/feespage.h"
#include "finance/fees/receiptdialog.h"
#include "finance/fees/scheduledialog.h"
#include "finance/fees/verifydialog.h"
#include "kit/buttons.h"
#include "kit/datefield.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "workspace/printhost.h"

#include <QComboBox>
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

// Gives the page fixed replies from a scripted server on this computer and checks what it makes of
// them. The two lists below are served in each test; a test adds the other routes it needs before
// openPage builds the page and waits for its loads. Closing the server after that stands for a
// lost connection. Stores, window and server are made anew for each test, so no cached reply or
// request count passes from one to the next.
const QByteArray transactions = R"({"data":[
  {"_id":"t1","reference":"PSK-AAA111","amount":50000,"status":"successful","createdAt":"2026-03-10T09:00:00.000Z",
   "studentId":{"firstName":"Ada","lastName":"Obi","registrationNumber":"GHA/1","class":{"code":"JSS1"}},
   "schoolFeesId":{"section":{"name":"Junior Secondary"},"term":{"term":"2nd"},"session":{"session":"2025/2026"}}},
  {"_id":"t2","reference":"PSK-BBB222","amount":20000,"status":"pending","createdAt":"2026-03-11T09:00:00.000Z",
   "studentId":{"firstName":"Emeka","lastName":"Eze"},"schoolFeesId":{}},
  {"_id":"t3","reference":"PSK-CCC333","amount":10000,"status":"cancelled","createdAt":"2026-03-12T09:00:00.000Z",
   "studentId":{},"schoolFeesId":{}}],
  "summary":{"transactionCount":4203,"totalRevenue":357000000,"successfulCount":4100,"pendingCount":90}})";

// The second schedule has no closeDate and no term, so the table has to cope with gaps, and it is
// inactive, so the count of active schedules differs from the count of rows.
const QByteArray schedules = R"({"schoolFeess":[
  {"_id":"f1","amount":85000,"lateFees":5000,"status":"active","closeDate":"2026-04-30T00:00:00.000Z",
   "section":{"name":"Nursery"},"session":{"session":"2025/2026"},"term":{"term":"2nd"}},
  {"_id":"f2","amount":95000,"lateFees":0,"status":"inactive","section":{"name":"Primary"},"session":{"session":"2025/2026"}}],
  "summary":{"scheduleCount":2,"activeCount":1}})";

} // namespace

class TestFeesPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheSchoolsTotals();
    void filtersAndReceiptButtons();
    void verificationReplies_data();
    void verificationReplies();
    void verificationOfflineNeverSucceeds();
    void refusedReceiptCannotBePrinted();
    void unreachableServerGivesAProvisionalCopy();
    void scheduleFormRefusesBadDates();
    void scheduleFormOffersTheChosenSessionsTerms();

private:
    std::unique_ptr<FeesPage> openPage();
    QString verify(FeesPage &page, const QString &reference);

    // Listed so that each object comes after what it is built on: the stores need the folder and
    // the server's address, and the print host needs the window. cleanup releases them in the
    // reverse order.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PrintHost> m_printHost;
};

void TestFeesPage::initTestCase()
{
    // The default locale belongs to the whole process, so setting it once is enough. It decides
    // the grouping in "₦357,000,000" and the month name in "30 Apr 2026".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
}

void TestFeesPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    // The server has to listen before the stores are made, because they are given its address.
    QVERIFY(m_server->listen());
    m_server->route("GET", "/payment/get-all-school-fees-transaction",
                    ScriptedResponse { 200, transactions });
    m_server->route("GET", "/schoolfees", ScriptedResponse { 200, schedules });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_window = std::make_unique<QWidget>();
    m_printHost = std::make_unique<PrintHost>(m_window.get());
}

void TestFeesPage::cleanup()
{
    // The page is a local of the test and has gone by now, so nothing uses these any more. The
    // folder goes last, after the stores that were given its path.
    m_printHost.reset();
    m_window.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

std::unique_ptr<FeesPage> TestFeesPage::openPage()
{
    // The window is the page's parent, yet the test owns the page through this pointer. That works
    // because the test ends, and the page with it, before cleanup deletes the window.
    auto page = std::make_unique<FeesPage>(m_stores->api, m_stores->queue, m_stores->school, *m_printHost,
                                           QJsonValue(), m_window.get());
    m_window->resize(1366, 768);
    page->resize(1366, 768);
    m_window->show();
    page->show();
    // QVERIFY returns without a value and cannot be used in a function that gives one back. A load
    // that takes too long is therefore just reported here, and the test's own checks then fail.
    if (!QTest::qWaitFor([&page] { return page->loadsRunning() == 0; }, 15000))
        qWarning("the fees did not load");
    return page;
}

QString TestFeesPage::verify(FeesPage &page, const QString &reference)
{
    QTest::mouseClick(page.verifyButton(), Qt::LeftButton);
    page.verifyDialog()->referenceField()->setText(reference);
    QTest::mouseClick(page.verifyDialog()->saveButton(), Qt::LeftButton);
    QLabel *heading = page.verifyDialog()->verdictHeading();
    // An empty result stands for a wait that ran out. It equals no expected verdict, so the
    // caller's comparison fails.
    if (!QTest::qWaitFor([heading] { return !heading->text().trimmed().isEmpty(); }, 15000))
        return {};
    // The verdict can appear while the page is still loading; waiting here keeps that load from
    // running into the caller's next step.
    if (!QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000))
        return {};
    // Heading and message are joined so that one comparison covers both, as in "✕ Verification
    // Failed | Looks fine".
    const QString verdict = heading->text() + u" | "_s + page.verifyDialog()->verdictMessage()->text();
    // Without this, a second call in the same test would find the old heading and return it before
    // the new reply is in.
    page.verifyDialog()->closeAndClear();
    return verdict;
}

void TestFeesPage::showsTheSchoolsTotals()
{
    // The three rows add up to 80,000, of which 50,000 is successful, while the summary says
    // 357,000,000 and 4,203 payments. Figures added up from the rows could not pass.
    const auto page = openPage();
    // The server's totals over every payment, not the three rows of the page read.
    QCOMPARE(page->summaryFigures(),
             (QStringList { u"₦357,000,000"_s, u"4,203 Payments"_s, u"1 Active Schedules"_s }));
    // A button takes a single ampersand as the mark of a shortcut key, so the expected text has to
    // go through the same escaping as the label. The 3 counts the rows loaded, not the 4,203
    // payments.
    QCOMPARE(page->transactionsViewButton()->text(),
             Buttons::literalText(u"Payment Transactions & Collections (3)"_s));
    // The list holds the latest rows only, and says so.
    QVERIFY(page->partialListNote()->isVisible());
    QVERIFY(page->partialListNote()->text().startsWith(u"Showing the latest 3 of 4,203 payments"_s));
    QCOMPARE(page->schedulesViewButton()->text(), u"Fee Billing Schedules (2)"_s);
    QVERIFY(!page->createButton()->isVisible());
    QTest::mouseClick(page->schedulesViewButton(), Qt::LeftButton);
    QVERIFY(page->createButton()->isVisible());
    // Column 4 is the closing date, from "2026-04-30T00:00:00.000Z" in the first schedule. The
    // second has a session but no term, and a dash fills the gap.
    QCOMPARE(page->schedulesTable()->textShown(0, 4), u"30 Apr 2026"_s);
    QCOMPARE(page->schedulesTable()->textShown(1, 1), u"2025/2026 • —"_s);
}

void TestFeesPage::filtersAndReceiptButtons()
{
    const auto page = openPage();
    RecordTable *table = page->transactionsTable();
    QCOMPARE(table->rowsShown(), 3);
    // The first payment is successful and has a receipt button; the second is pending and has
    // none.
    QVERIFY(table->widgetShown(0, 6));
    QVERIFY(!table->widgetShown(1, 6));
    // The third payment's student record is empty, so a general word takes the place of the name.
    QCOMPARE(table->textShown(2, 1), u"Student"_s);
    // Lower-case "bbb" finds PSK-BBB222, so case is ignored. The row count is read at once, which
    // works because the rows already loaded are filtered and no reply is awaited.
    QTest::keyClicks(page->searchField(), u"bbb"_s);
    QCOMPARE(table->rowsShown(), 1);
    QCOMPARE(table->textShown(0, 0), u"PSK-BBB222"_s);
    // The search is emptied so that the status filter is tested by itself.
    page->searchField()->clear();
    page->statusChooser()->setCurrentIndex(page->statusChooser()->findData(u"cancelled"_s));
    QCOMPARE(table->rowsShown(), 1);
    QCOMPARE(table->textShown(0, 0), u"PSK-CCC333"_s);
}

void TestFeesPage::verificationReplies_data()
{
    QTest::addColumn<ScriptedResponse>("response");
    // The expected text is in the form that verify returns, heading and message. Of these replies
    // just the first verifies a payment: a status of 200 is not enough, the record must also say
    // success is true.
    QTest::addColumn<QString>("verdict");
    QTest::newRow("success") << ScriptedResponse {
        200, R"({"success":true,"message":"Payment verified successfully."})"
    } << u"✓ Payment Verified Successfully | Payment verified successfully."_s;
    QTest::newRow("success false") << ScriptedResponse {
        200, R"({"success":false,"message":"Payment was not completed (abandoned)."})"
    } << u"✕ Verification Failed | Payment was not completed (abandoned)."_s;
    // A friendly message without the flag is still a failure. The message is shown, but it does
    // not decide the outcome.
    QTest::newRow("missing flag") << ScriptedResponse { 200, R"({"message":"Looks fine"})" }
                                  << u"✕ Verification Failed | Looks fine"_s;
    // A network's sign-in page can answer with 200 too. It is not a readable record, so a fixed
    // sentence is shown in place of its content.
    QTest::newRow("html page") << ScriptedResponse { 200, "<html><body>Sign in to the Wi-Fi</body></html>",
                                                     "text/html" }
                               << u"✕ Verification Failed | The server did not confirm this payment."_s;
    // The body has no message to show, so the text for an unknown reference comes from the page.
    QTest::newRow("404") << ScriptedResponse { 404, "{}" }
                         << u"✕ Verification Failed | Transaction reference not found or unverified"_s;
}

void TestFeesPage::verificationReplies()
{
    QFETCH(ScriptedResponse, response);
    QFETCH(QString, verdict);
    m_server->route("GET", "/payment/verify-paystack-payment", response);
    const auto page = openPage();
    // The reference is typed with blanks around it, and the request has to carry it without them.
    // Checking the end of the address shows that no encoded blank follows the reference.
    QCOMPARE(verify(*page, u"  PSK-BBB222 "_s), verdict);
    const QList<RecordedRequest> asked = m_server->requestsTo("/payment/verify-paystack-payment");
    // One click makes one request; a repeat would show up here.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().target.endsWith("reference=PSK-BBB222"), asked.first().target.constData());
}

void TestFeesPage::verificationOfflineNeverSucceeds()
{
    m_server->route(
        "GET", "/payment/verify-paystack-payment",
        ScriptedResponse { 200, R"({"success":true,"message":"Payment verified successfully."})" });
    const auto page = openPage();
    // This has to succeed first, or there would be no good reply in the cache for the later checks
    // to refuse.
    QVERIFY(verify(*page, u"PSK-AAA111"_s).startsWith(u"✓"_s));
    // The verified reply is now in the offline cache; another reference must not borrow it.
    m_server->close();
    QCOMPARE(verify(*page, u"PSK-BBB222"_s),
             u"✕ Not Verified | Verifying a payment needs an internet connection."_s);
    // Even the reference that was verified a moment ago is not confirmed again from its saved
    // reply. A verdict needs an answer from the server at the time of asking.
    QCOMPARE(verify(*page, u"PSK-AAA111"_s),
             u"✕ Not Verified | Verifying a payment needs an internet connection."_s);
}

void TestFeesPage::refusedReceiptCannotBePrinted()
{
    m_server->route("GET", "/payment/receipt/t1",
                    ScriptedResponse { 404, R"({"message":"There is no such payment in this school."})" });
    const auto page = openPage();
    QTest::mouseClick(
        page->transactionsTable()->widgetShown(0, 6)->findChild<QPushButton *>(u"openReceipt"_s),
        Qt::LeftButton);
    ReceiptDialog *receipt = page->receiptDialog();
    // The dialog opens before the reply is in, and printing has to be off during that time as well
    // as after a refusal.
    QVERIFY(receipt->isOpen());
    QVERIFY(!receipt->printButton()->isEnabled());
    // The loading text is the one sign that the request is still open, so the test waits for it to
    // change and then expects the server's own message.
    QVERIFY(
        QTest::qWaitFor([receipt] { return receipt->notice()->text() != u"Loading the receipt…"_s; }, 15000));
    QCOMPARE(receipt->notice()->text(), u"There is no such payment in this school."_s);
    QVERIFY(!receipt->printButton()->isEnabled());
    QVERIFY(!receipt->isPrintable());
}

void TestFeesPage::unreachableServerGivesAProvisionalCopy()
{
    // The list is loaded while the server still answers. The receipt that follows has to be made
    // from the saved payment, because the server is closed before the button is clicked.
    const auto page = openPage();
    m_server->close();
    QTest::mouseClick(
        page->transactionsTable()->widgetShown(0, 6)->findChild<QPushButton *>(u"openReceipt"_s),
        Qt::LeftButton);
    ReceiptDialog *receipt = page->receiptDialog();
    // An unreachable server is treated differently from one that refuses: here printing is
    // allowed, but the printed page has to carry the provisional mark along with the reference.
    QVERIFY(QTest::qWaitFor([receipt] { return receipt->printButton()->isEnabled(); }, 15000));
    QCOMPARE(receipt->notice()->text(),
             u"Showing the saved copy of this payment. Some details appear only when online."_s);
    QVERIFY(receipt->printedHtml().contains(u"PROVISIONAL COPY – NOT CONFIRMED ONLINE"_s));
    QVERIFY(receipt->printedHtml().contains(u"PSK-AAA111"_s));
}

void TestFeesPage::scheduleFormRefusesBadDates()
{
    // The form fills its choosers from these three lists. With one session on offer, it is
    // expected to be chosen already when the form opens.
    m_server->route("GET", "/section",
                    ScriptedResponse { 200, R"({"sections":[{"_id":"sec1","name":"Nursery"}]})" });
    m_server->route("GET", "/session",
                    ScriptedResponse { 200, R"({"sessions":[{"_id":"s1","session":"2025/2026"}]})" });
    m_server->route(
        "GET", "/term",
        ScriptedResponse { 200, R"({"terms":[{"_id":"t1","term":"1st","session":"2025/2026"}]})" });
    const auto page = openPage();
    QTest::mouseClick(page->schedulesViewButton(), Qt::LeftButton);
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    ScheduleDialog *dialog = page->scheduleDialog();
    QVERIFY(dialog->isOpen());
    QCOMPARE(dialog->sessionChooser()->currentText(), u"2025/2026"_s);
    dialog->amountField()->setText(u"85000"_s);
    // The opening date, 1 May, is a month after the due date, 1 April. The other fields are
    // filled, so the dates are what the form has to object to.
    dialog->openDateField()->setDate(QDate(2026, 5, 1));
    dialog->closeDateField()->setDate(QDate(2026, 4, 1));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QCOMPARE(dialog->error(), u"The due date cannot be before the opening date."_s);
    // The form refuses before sending, so the server must not have seen a request to create the
    // schedule.
    QVERIFY(m_server->requestsTo("/schoolfees/create").isEmpty());
}

void TestFeesPage::scheduleFormOffersTheChosenSessionsTerms()
{
    m_server->route("GET", "/section",
                    ScriptedResponse { 200, R"({"sections":[{"_id":"sec1","name":"Nursery"}]})" });
    m_server->route("GET", "/session", ScriptedResponse { 200, R"({"sessions":[
        {"_id":"s1","session":"2025/2026","status":"active"},{"_id":"s0","session":"2024/2025"}]})" });
    // Terms point to their session by its name, not by its id. Both sessions have a "2nd" term, t2
    // and o2, so a mix-up between the sessions would show in the id.
    m_server->route("GET", "/term", ScriptedResponse { 200, R"({"terms":[
        {"_id":"t3","term":"3rd","session":"2025/2026"},{"_id":"t2","term":"2nd","session":"2025/2026","status":"active"},
        {"_id":"o1","term":"1st","session":"2024/2025"},{"_id":"o2","term":"2nd","session":"2024/2025"}]})" });
    m_server->route("POST", "/schoolfees/create", ScriptedResponse { 201, "{}" });
    // The school names its term as it is shown, not as the list stores it.
    m_stores->school.setAcademicPeriod(u"2025/2026"_s, u"Second Term"_s);
    const auto page = openPage();
    QTest::mouseClick(page->schedulesViewButton(), Qt::LeftButton);
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    ScheduleDialog *dialog = page->scheduleDialog();
    // Item 0 is left out, because the terms begin at the second item of the chooser.
    const auto offered = [dialog] {
        QStringList terms;
        for (int index = 1; index < dialog->termChooser()->count(); ++index)
            terms.append(dialog->termChooser()->itemText(index));
        return terms;
    };
    QCOMPARE(dialog->sessionChooser()->currentText(), u"2025/2026"_s);
    // The terms keep the order of the reply, 3rd before 2nd, and those of 2024/2025 are absent.
    QCOMPARE(offered(), (QStringList { u"3rd"_s, u"2nd"_s }));
    // "Second Term" from the school's period has to be recognised as the list's "2nd", whose id is
    // t2.
    QCOMPARE(dialog->termChooser()->currentData().toString(), u"t2"_s);

    // Another session: its own terms, and its term of the same name.
    dialog->sessionChooser()->setCurrentIndex(dialog->sessionChooser()->findData(u"s0"_s));
    QCOMPARE(offered(), (QStringList { u"1st"_s, u"2nd"_s }));
    // In this session o1 comes first and neither term is marked active, so o2 can be reached just
    // by carrying over the term's name.
    QCOMPARE(dialog->termChooser()->currentData().toString(), u"o2"_s);
    dialog->amountField()->setText(u"85000"_s);
    // Opening on 6 January and closing on 6 February is in order, so this time the form may send.
    dialog->openDateField()->setDate(QDate(2025, 1, 6));
    dialog->closeDateField()->setDate(QDate(2025, 2, 6));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return !m_server->requestsTo("/schoolfees/create").isEmpty(); }, 15000));
    // The body is checked as the server received it: it has to carry the ids s0 and o2, not the
    // names shown in the choosers.
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/schoolfees/create").first().body).object();
    QCOMPARE(sent.value(u"session"_s).toString(), u"s0"_s);
    QCOMPARE(sent.value(u"term"_s).toString(), u"o2"_s);
}

QTEST_MAIN(TestFeesPage)
#include "tst_feespage.moc"
