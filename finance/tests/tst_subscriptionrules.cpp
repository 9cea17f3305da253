// The subscription screen's rules without widgets: amounts, the status card, the current plan,
// the ledger search, the payment link and the addresses a checkout may be opened at.
#include "finance/subscription/subscriptionrules.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps two cases apart: empty bytes stand for a status that was not loaded and give no value,
// while "{}" gives a loaded record without fields. Text that is not a JSON object also ends as an
// empty record, so a typing error in a row shows up as missing fields.
std::optional<QJsonObject> record(const QByteArray &json)
{
    if (json.isEmpty())
        return std::nullopt;
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Each function ending in _data fills a table, and the function of the same name runs once for
// every row. The rules take plain JSON and addresses and return values, so the tests share nothing
// but the default locale and can run in any order.
class TestSubscriptionRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the first row, so that amounts formatted through the default locale look the
    // same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria)); }
    void koboBecomeWholeNaira_data();
    void koboBecomeWholeNaira();
    void statusCard_data();
    void statusCard();
    void currentPlan_data();
    void currentPlan();
    void planTexts();
    void ledgerSearch_data();
    void ledgerSearch();
    void paymentLink_data();
    void paymentLink();
    void trustedCheckout_data();
    void trustedCheckout();
};

// One naira is 100 kobo and halves round up: 2500049 is 25,000.49 and shows ₦25,000, while 2500050
// is 25,000.50 and shows ₦25,001.
void TestSubscriptionRules::koboBecomeWholeNaira_data()
{
    QTest::addColumn<QJsonValue>("kobo");
    QTest::addColumn<QString>("shown");
    QTest::newRow("price") << QJsonValue(2500000) << u"₦25,000"_s;
    QTest::newRow("below half a naira") << QJsonValue(2500049) << u"₦25,000"_s;
    QTest::newRow("half a naira") << QJsonValue(2500050) << u"₦25,001"_s;
    // This is 199,999,999.99 naira, which rounds to ₦200,000,000. The count of kobo does not fit a
    // 32-bit integer, so it is given as a double.
    QTest::newRow("no float noise") << QJsonValue(19999999999.0) << u"₦200,000,000"_s;
    // A missing amount, like the text in the next row, becomes ₦0 and is not reported as an error.
    QTest::newRow("missing") << QJsonValue() << u"₦0"_s;
    QTest::newRow("text") << QJsonValue(u"lots"_s) << u"₦0"_s;
}

void TestSubscriptionRules::koboBecomeWholeNaira()
{
    QFETCH(QJsonValue, kobo);
    QFETCH(QString, shown);
    QCOMPARE(SubscriptionRules::nairaFromKobo(kobo), shown);
}

void TestSubscriptionRules::statusCard_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QStringList>("shown"); // state, heading, message, branches, renewal, fee, detail
    // With no record the fee is a dash, not ₦0, so an unknown fee cannot be read as nothing to
    // pay. Branches, renewal and detail stay empty.
    QTest::newRow("not loaded")
        << QByteArray()
        << QStringList { u"Status unavailable"_s,
                         u"Status unavailable"_s,
                         u"The subscription status could not be loaded. Refresh to try again."_s,
                         {},
                         {},
                         u"—"_s,
                         {} };
    // The fee is in kobo: 5000000 divided by 100 gives ₦50,000.
    QTest::newRow("paid") << QByteArray(
        R"({"currentSubscriptionStatus":"successful","subscriptionPlanPeriod":"termly","message":"Covered until 1 Jun 2027.",
            "branchInformation":{"totalBranches":2},"remainingTime":{"days":12,"hours":4},
            "pricing":{"totalAmount":5000000,"branchCount":2}})")
                          << QStringList { u"Active"_s,
                                           u"Termly Plan"_s,
                                           u"Covered until 1 Jun 2027."_s,
                                           u"2 Branches Covered"_s,
                                           u"Renews in: 12d 4h"_s,
                                           u"₦50,000"_s,
                                           u"2 Branch(es) • termly"_s };
    // A loaded record without fields falls back to defaults, and its message is built from the
    // school name passed in. Without a remaining time there is no renewal text, and the detail
    // ends in a blank because the period after the bullet is empty.
    QTest::newRow("empty record")
        << QByteArray("{}")
        << QStringList { u"Payment Pending"_s,    u"No Plan"_s, u"Subscription coverage for Greenfield."_s,
                         u"0 Branches Covered"_s, {},           u"₦0"_s,
                         u"0 Branch(es) • "_s };
}

