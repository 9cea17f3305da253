// The subscription screen against a scripted server: a status that does not load, the plans and
// the ledger, what each verification reply becomes, and which payment links are opened.
#include "finance/subscription/renewdialog.h"
#include "finance/subscription/subscriptionpage.h"
#include "finance/subscription/verifysubscriptiondialog.h"
#include "kit/errorbanner.h"
#include "kit/recordtable.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Checks SubscriptionPage against canned HTTP replies, so each case fixes what the server says.
// init() builds a fresh server, folder, CoreStores and window for each test and gives the page's
// three reads a good default answer; a test replaces or adds routes, then calls openPage(), which
// waits for the loads. From there it works the dialogs and compares the shown texts, the requests
// the server recorded and the links collected in m_opened. The replies below are shared, and the
// expected texts depend on their exact values.
const QByteArray status = R"({"data":{"currentSubscriptionStatus":"pending","subscriptionPlanPeriod":"yearly",
  "message":"Payment for the next period is due.","branchInformation":{"totalBranches":2},
  "remainingTime":{"days":0,"hours":0},"pricing":{"totalAmount":13000000,"branchCount":2}}})";

// The status above names the yearly period, which is the second plan here, so outlinedPlan() is
// expected to be 1, counting from zero.
const QByteArray plans = R"({"data":{"plans":[
  {"_id":"p1","period":"termly","label":"Termly Plan","amount":25000,"pricingExamples":{}},
  {"_id":"p2","period":"yearly","label":"Yearly Plan","amount":65000,"pricingExamples":{}}]}})";

// Amounts here are whole naira, while the status gives its total in hundredths: 130000 here and
// 13000000 there are both shown as ₦130,000.
const QByteArray transactions = R"({"data":[
  {"_id":"s1","reference":"QLR-SUB-2026-AAA1","amount":50000,"subscriptionPeriod":"termly","status":"successful",
   "createdAt":"2026-01-09T23:30:00.000Z"},
  {"_id":"s2","reference":"QLR-SUB-2026-BBB2","amount":130000,"subscriptionPeriod":"yearly","status":"pending",
   "createdAt":"2026-03-01T10:00:00.000Z"}]})";

} // namespace

class TestSubscriptionPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsStatusPlansAndLedger();
    void failedStatusIsUnavailableNotUnpaid();
    void failedLedgerShowsTheServersMessage();
    void verificationReplies_data();
    void verificationReplies();
    void verificationOfflineNeverSucceeds();
    void paymentLinks_data();
    void paymentLinks();
    void noSecondLinkWhileOneIsPending();

private:
    std::unique_ptr<SubscriptionPage> openPage();
    QString verify(SubscriptionPage &page, const QString &reference);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<QWidget> m_window;
    QList<QUrl> m_opened;
};

void TestSubscriptionPage::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
    qputenv("TZ", "Africa/Lagos");
}

// Runs before each test and each data row. The new folder keeps replies cached by one row from
// answering another.
void TestSubscriptionPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/subscriptions/check-status", ScriptedResponse { 200, status });
    m_server->route("GET", "/subscriptions-plan/public", ScriptedResponse { 200, plans });
    m_server->route("GET", "/subscriptions/get-all-subscription-transactions",
                    ScriptedResponse { 200, transactions });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_window = std::make_unique<QWidget>();
    m_opened.clear();
}

