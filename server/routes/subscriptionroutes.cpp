/*
 * Prices a school's subscription from its plan and branch count, opens gateway checkouts and turns
 * a completed payment into a later paid-until date. generate stores a pending row in
 * subscription_payments and opens a checkout for its amount; verify later compares that row with
 * what the gateway reports, marks it successful and moves the date in school_subscriptions.
 * coverage is the shared reading of plan, branches and date, used for the status reply, a new
 * price and the extension. A row's status goes from pending to successful once, and that step
 * decides whether the date moves.
 */
#include "routes/subscriptionroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/paymentgateway.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Plan prices and subscription_payments.amount are in naira, while the gateway is asked for and
// reports kobo. Convert at that border only: 25000 naira is 2500000 kobo.
constexpr qint64 KoboPerNaira = 100;
constexpr int MaxReferenceLength = 64;

struct Plan
{
    QString period;
    QString label;
    qint64 amountPerBranch = 0; // naira
    int months = 0;
};

// The list is a function-local static, so references into it, such as those planFor returns and
// Coverage keeps, stay valid after the call.
const QList<Plan> &plans()
{
    static const QList<Plan> offered
        = { { u"termly"_s, u"Termly Plan"_s, 25000, 4 }, { u"yearly"_s, u"Yearly Plan"_s, 65000, 12 } };
    return offered;
}

// An unknown or empty period gives the first plan, termly, so a school with no plan recorded still
// gets a price. The order of the list in plans therefore matters.
const Plan &planFor(const QString &period)
{
    const auto found = std::find_if(plans().begin(), plans().end(),
                                    [&](const Plan &plan) { return plan.period == period; });
    return found == plans().end() ? plans().first() : *found;
}

QJsonObject example(const Plan &plan, int branches)
{
    return { { u"amount"_s, plan.amountPerBranch * branches } };
}

// The price of a period is the plan's price per branch times the branches, four or more
// (multipleBranches) giving the price of four.
Reply publicPlans(RequestContext &)
{
    QJsonArray list;
    for (const Plan &plan : plans())
        list.append(QJsonObject { { u"_id"_s, plan.period },
                                  { u"period"_s, plan.period },
                                  { u"label"_s, plan.label },
                                  { u"amount"_s, plan.amountPerBranch },
                                  { u"pricingExamples"_s,
                                    QJsonObject { { u"singleBranch"_s, example(plan, 1) },
                                                  { u"twoBranches"_s, example(plan, 2) },
                                                  { u"threeBranches"_s, example(plan, 3) },
                                                  { u"multipleBranches"_s, example(plan, 4) } } } });
    return Reply::ok({ { u"data"_s, QJsonObject { { u"plans"_s, list } } } });
}

// What a school would pay for its next period and how far it has paid already. paidUntil may be
// invalid, so callers test it before comparing dates.
struct Coverage
{
    const Plan &plan;
    int branches = 1;
    QDateTime paidUntil;
    qint64 price() const { return plan.amountPerBranch * branches; } // naira
};

// The LEFT JOIN keeps the school's row when it has no coverage row yet, so the plan is still read
// for a school that has not paid.
Coverage coverage(Database &database, const QString &schoolId)
{
    Statement row = database.query("SELECT s.subscription_plan_period, c.paid_until FROM schools s "
                                   "LEFT JOIN school_subscriptions c ON c.school_id = s.id WHERE s.id = ?",
                                   { schoolId });
    row.next();
    // A school with no branch rows is priced as one branch, so the price cannot drop to zero.
    const int branches = int(std::max<qint64>(
        1, database.scalar("SELECT COUNT(*) FROM branches WHERE school_id = ?", { schoolId })));
    return { planFor(row.text(0)), branches, parseDateOrDateTime(row.text(1)) };
}

