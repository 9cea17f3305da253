/*
 * Turns the JSON of subscription replies into display texts, and settles what a payment link or a
 * verification reply amounts to. The functions share no state: each result depends on the
 * arguments alone. statusOf() and plansOf() reduce a reply to plain JSON, in the form that
 * statusCard(), renewalOf() and currentPlanIndex() take. On the payment side, paymentLinkOf()
 * extracts an address, isTrustedCheckout() judges it against the gateway and the API, and
 * verificationOf() interprets the later answer about the reference. Missing or mistyped fields
 * become fallback texts, zeros or empty results.
 */
#include "finance/subscription/subscriptionrules.h"

#include "core/errortext.h"
#include "core/loopbackhost.h"
#include "finance/fees/feesrules.h"

#include <QJsonValue>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SubscriptionRules {

namespace {

constexpr qint64 KoboPerNaira = 100;

// A missing status and a record without a textual period both give an empty text, so callers need
// to test only isEmpty().
QString periodOf(const std::optional<QJsonObject> &status)
{
    return status ? status->value("subscriptionPlanPeriod"_L1).toString() : QString();
}

// JSON numbers are doubles, hence the rounding: 2.5 becomes 3. A missing field, a null or a number
// sent as text counts as 0.
qint64 wholeNumberOf(const QJsonValue &value)
{
    return std::llround(value.toDouble());
}

} // namespace

ListRequest transactionsList()
{
    return { u"/subscriptions/get-all-subscription-transactions"_s,
             { { u"limit"_s, 200 } },
             {},
             u"Failed to load subscription data."_s };
}

// Integer division drops the remainder, so half a naira is added first: 2500049 kobo gives 2500099
// / 100 = 25000, while 2500050 gives 2500100 / 100 = 25001. A negative amount moves the other way:
// -150 becomes -200 / 100 = -2.
QString nairaFromKobo(const QJsonValue &kobo)
{
    const qint64 amount = wholeNumberOf(kobo);
    // Half a naira and more rounds away from zero, as the naira format does.
    const qint64 half = amount < 0 ? -KoboPerNaira / 2 : KoboPerNaira / 2;
    return FeesRules::naira(double((amount + half) / KoboPerNaira));
}

QString capitalised(const QString &text)
{
    // first(1) and sliced(1) require at least one character, which the test for an empty text
    // ensures.
    return text.isEmpty() ? text : text.first(1).toUpper() + text.sliced(1);
}

StatusCard statusCard(const std::optional<QJsonObject> &status, const QString &schoolName)
{
    // The values follow the member order of StatusCard, so moving a member there changes what each
    // one fills. The fee is a dash here, not an amount of zero.
    if (!status) {
        return { false,
                 false,
                 u"Status unavailable"_s,
                 u"Status unavailable"_s,
                 u"The subscription status could not be loaded. Refresh to try again."_s,
                 {},
                 {},
                 u"—"_s,
                 {} };
    }
    const QString period = periodOf(status);
    const QJsonObject pricing = status->value("pricing"_L1).toObject();
    const QString message = status->value("message"_L1).toString();
    // The comparison is exact and respects case. Any other value, including a missing one, is
    // shown as "Payment Pending".
    const bool paid = status->value("currentSubscriptionStatus"_L1).toString() == "successful"_L1;
    StatusCard card;
    card.available = true;
    card.paid = paid;
    card.state = paid ? u"Active"_s : u"Payment Pending"_s;
    card.heading = capitalised(period.isEmpty() ? u"No"_s : period) + u" Plan"_s;
    card.message = message.isEmpty() ? u"Subscription coverage for %1."_s.arg(schoolName) : message;
    // This count comes from branchInformation, whereas feeDetail below uses the branchCount of the
    // pricing record; the two are read independently.
    card.branches = u"%1 Branches Covered"_s.arg(
        wholeNumberOf(status->value("branchInformation"_L1).toObject().value("totalBranches"_L1)));
    const QJsonValue remaining = status->value("remainingTime"_L1);
    // Without a record the text stays empty. Within a record, a missing days or hours field shows
    // as 0.
    if (remaining.isObject())
        card.renewsIn = u"Renews in: %1d %2h"_s.arg(wholeNumberOf(remaining["days"_L1]))
                            .arg(wholeNumberOf(remaining["hours"_L1]));
    card.fee = nairaFromKobo(pricing.value("totalAmount"_L1));
    card.feeDetail = u"%1 Branch(es) • %2"_s.arg(wholeNumberOf(pricing.value("branchCount"_L1))).arg(period);
    return card;
}