void TestSubscriptionRules::statusCard()
{
    QFETCH(QByteArray, status);
    QFETCH(QStringList, shown);
    const SubscriptionRules::StatusCard card = SubscriptionRules::statusCard(record(status), u"Greenfield"_s);
    QCOMPARE((QStringList { card.state, card.heading, card.message, card.branches, card.renewsIn, card.fee,
                            card.feeDetail }),
             shown);
    // The card counts as available as soon as there is a record, even an empty one; only the row
    // without bytes expects false.
    QCOMPARE(card.available, !status.isEmpty());
}

// The result is a zero-based position in the plan list, and -1 means that no card is outlined. An
// unknown period, a missing period and a missing status all give -1.
void TestSubscriptionRules::currentPlan_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("outlined");
    QTest::newRow("second plan") << QByteArray(R"({"subscriptionPlanPeriod":"yearly"})") << 1;
    QTest::newRow("no such plan") << QByteArray(R"({"subscriptionPlanPeriod":"monthly"})") << -1;
    QTest::newRow("no period") << QByteArray("{}") << -1;
    QTest::newRow("no status") << QByteArray() << -1;
}

void TestSubscriptionRules::currentPlan()
{
    QFETCH(QByteArray, status);
    QFETCH(int, outlined);
    // The yearly plan is listed twice on purpose: the expected index 1, not 2, shows that the
    // first match wins.
    const QJsonArray plans
        = QJsonDocument::fromJson(R"([{"period":"termly"},{"period":"yearly"},{"period":"yearly"}])").array();
    QCOMPARE(SubscriptionRules::currentPlanIndex(plans, record(status)), outlined);
}

// Plan amounts are in naira, so 25000 shows as ₦25,000 without division. The record has no example
// for three branches, and that line must still appear, with ₦0, so the list keeps its four
// entries.
void TestSubscriptionRules::planTexts()
{
    const QJsonObject plan
        = QJsonDocument::fromJson(
              R"({"period":"termly","amount":25000,"pricingExamples":{"singleBranch":{"amount":25000},
                                     "twoBranches":{"amount":50000},"multipleBranches":{"amount":100000}}})")
              .object();
    QCOMPARE(SubscriptionRules::planPrice(plan), u"₦25,000 / termly"_s);
    QCOMPARE(SubscriptionRules::planExamples(plan),
             (QStringList { u" 1 Branch: ₦25,000"_s, u" 2 Branches: ₦50,000"_s, u" 3 Branches: ₦0"_s,
                            u" 4+ Branches: ₦100,000"_s }));
}

// The search looks for a part of the reference or of the period, ignores case and drops blanks at
// both ends. An empty search matches every row.
void TestSubscriptionRules::ledgerSearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("matches");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("reference, other case") << u"sub-2026"_s << true;
    QTest::newRow("period") << u"TERM"_s << true;
    // The row's status is exactly this word, so the expected false shows that the status column is
    // left out of the search.
    QTest::newRow("status is not searched") << u"successful"_s << false;
    QTest::newRow("blanks around") << u"  abc1 "_s << true;
}

void TestSubscriptionRules::ledgerSearch()
{
    QFETCH(QString, search);
    QFETCH(bool, matches);
    const QJsonObject row { { u"reference"_s, u"QLR-SUB-2026-ABC1"_s },
                            { u"subscriptionPeriod"_s, u"termly"_s },
                            { u"status"_s, u"successful"_s } };
    QCOMPARE(SubscriptionRules::matchesTransaction(row, search), matches);
    // A transaction without the searched fields counts them as empty text.
    QCOMPARE(SubscriptionRules::matchesTransaction(QJsonObject(), search), search.trimmed().isEmpty());
}