void TestSubscriptionPage::cleanup()
{
    // The stores go before the server they talk to and the folder whose path they were given.
    // Pages are gone by now, since each test holds its page in a local variable.
    m_window.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// Call it after the routes are set, because opening the page starts its reads. The page returned
// is also a child of m_window, so the caller must destroy it before cleanup() deletes the window.
// A load that exceeds 15 seconds gives only a warning and leaves the judgement to the test's own
// checks.
std::unique_ptr<SubscriptionPage> TestSubscriptionPage::openPage()
{
    auto page = std::make_unique<SubscriptionPage>(
        m_stores->api, m_stores->queue, m_stores->school,
        [this](const QUrl &url) {
            m_opened.append(url);
            return true;
        },
        m_window.get());
    m_window->resize(1366, 768);
    page->resize(1366, 768);
    m_window->show();
    page->show();
    if (!QTest::qWaitFor([&page] { return page->loadsRunning() == 0; }, 15000))
        qWarning("the subscription did not load");
    return page;
}

QString TestSubscriptionPage::verify(SubscriptionPage &page, const QString &reference)
{
    QTest::mouseClick(page.verifyButton(), Qt::LeftButton);
    page.verifyDialog()->referenceField()->setText(reference);
    QTest::mouseClick(page.verifyDialog()->saveButton(), Qt::LeftButton);
    QLabel *verdict = page.verifyDialog()->verdict();
    // Blank text counts as no verdict yet. The second wait lets the reloads after a successful
    // verification finish, so that callers can count requests.
    if (!QTest::qWaitFor([verdict] { return !verdict->text().trimmed().isEmpty(); }, 15000)
        || !QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000))
        return {};
    page.verifyDialog()->closeAndClear();
    return verdict->text();
}

void TestSubscriptionPage::showsStatusPlansAndLedger()
{
    const auto page = openPage();
    // The plan name comes from the period, the branches covered from totalBranches, and a
    // remaining time of zero is still printed as 0d 0h.
    QCOMPARE(page->statusTexts(),
             (QStringList { u"Payment Pending"_s, u"Yearly Plan"_s, u"Payment for the next period is due."_s,
                            u"2 Branches Covered"_s, u"Renews in: 0d 0h"_s, u"₦130,000"_s,
                            u"2 Branch(es) • yearly"_s }));
    QCOMPARE(page->planCardsShown(), 2);
    QCOMPARE(page->outlinedPlan(), 1);
    RecordTable *ledger = page->ledger();
    QCOMPARE(ledger->rowsShown(), 2);
    // 23:30 UTC on the 9th is the 10th in Lagos.
    QCOMPARE(ledger->textShown(0, 3), u"10 Jan 2026"_s);
    QCOMPARE(ledger->textShown(0, 2), u"Termly"_s);
    QCOMPARE(ledger->textShown(1, 1), u"₦130,000"_s);
    QCOMPARE(ledger->widgetShown(1, 4)->findChild<QLabel *>()->text(), u"PENDING"_s);
    QTest::keyClicks(page->searchField(), u"YEAR"_s);
    QCOMPARE(ledger->rowsShown(), 1);
    QCOMPARE(ledger->recordShown(0).value(u"reference"_s), u"QLR-SUB-2026-BBB2"_s);
    const QList<RecordedRequest> asked
        = m_server->requestsTo("/subscriptions/get-all-subscription-transactions");
    // Still one request after the search: the filter works on the rows already loaded.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().target.endsWith("limit=200"), asked.first().target.constData());
}

void TestSubscriptionPage::failedStatusIsUnavailableNotUnpaid()
{
    m_server->route("GET", "/subscriptions/check-status", ScriptedResponse { 500, R"({"message":"down"})" });
    m_server->route("GET", "/subscriptions-plan/public",
                    ScriptedResponse { 200, "<html>maintenance</html>", "text/html" });
    const auto page = openPage();
    const QStringList shown = page->statusTexts();
    QCOMPARE(shown.first(), u"Status unavailable"_s);
    // A status that could not be read must not look like a known one: payment due, no plan or a
    // price of zero would each tell the school something untrue.
    QVERIFY(!shown.contains(u"Payment Pending"_s));
    QVERIFY(!shown.contains(u"No Plan"_s));
    QVERIFY(!shown.contains(u"₦0"_s));
    QCOMPARE(page->planCardsShown(), 0);
    // The ledger still loads, and no error banner speaks for the status.
    QCOMPARE(page->ledger()->rowsShown(), 2);
    QCOMPARE(page->errorBanner()->message(), QString());
}