Reply status(RequestContext &context)
{
    const Coverage now = coverage(context.database(), context.principal().schoolId());
    const QDateTime current = QDateTime::currentDateTimeUtc();
    // Coverage that ends exactly now counts as ended. The reply's "successful" and "pending" are
    // drawn from this date and not from the status of a payment row.
    const bool paid = now.paidUntil.isValid() && now.paidUntil > current;
    const qint64 secondsLeft = paid ? current.secsTo(now.paidUntil) : 0;
    const QString message = paid
        ? u"Covered until %1."_s.arg(
            QLocale(QLocale::English, QLocale::Nigeria).toString(now.paidUntil.date(), u"d MMM yyyy"_s))
        : u"Payment for the next period is due."_s;
    // totalAmount is in kobo here: two branches on the yearly plan give 130000 naira, sent as
    // 13000000. The remaining time is cut down to whole days and hours, so 200000 seconds become 2
    // days and 7 hours.
    return Reply::ok({ { u"data"_s,
                         QJsonObject {
                             { u"currentSubscriptionStatus"_s, paid ? u"successful"_s : u"pending"_s },
                             { u"subscriptionPlanPeriod"_s, now.plan.period },
                             { u"message"_s, message },
                             { u"branchInformation"_s, QJsonObject { { u"totalBranches"_s, now.branches } } },
                             { u"remainingTime"_s,
                               QJsonObject { { u"days"_s, secondsLeft / 86400 },
                                             { u"hours"_s, (secondsLeft % 86400) / 3600 } } },
                             { u"pricing"_s,
                               QJsonObject { { u"totalAmount"_s, now.price() * KoboPerNaira },
                                             { u"branchCount"_s, now.branches } } },
                         } } });
}

Reply history(RequestContext &context)
{
    const ListQuery query = context.list(200);
    // The id settles the order of payments created at the same moment, so that rows do not repeat
    // or go missing between pages.
    Statement row = context.database().query(
        "SELECT id, reference, amount, subscription_period, status, created_at FROM subscription_payments "
        "WHERE school_id = ? ORDER BY created_at DESC, id LIMIT ? OFFSET ?",
        { context.principal().schoolId(), qint64(query.limit), qint64(query.offset()) });
    QJsonArray list;
    while (row.next())
        list.append(QJsonObject { { u"_id"_s, row.text(0) },
                                  { u"reference"_s, row.text(1) },
                                  { u"amount"_s, row.integer(2) },
                                  { u"subscriptionPeriod"_s, row.text(3) },
                                  { u"status"_s, row.text(4) },
                                  { u"createdAt"_s, row.text(5) } });
    return Reply::ok({ { u"data"_s, list } });
}

// Shared by a new checkout and one given again, so both answers have the same shape. The amount is
// in naira, as the payment row stores it.
QJsonObject linkReply(const RequestContext &context, const QString &reference, const QString &token,
                      qint64 amount)
{
    return { { u"paymentLink"_s, PaymentGateway::checkoutLink(context.request(), reference, token) },
             { u"reference"_s, reference },
             { u"totalAmount"_s, amount } };
}

// The price is this server's; anything the caller sends is ignored. While a checkout is still open
// its link is given again, so the school is never asked to pay twice.
Reply generate(RequestContext &context)
{
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    // Begun before the search for an open checkout, so that the search and the insert belong to
    // one transaction.
    Transaction transaction(database);
    Statement open = database.query("SELECT reference, amount FROM subscription_payments WHERE school_id = ? "
                                    "AND status = 'pending' ORDER BY created_at DESC",
                                    { schoolId });
    // Tries the pending payments from the newest back. One without a token has no checkout to
    // return to and is passed over, its status left as it is. The amount comes from the stored
    // row, so a link given again keeps its price even if the number of branches has changed since.
    while (open.next()) {
        const QString token = PaymentGateway::pendingToken(database, open.text(0));
        if (!token.isEmpty())
            return Reply::ok({ { u"message"_s, u"A payment link is already waiting."_s },
                               { u"data"_s, linkReply(context, open.text(0), token, open.integer(1)) } });
    }
    const Coverage now = coverage(database, schoolId);
    const QString reference = PaymentGateway::newReference(u"QLR-SUB"_s);
    // Keeps the price, period and branch count of this moment. verify compares the payment with
    // this stored amount, so a later change of plan price or branches does not affect a checkout
    // already open.
    database.execute(
        "INSERT INTO subscription_payments (id, school_id, reference, amount, subscription_period, "
        "branch_count, status, created_at) VALUES (?, ?, ?, ?, ?, ?, 'pending', ?)",
        { RecordId::make(), schoolId, reference, now.price(), now.plan.period, qint64(now.branches),
          isoNow() });
    // Called before the commit: if opening the checkout throws, the pending row is not committed
    // either.
    const QString token = PaymentGateway::open(database, reference, now.price() * KoboPerNaira);
    transaction.commit();
    return Reply::created({ { u"message"_s, u"Payment link generated."_s },
                            { u"data"_s, linkReply(context, reference, token, now.price()) } });
}