Renewal renewalOf(const std::optional<QJsonObject> &status)
{
    // A dash stands for the price here, since converting a missing amount would show zero naira.
    if (!status)
        return { u"Current Plan"_s, u"—"_s, u"The server works out the price when it generates the link."_s };
    const QString period = periodOf(status);
    const QJsonObject pricing = status->value("pricing"_L1).toObject();
    return { capitalised(period.isEmpty() ? u"Current"_s : period) + u" Plan"_s,
             nairaFromKobo(pricing.value("totalAmount"_L1)),
             u"Covers %1 branch(es). Payment is generated server-side via Paystack."_s.arg(
                 wholeNumberOf(pricing.value("branchCount"_L1))) };
}

std::optional<QJsonObject> statusOf(const ApiResult &result)
{
    // Success is tested first, because value() may be read only from a successful result.
    if (!result || result.value().offlineApproximate)
        return std::nullopt;
    const QJsonValue payload = result.value().payload();
    if (!payload.isObject())
        return std::nullopt;
    return payload.toObject();
}

// Each step of the chain turns a missing or mistyped value into an empty one, so a reply without
// plans needs no test of its own.
QJsonArray plansOf(const ApiResult &result)
{
    if (!result || result.value().offlineApproximate)
        return {};
    return result.value().payload().toObject().value("plans"_L1).toArray();
}

QString schoolNameOf(const std::optional<QJsonObject> &school)
{
    // Trimming comes before the test, so a name made only of spaces also becomes "this school".
    const QString name = school ? school->value("name"_L1).toString().trimmed() : QString();
    return name.isEmpty() ? u"this school"_s : name;
}

int currentPlanIndex(const QJsonArray &plans, const std::optional<QJsonObject> &status)
{
    const QString period = periodOf(status);
    // Without this exit, an empty period would equal that of a plan lacking the field, and that
    // plan would be marked as current.
    if (period.isEmpty())
        return -1;
    for (qsizetype index = 0; index < plans.size(); ++index) {
        if (plans.at(index)["period"_L1].toString() == period)
            return int(index);
    }
    return -1;
}

QString planPrice(const QJsonObject &plan)
{
    // The plan's amount goes to naira() as it is, without the division by 100 that nairaFromKobo()
    // applies to the status totals.
    return FeesRules::naira(plan.value("amount"_L1)) + u" / "_s + plan.value("period"_L1).toString();
}

QStringList planExamples(const QJsonObject &plan)
{
    const QJsonObject examples = plan.value("pricingExamples"_L1).toObject();
    // The order here is the order of the displayed lines; the second value is the key looked up in
    // pricingExamples.
    const QList<std::pair<QString, const char *>> lines = { { u" 1 Branch: "_s, "singleBranch" },
                                                            { u" 2 Branches: "_s, "twoBranches" },
                                                            { u" 3 Branches: "_s, "threeBranches" },
                                                            { u" 4+ Branches: "_s, "multipleBranches" } };
    QStringList texts;
    for (const auto &[label, field] : lines)
        texts.append(label + FeesRules::naira(examples.value(QLatin1String(field))["amount"_L1]));
    return texts;
}