// The link may be plain text or a record with a link field. A missing or blank one gives no value
// at all, so callers never receive an empty address.
void TestSubscriptionRules::paymentLink_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("address"); // empty: no link
    QTest::newRow("text") << QByteArray(
        R"({"paymentLink":"https://checkout.paystack.com/abc","reference":"R1"})")
                          << u"https://checkout.paystack.com/abc"_s;
    QTest::newRow("record") << QByteArray(
        R"({"paymentLink":{"link":"https://checkout.paystack.com/xyz"},"reference":"R1"})")
                            << u"https://checkout.paystack.com/xyz"_s;
    QTest::newRow("neither") << QByteArray(R"({"reference":"R1"})") << QString();
    QTest::newRow("blank") << QByteArray(R"({"paymentLink":"  ","reference":"R1"})") << QString();
}

void TestSubscriptionRules::paymentLink()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, address);
    const auto link = SubscriptionRules::paymentLinkOf(QJsonDocument::fromJson(payload).object());
    QCOMPARE(link.has_value(), !address.isEmpty());
    // The reference is checked only when there is a link, because without one there is no result
    // to read it from.
    if (link) {
        QCOMPARE(link->address, QUrl(address));
        QCOMPARE(link->reference, u"R1"_s);
    }
}

// A link passes in two cases. Either it is on the gateway's exact host, over https, on the default
// port and without a user part, or it shares scheme, host and port with the API. In the second
// case plain http passes only on the loopback address.
void TestSubscriptionRules::trustedCheckout_data()
{
    QTest::addColumn<QString>("api");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("trusted");
    const QString api = u"https://api.quillory.example/api/v1"_s;
    const QString local = u"http://127.0.0.1:8080/api/v1"_s;
    QTest::newRow("gateway") << api << u"https://checkout.paystack.com/abc"_s << true;
    // Scheme and host do not depend on case, so capitals must not cause a refusal.
    QTest::newRow("gateway, capitals") << api << u"HTTPS://Checkout.Paystack.com/abc"_s << true;
    QTest::newRow("gateway over http") << api << u"http://checkout.paystack.com/abc"_s << false;
    QTest::newRow("gateway, other port") << api << u"https://checkout.paystack.com:8443/abc"_s << false;
    QTest::newRow("look-alike host") << api << u"https://checkout.paystack.com.evil.example/abc"_s << false;
    // Everything before the @ is user information, so the host here is evil.example although the
    // text begins with the gateway's name.
    QTest::newRow("user part hiding the host")
        << api << u"https://checkout.paystack.com@evil.example/"_s << false;
    // The host is the right one this time, but any user part is enough for a refusal.
    QTest::newRow("user part before the host") << api << u"https://me@checkout.paystack.com/abc"_s << false;
    QTest::newRow("other host") << api << u"https://evil.example/sim/checkout/R1"_s << false;
    QTest::newRow("api origin") << api << u"https://api.quillory.example/sim/checkout/R1?token=t"_s << true;
    // A different port is a different origin, even on the API's own host.
    QTest::newRow("api host, other port")
        << api << u"https://api.quillory.example:444/sim/checkout/R1"_s << false;
    QTest::newRow("api host over http") << api << u"http://api.quillory.example/sim/checkout/R1"_s << false;
    QTest::newRow("loopback simulator")
        << local << u"http://127.0.0.1:8080/sim/checkout/R1?token=t"_s << true;
    QTest::newRow("loopback, other port") << local << u"http://127.0.0.1:9090/sim/checkout/R1"_s << false;
    // The link matches the API's origin exactly and is still refused, because http to another
    // computer is not accepted.
    QTest::newRow("http api off this computer")
        << u"http://school.lan/api/v1"_s << u"http://school.lan/sim/checkout/R1"_s << false;
    QTest::newRow("file") << api << u"file:///etc/passwd"_s << false;
    QTest::newRow("custom scheme") << api << u"ms-settings:privacy"_s << false;
    QTest::newRow("script") << api << u"javascript:alert(1)"_s << false;
    // A relative link has neither scheme nor host and is not resolved against the API, so it is
    // refused.
    QTest::newRow("relative") << api << u"/sim/checkout/R1"_s << false;
    QTest::newRow("empty") << api << QString() << false;
}

void TestSubscriptionRules::trustedCheckout()
{
    QFETCH(QString, api);
    QFETCH(QString, link);
    QFETCH(bool, trusted);
    // Strict parsing makes a malformed link invalid instead of repairing it, so the rule judges
    // the address as it was written.
    QCOMPARE(SubscriptionRules::isTrustedCheckout(QUrl(link, QUrl::StrictMode), QUrl(api)), trusted);
}

// Runs without a GUI application, so these tests need no display and must not create widgets.
QTEST_GUILESS_MAIN(TestSubscriptionRules)
#include "tst_subscriptionrules.moc"