// verify is a GET, and a payment refused now may be complete a minute later, so its refusals are
// marked as not to be stored.
Reply refusal(int status, const QString &message)
{
    Reply reply = Reply::failure(status, message);
    reply.noStore = true;
    return reply;
}

// Extends the coverage once per reference, and only for this school's payment of the price asked.
Reply verify(RequestContext &context)
{
    const QString reference = context.parameter("reference").trimmed();
    if (reference.isEmpty() || reference.size() > MaxReferenceLength)
        return refusal(422, u"Enter a payment reference."_s);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    // Looking for the school together with the reference gives another school's reference the same
    // 404 as an unknown one.
    Statement row
        = database.query("SELECT id, amount, subscription_period, status FROM subscription_payments "
                         "WHERE reference = ? AND school_id = ?",
                         { reference, schoolId });
    if (!row.next())
        return refusal(404, u"No subscription payment of this school has that reference."_s);
    // The answer for a repeated verification, prepared first because two places below return it:
    // the status check here and the lost race after the UPDATE.
    Reply done
        = Reply::ok({ { u"message"_s, u"Payment already verified."_s }, { u"reference"_s, reference } });
    done.noStore = true;
    if (row.text(3) == u"successful"_s)
        return done;
    const std::optional<PaymentGateway::Payment> paid = PaymentGateway::find(database, reference);
    if (!paid || paid->status != u"success"_s)
        return refusal(402, u"The gateway has no completed payment for this reference."_s);
    // The currency is compared as well as the number. A stored amount of 65000 needs exactly
    // 6500000 kobo; paying more is refused just like paying less.
    if (paid->currency != u"NGN"_s || paid->amountKobo != row.integer(1) * KoboPerNaira)
        return refusal(409, u"The amount paid does not match the subscription price; it was not credited."_s);
    Transaction transaction(database);
    // The status condition makes this the deciding step. If two requests for one reference both
    // got past the earlier check, the second finds the row no longer pending and changes nothing.
    database.execute("UPDATE subscription_payments SET status = 'successful', verified_at = ? "
                     "WHERE id = ? AND status = 'pending'",
                     { isoNow(), row.text(0) });
    // SQLite's changes() counts the rows of the latest write on this connection, so no other write
    // may come between the UPDATE and this line.
    if (database.scalar("SELECT changes()") == 0)
        return done;
    // Read inside the transaction, so the extension starts from the date that is current now.
    const Coverage now = coverage(database, schoolId);
    // Paying early loses no days: with coverage to 10 March, a termly payment verified on 1 March
    // extends it to 10 July. Lapsed coverage starts from now, and so does an invalid date, which
    // Qt orders before every valid one.
    const QDateTime start
        = std::max(now.paidUntil.isValid() ? now.paidUntil : QDateTime(), QDateTime::currentDateTimeUtc());
    // The school takes on the period that was paid for, and the months below come from that same
    // period, not from the plan the school had before.
    database.execute("UPDATE schools SET subscription_plan_period = ? WHERE id = ?",
                     { row.text(2), schoolId });
    database.execute("INSERT OR REPLACE INTO school_subscriptions (school_id, paid_until) VALUES (?, ?)",
                     { schoolId, isoTimestamp(start.addMonths(planFor(row.text(2)).months)) });
    transaction.commit();
    // Replaces the "already verified" text, since this request is the one that moved the date.
    done.body.insert(u"message"_s, u"Payment verified; the subscription is renewed."_s);
    return done;
}

} // namespace

void registerSubscriptionRoutes(Router &router)
{
    // Everything but the price list is for the school's heads. publicPlans does not touch the
    // principal, which is what lets it answer callers who are not signed in.
    const QStringList heads = Roles::heads();
    router.get("/subscriptions/check-status", Access::onlyRoles(heads), status);
    router.get("/subscriptions-plan/public", Access::anybody(), publicPlans);
    router.get("/subscriptions/get-all-subscription-transactions", Access::onlyRoles(heads), history);
    router.post("/subscriptions/generate-paystack-subscription", Access::onlyRoles(heads), generate);
    router.get("/subscriptions/verify-paystack-subscription", Access::onlyRoles(heads), verify);
}