void TestSubscriptionPage::failedLedgerShowsTheServersMessage()
{
    m_server->route(
        "GET", "/subscriptions/get-all-subscription-transactions",
        ScriptedResponse { 403, R"({"message":"Only the school's heads see its subscription."})" });
    const auto page = openPage();
    QCOMPARE(page->errorBanner()->message(), u"Only the school's heads see its subscription."_s);
    QCOMPARE(page->ledger()->rowsShown(), 0);
    // The reads are independent: the refused ledger leaves the status in place.
    QCOMPARE(page->statusTexts().at(1), u"Yearly Plan"_s);
}

// Rows differ in the reply to one verification of QLR-SUB-2026-BBB2. The reloads column is true
// where the reply counts as success and the page must read its status again.
void TestSubscriptionPage::verificationReplies_data()
{
    QTest::addColumn<ScriptedResponse>("response");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("verified")
        << ScriptedResponse { 200, R"({"message":"Payment verified; the subscription is renewed.",
                                                             "reference":"QLR-SUB-2026-BBB2"})" }
        << u"✓ Payment verified; the subscription is renewed."_s << true;
    QTest::newRow("2xx without message")
        << ScriptedResponse { 200, "{}" } << u"✓ Payment verified successfully."_s << true;
    // The status code alone is not enough: this reply names AAA1 while BBB2 was asked for, so it
    // says nothing about the payment in question.
    QTest::newRow("another reference's answer")
        << ScriptedResponse { 200, R"({"message":"Payment verified.","reference":"QLR-SUB-2026-AAA1"})" }
        << u"✕ Verification failed. Please check the reference and try again."_s << false;
    // A network's sign-in page can answer 200 in place of the server, so a body that is not JSON
    // must not count as a payment.
    QTest::newRow("html page") << ScriptedResponse { 200, "<html><body>Sign in to the Wi-Fi</body></html>",
                                                     "text/html" }
                               << u"✕ Verification failed. Please check the reference and try again."_s
                               << false;
    QTest::newRow("404 without message")
        << ScriptedResponse { 404, "{}" }
        << u"✕ Verification failed. Please check the reference and try again."_s << false;
    QTest::newRow("not paid")
        << ScriptedResponse { 402,
                              R"({"message":"The gateway has no completed payment for this reference."})" }
        << u"✕ The gateway has no completed payment for this reference."_s << false;
}

void TestSubscriptionPage::verificationReplies()
{
    QFETCH(ScriptedResponse, response);
    QFETCH(QString, verdict);
    QFETCH(bool, reloads);
    m_server->route("GET", "/subscriptions/verify-paystack-subscription", response);
    const auto page = openPage();
    // The blanks around the reference are deliberate: the request must carry it trimmed.
    QCOMPARE(verify(*page, u"  QLR-SUB-2026-BBB2 "_s), verdict);
    const QList<RecordedRequest> asked = m_server->requestsTo("/subscriptions/verify-paystack-subscription");
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().target.endsWith("reference=QLR-SUB-2026-BBB2"), asked.first().target.constData());
    // Opening the page asks for the status once; a successful verification asks again, which makes
    // two.
    QCOMPARE(m_server->requestsTo("/subscriptions/check-status").size(), reloads ? 2 : 1);
}

void TestSubscriptionPage::verificationOfflineNeverSucceeds()
{
    // This reply names no reference, so if it were served from the cache, comparing references
    // could not tell that it belongs to another payment.
    m_server->route("GET", "/subscriptions/verify-paystack-subscription",
                    ScriptedResponse { 200, R"({"message":"Payment verified."})" });
    const auto page = openPage();
    QVERIFY(verify(*page, u"QLR-SUB-2026-BBB2"_s).startsWith(u"✓"_s));
    // The verified reply is now in the offline cache; neither this reference nor another may use it.
    m_server->close();
    const QString needsConnection = u"✕ Verifying a payment needs an internet connection."_s;
    // One reference not asked for before and one already verified: a cache lookup by path alone
    // and one by the full address would both be caught.
    QCOMPARE(verify(*page, u"QLR-SUB-2026-CCC3"_s), needsConnection);
    QCOMPARE(verify(*page, u"QLR-SUB-2026-BBB2"_s), needsConnection);
}