bool matchesTransaction(const QJsonObject &transaction, const QString &search)
{
    // Both sides are lowered and the search is trimmed, so " TERM " finds "termly". A blank search
    // accepts every row.
    const QString wanted = search.trimmed().toLower();
    return wanted.isEmpty() || transaction.value("reference"_L1).toString().toLower().contains(wanted)
        || transaction.value("subscriptionPeriod"_L1).toString().toLower().contains(wanted);
}

QString statusText(const QJsonObject &transaction)
{
    // Upper case is for display only; statusTone() compares the original lower-case spelling.
    return transaction.value("status"_L1).toString().toUpper();
}

StatusPill::Tone statusTone(const QJsonObject &transaction)
{
    const QString status = transaction.value("status"_L1).toString();
    if (status == "successful"_L1)
        return StatusPill::Tone::Positive;
    // A status that is neither successful nor pending, even a missing one, gets the negative tone.
    return status == "pending"_L1 ? StatusPill::Tone::Warning : StatusPill::Tone::Negative;
}

std::optional<PaymentLink> paymentLinkOf(const QJsonValue &payload)
{
    const QJsonValue link = payload["paymentLink"_L1];
    // Looking up "link" in a value that is not a record gives an undefined value and so an empty
    // text, which ends as no link at all.
    const QString address = link.isString() ? link.toString() : link["link"_L1].toString();
    if (address.trimmed().isEmpty())
        return std::nullopt;
    // In strict mode a malformed address yields an invalid QUrl rather than a corrected one, and
    // isTrustedCheckout() turns that down.
    return PaymentLink { QUrl(address.trimmed(), QUrl::StrictMode), payload["reference"_L1].toString() };
}

bool isTrustedCheckout(const QUrl &address, const QUrl &apiBase)
{
    // An address carrying a user name or password is refused even when its host would match.
    if (!address.isValid() || address.isRelative() || !address.userInfo().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    const QString host = address.host().toLower();
    // port(443) supplies 443 when the address names no port, so an omitted port and an explicit
    // 443 both pass, while 8443 does not.
    if (scheme == "https"_L1 && host == gatewayCheckoutHost && address.port(443) == 443)
        return true;
    // Scheme, host and port must all match. Default ports are filled in on both sides, so an https
    // API without a port equals an address with 443, while ports 8080 and 8081 on one host differ.
    const bool apiOrigin = scheme == apiBase.scheme().toLower() && host == apiBase.host().toLower()
        && address.port(scheme == "https"_L1 ? 443 : 80) == apiBase.port(scheme == "https"_L1 ? 443 : 80);
    return apiOrigin && (scheme == "https"_L1 || (scheme == "http"_L1 && isLoopbackHost(host)));
}

Verification verificationOf(const ApiResult &result, const QString &reference)
{
    using Outcome = Verification::Outcome;
    const QString needsConnection = u"Verifying a payment needs an internet connection."_s;
    const QString failed = u"Verification failed. Please check the reference and try again."_s;
    if (!result) {
        // Only a network failure without any reply is put down to the connection. One that carries
        // a reply goes through errorText() like other errors.
        if (result.error().kind == FailureKind::Network && !result.error().reply)
            return { Outcome::NeedsConnection, needsConnection };
        return { Outcome::Failed, errorText(result.error(), failed) };
    }
    const ApiReply &reply = result.value();
    if (reply.fromOfflineCache)
        return { Outcome::NeedsConnection, needsConnection };
    if (!reply.data.isObject())
        return { Outcome::Failed, failed };
    const QJsonObject body = reply.data.toObject();
    const QJsonValue echoed = body.value("reference"_L1);
    // A reply that omits the reference is accepted, but one that names another is not. An echoed
    // value that is not text reads as empty, so it fails against a filled reference.
    if (!echoed.isUndefined() && echoed.toString() != reference)
        return { Outcome::Failed, failed };
    const QString message = body.value("message"_L1).toString();
    return { Outcome::Verified, message.isEmpty() ? u"Payment verified successfully."_s : message };
}

} // namespace SubscriptionRules
