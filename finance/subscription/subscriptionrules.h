#pragma once

#include "core/apitypes.h"
#include "kit/listload.h"
#include "kit/statuspill.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// What the subscription screen shows and sends, as plain functions the tests call without widgets.
namespace SubscriptionRules {

inline const QString statusPath = QStringLiteral("/subscriptions/check-status");
inline const QString plansPath = QStringLiteral("/subscriptions-plan/public");
inline const QString generatePath = QStringLiteral("/subscriptions/generate-paystack-subscription");
inline const QString verifyPath = QStringLiteral("/subscriptions/verify-paystack-subscription");
// Where the payment gateway serves its checkout pages.
inline const QString gatewayCheckoutHost = QStringLiteral("checkout.paystack.com");

// The payment history: 200 transactions, the reply's `data` being the list.
ListRequest transactionsList();

// "₦25,000" for 2500000 kobo: whole naira, the rest rounded, counted in integers.
QString nairaFromKobo(const QJsonValue &kobo);
// "Termly" for "termly".
QString capitalised(const QString &text);

// The status card. A status that could not be loaded is "Status unavailable", never an unpaid school.
struct StatusCard
{
    bool available = false;
    bool paid = false;
    QString state; // "Active" or "Payment Pending"
    QString heading; // "Termly Plan"
    QString message;
    QString branches; // "2 Branches Covered"
    QString renewsIn; // "Renews in: 12d 4h", empty without remaining time
    QString fee; // "₦50,000"
    QString feeDetail; // "2 Branch(es) • termly"
};
StatusCard statusCard(const std::optional<QJsonObject> &status, const QString &schoolName);
// The renewal dialog's box: "Termly Plan" (or "Current Plan"), the price, what it covers.
struct Renewal
{
    QString heading;
    QString price;
    QString covers;
};
Renewal renewalOf(const std::optional<QJsonObject> &status);
// The status as a reply gives it: its `data` record, or nothing when the read failed, came from
// the offline cache as another request's copy, or holds no record.
std::optional<QJsonObject> statusOf(const ApiResult &result);
// The plans of a reply (`data.plans`), or none.
QJsonArray plansOf(const ApiResult &result);
// The school's name for the card's sentence, "this school" without one.
QString schoolNameOf(const std::optional<QJsonObject> &school);

// Plans: the index of the first plan whose period is the status's, or -1.
int currentPlanIndex(const QJsonArray &plans, const std::optional<QJsonObject> &status);
QString planPrice(const QJsonObject &plan); // "₦25,000 / termly"
// " 1 Branch: ₦25,000" and the three lines after it.
QStringList planExamples(const QJsonObject &plan);

// Ledger rows.
bool matchesTransaction(const QJsonObject &transaction, const QString &search);
QString statusText(const QJsonObject &transaction);
StatusPill::Tone statusTone(const QJsonObject &transaction);

// A generated payment link: `paymentLink` as a text or as a record with `link`.
struct PaymentLink
{
    QUrl address;
    QString reference;
};
std::optional<PaymentLink> paymentLinkOf(const QJsonValue &payload);
// Only an https address on the gateway's checkout host or on the API's own origin is opened; the
// simulated checkout of a server on this computer may be plain http, as the API itself then is.
bool isTrustedCheckout(const QUrl &address, const QUrl &apiBase);

// What a verification reply means. Only a direct 2xx answer of the server, readable as a record
// about this reference, verifies a payment; the offline cache never does.
struct Verification
{
    enum class Outcome { Verified, Failed, NeedsConnection };
    Outcome outcome = Outcome::Failed;
    QString message;
};
Verification verificationOf(const ApiResult &result, const QString &reference);

} // namespace SubscriptionRules