// Each row has one of three outcomes: opened, refused with an error, or neither, for a reply that
// holds no link at all.
void TestSubscriptionPage::paymentLinks_data()
{
    QTest::addColumn<QString>("paymentLink"); // JSON of data.paymentLink; %1 is the scripted API origin
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("refused");
    QTest::newRow("simulated checkout on the API origin")
        << uR"("%1/sim/checkout/QLR-SUB-1?token=abc")"_s << true << false;
    QTest::newRow("record with a link")
        << uR"({"link":"%1/sim/checkout/QLR-SUB-1?token=abc"})"_s << true << false;
    // The host only begins like the gateway's; the domain is decided by the end of the name, so
    // the whole host has to be compared.
    QTest::newRow("another host") << uR"("https://checkout.paystack.com.evil.example/QLR-SUB-1")"_s << false
                                  << true;
    QTest::newRow("file") << uR"("file:///etc/passwd")"_s << false << true;
    QTest::newRow("no link") << u"null"_s << false << false;
}

void TestSubscriptionPage::paymentLinks()
{
    QFETCH(QString, paymentLink);
    QFETCH(bool, opened);
    QFETCH(bool, refused);
    const QString origin = u"http://127.0.0.1:%1"_s.arg(m_server->port());
    // The origin goes into the row's link first, because arg() does not look for %1 in the text it
    // has just inserted. The rows bring their own quotes, so that null stays a JSON null and an
    // object stays an object.
    const QString body = uR"({"data":{"paymentLink":%1,"reference":"QLR-SUB-1","totalAmount":130000}})"_s.arg(
        QString(paymentLink).replace(u"%1"_s, origin));
    m_server->route("POST", "/subscriptions/generate-paystack-subscription",
                    ScriptedResponse { 201, body.toUtf8() });
    const auto page = openPage();
    QTest::mouseClick(page->renewButton(), Qt::LeftButton);
    RenewDialog *dialog = page->renewDialog();
    QVERIFY(dialog->isOpen());
    QCOMPARE(dialog->planLine()->text(), u"Yearly Plan"_s);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&page] { return page->loadsRunning() == 0; }, 15000));
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isSaving(); }, 15000));
    QCOMPARE(m_server->requestsTo("/subscriptions/generate-paystack-subscription").size(), 1);
    // The request names neither plan nor amount; the empty object leaves both to the server.
    QCOMPARE(m_server->requestsTo("/subscriptions/generate-paystack-subscription").first().body, "{}");
    QCOMPARE(dialog->openButton()->isVisibleTo(page.get()), opened);
    QCOMPARE(!dialog->error().isEmpty(), refused);
    if (opened) {
        QCOMPARE(dialog->linkLine()->text(), u"✓ Payment link generated. Reference: QLR-SUB-1"_s);
        QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    }
    QCOMPARE(m_opened,
             opened ? QList<QUrl> { QUrl(origin + u"/sim/checkout/QLR-SUB-1?token=abc"_s) } : QList<QUrl>());
}

void TestSubscriptionPage::noSecondLinkWhileOneIsPending()
{
    const QString body = uR"({"data":{"paymentLink":"http://127.0.0.1:%1/sim/checkout/QLR-SUB-1?token=abc",
                              "reference":"QLR-SUB-1"}})"_s.arg(m_server->port());
    m_server->route("POST", "/subscriptions/generate-paystack-subscription",
                    ScriptedResponse { 201, body.toUtf8() });
    const auto page = openPage();
    RenewDialog *dialog = page->renewDialog();
    QTest::mouseClick(page->renewButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Return pressed again while the first request runs asks nothing more.
    QVERIFY(!dialog->saveButton()->isEnabled());
    QVERIFY(QTest::qWaitFor([dialog] { return dialog->openButton()->isVisibleTo(dialog->modal()); }, 15000));
    dialog->closeAndClear();
    QTest::mouseClick(page->renewButton(), Qt::LeftButton);
    QVERIFY(dialog->isOpen());
    // Reopened, the dialog goes straight to the link it already has: Open is offered and the
    // button that generates a link is hidden.
    QVERIFY(dialog->openButton()->isVisibleTo(dialog->modal()));
    QVERIFY(!dialog->saveButton()->isVisibleTo(dialog->modal()));
    QVERIFY(QTest::qWaitFor([&page] { return page->loadsRunning() == 0; }, 15000));
    QCOMPARE(m_server->requestsTo("/subscriptions/generate-paystack-subscription").size(), 1);
}

// QTEST_MAIN supplies the QApplication that widgets need, and the .moc include has to stay because
// the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestSubscriptionPage)
#include "tst_subscriptionpage.moc"
