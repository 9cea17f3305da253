// Money on the server: fee schedules and their checks, payments verified against the gateway
// simulator (once, for the amount due, never from a cache), expenses whose approval cannot be
// bypassed, and the subscription's price and renewal.
#include "demoserver.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A path that is missing or holds no string gives an empty QString, so a refused request shows up
// as an empty id in the step that uses it, not here.
QString idAt(const ServerReply &reply, const QString &path)
{
    return reply.at(path).toString();
}

} // namespace

// The slots run in declaration order against one server and leave their records behind. Money is
// therefore checked as a difference from a figure read inside the same test, and a new test must
// not rely on an untouched database.
class ServerFeesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void badSchedulesAreRefused_data();
    void badSchedulesAreRefused();
    void duplicateScheduleConflicts();
    void paymentIsCreditedOnceAfterTheCheckout();
    void wrongAmountIsNotCredited();
    void unknownReferenceIsNotFound();
    void receiptOnlyForVerifiedPayments();
    void expenseApprovalCannotBeBypassed();
    void subscriptionPriceAndRenewal();

private:
    QJsonObject schedulePayload() const;
    // Starts a payment of the first seeded schedule; the reference and its checkout link.
    std::pair<QString, QString> startPayment();
    // A negative amountKobo leaves the amount out of the request; any other value, 0 included, is
    // sent as the amount paid.
    ServerReply pay(const QString &link, const QString &outcome, qint64 amountKobo = -1);
    qint64 revenue();

    DemoServer m_server;
    QString m_director;
    QString m_finance;
    // Both objects are read once in initTestCase and not refreshed. They supply valid student,
    // section, session, term and schedule ids to the tests.
    QJsonObject m_transaction;
    QJsonObject m_schedule;
};

void ServerFeesTest::initTestCase()
{
    // The server's log becomes the failure message, since a server that did not start has nothing
    // else to show.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
    m_finance = m_server.tokenFor(u"finance-officer"_s);
    const ServerReply list
        = m_server.api().get(u"/payment/get-all-school-fees-transaction?limit=1"_s, m_finance);
    // The path steps into the array by index, so data.0 is the first row. Its nested studentId
    // object later names the student who pays.
    m_transaction = list.at(u"data.0"_s).toObject();
    const ServerReply schedules = m_server.api().get(u"/schoolfees?limit=100"_s, m_finance);
    m_schedule = schedules.at(u"schoolFeess.0"_s).toObject();
    // When initTestCase fails, Qt Test runs none of the test functions. Without these two checks
    // the tests would go on to send empty ids and fail in places far from the cause.
    QVERIFY(!m_transaction.isEmpty());
    QVERIFY(!m_schedule.isEmpty());
}

void ServerFeesTest::cleanupTestCase()
{
    // A stop that gives anything but 0 fails the run even if the tests before it passed.
    QCOMPARE(m_server.terminate(), 0);
}

// Builds a schedule that is valid in each field but names the section, session and term of the
// seeded one. Sent as it stands it must conflict; with one field spoiled it must be refused for
// that field first.
QJsonObject ServerFeesTest::schedulePayload() const
{
    return { { u"section"_s, m_schedule[u"section"_s][u"_id"_s].toString() },
             { u"session"_s, m_schedule[u"session"_s][u"_id"_s].toString() },
             { u"term"_s, m_schedule[u"term"_s][u"_id"_s].toString() },
             { u"amount"_s, 90000 },
             { u"lateFees"_s, 1000 },
             { u"openDate"_s, u"2026-04-01"_s },
             { u"closeDate"_s, u"2026-04-30"_s } };
}

// Each row spoils one field of the valid payload. The expected status tells the two kinds of
// refusal apart: 422 for a value that breaks a rule, 404 for a well-formed id that matches no
// section.
void ServerFeesTest::badSchedulesAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("status");
    QTest::newRow("zero amount") << u"amount"_s << QJsonValue(0) << 422;
    QTest::newRow("negative amount") << u"amount"_s << QJsonValue(-100) << 422;
    // Amounts are whole numbers, so 100.5 must be refused and not rounded to 100 or 101.
    QTest::newRow("fraction") << u"amount"_s << QJsonValue(100.5) << 422;
    QTest::newRow("negative late fee") << u"lateFees"_s << QJsonValue(-1) << 422;
    // The payload opens on 2026-04-01, so this closing date falls one day before it.
    QTest::newRow("due before opening") << u"closeDate"_s << QJsonValue(u"2026-03-31"_s) << 422;
    QTest::newRow("not a date") << u"openDate"_s << QJsonValue(u"first of April"_s) << 422;
    QTest::newRow("section of no school") << u"section"_s << QJsonValue(u"0123456789abcdef01234567"_s) << 404;
}

void ServerFeesTest::badSchedulesAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(int, status);
    QJsonObject payload = schedulePayload();
    // insert() replaces the value already under that name, so the other six fields stay valid. In
    // the 422 rows about amounts and dates the payload still duplicates the seeded schedule, so a
    // 409 here would mean the field check came too late.
    payload.insert(field, value);
    const ServerReply reply = m_server.api().post(u"/schoolfees/create"_s, json(payload), m_finance);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.message().isEmpty());
}

void ServerFeesTest::duplicateScheduleConflicts()
{
    // The seeded schedule already covers this section, session and term.
    const ServerReply reply
        = m_server.api().post(u"/schoolfees/create"_s, json(schedulePayload()), m_finance);
    QCOMPARE(reply.status, 409);
}

// Sends the student and the schedule but no amount; what is due is for the server to work out. The
// status is not checked here, so a refusal returns two empty strings and the caller's next check
// fails.
std::pair<QString, QString> ServerFeesTest::startPayment()
{
    const ServerReply started
        = m_server.api().post(u"/payment/initialize-school-fees"_s,
                              json({ { u"studentId"_s, m_transaction[u"studentId"_s][u"_id"_s].toString() },
                                     { u"schoolFeesId"_s, m_schedule[u"_id"_s].toString() } }),
                              m_finance);
    return { idAt(started, u"data.reference"_s), idAt(started, u"data.paymentLink"_s) };
}

// Plays the payer at the simulated checkout. Only the path and query of the link are used, because
// the request goes through this test's own connection to the server.
ServerReply ServerFeesTest::pay(const QString &link, const QString &outcome, qint64 amountKobo)
{
    const QUrl url(link);
    // Starting from the link's own query keeps the token it carries; outcome and amount are added
    // after it. An empty query here would lose the token, and the checkout would answer 404.
    QUrlQuery query(url);
    query.addQueryItem(u"outcome"_s, outcome);
    if (amountKobo >= 0)
        query.addQueryItem(u"amountKobo"_s, QString::number(amountKobo));
    // FullyEncoded percent-encodes reserved and non-ASCII characters in the values. No staff token
    // is passed: the link itself is what opens the checkout.
    return m_server.api().post(u"/"_s + url.path() + u'?' + query.toString(QUrl::FullyEncoded), {});
}

// Reads the running total from the list's summary, where limit=1 merely keeps the reply short. The
// figure is in the same unit as a schedule's amount. A missing summary reads as 0.
qint64 ServerFeesTest::revenue()
{
    return m_server.api()
        .get(u"/payment/get-all-school-fees-transaction?limit=1"_s, m_finance)
        .at(u"summary.totalRevenue"_s)
        .toInteger();
}

void ServerFeesTest::paymentIsCreditedOnceAfterTheCheckout()
{
    const auto [reference, link] = startPayment();
    QVERIFY(link.contains(u"/sim/checkout/"_s + reference));
    // Taken before any verification, because that is the step that may credit the payment. The
    // total includes earlier payments, so later checks compare with before + fee.
    const qint64 before = revenue();
    const QString verifyPath = u"/payment/verify-paystack-payment?reference="_s + reference;

    // An unpaid reference is a normal answer, not an error: the status is 200 and only the success
    // field says no.
    ServerReply verdict = m_server.api().get(verifyPath, m_finance);
    QCOMPARE(verdict.status, 200);
    QCOMPARE(verdict.body.value(u"success"_s), QJsonValue(false));
    // The same address answers false now and true after the checkout. A cached first answer would
    // hide the payment, hence no-store on both.
    QCOMPARE(verdict.headers.value("cache-control"), QByteArray("no-store"));

    // A wrong token gets the same 404 as a used one, and must not use up the real token: the next
    // call still pays with it.
    QCOMPARE(m_server.api().get(u"/"_s + QUrl(link).path() + u"?token=guess"_s).status, 404);
    QCOMPARE(pay(link, u"success"_s).status, 200);
    // The token opens the checkout once.
    QCOMPARE(pay(link, u"success"_s).status, 404);

    verdict = m_server.api().get(verifyPath, m_finance);
    QCOMPARE(verdict.body.value(u"success"_s), QJsonValue(true));
    QCOMPARE(verdict.headers.value("cache-control"), QByteArray("no-store"));
    const qint64 fee = m_schedule[u"amount"_s].toInteger();
    // One verified payment adds exactly the fee, so with a fee of 90000 the total moves from
    // before to before + 90000.
    QCOMPARE(revenue(), before + fee);

    // Verifying again still reports success, so a client that lost the reply can ask once more.
    // The message changes and the total must not, which shows that crediting happens once per
    // reference.
    verdict = m_server.api().get(verifyPath, m_finance);
    QCOMPARE(verdict.body.value(u"success"_s), QJsonValue(true));
    QCOMPARE(verdict.message(), u"Payment already verified."_s);
    QCOMPARE(revenue(), before + fee);
}

void ServerFeesTest::wrongAmountIsNotCredited()
{
    const auto [reference, link] = startPayment();
    const qint64 fee = m_schedule[u"amount"_s].toInteger();
    // The fee is in naira and the gateway counts kobo, 100 to the naira. For a fee of 90000 the
    // amount due is 9000000 kobo and 8999999 is sent, one short. The checkout accepts it; the
    // mismatch has to be found at verification.
    QCOMPARE(pay(link, u"success"_s, fee * 100 - 1).status, 200);
    // Read after the checkout and before the verification, so the comparison below covers the step
    // that could wrongly credit the money.
    const qint64 before = revenue();
    const ServerReply verdict
        = m_server.api().get(u"/payment/verify-paystack-payment?reference="_s + reference, m_finance);
    QCOMPARE(verdict.body.value(u"success"_s), QJsonValue(false));
    QVERIFY2(verdict.message().contains(u"does not match"_s), qPrintable(verdict.message()));
    QCOMPARE(revenue(), before);

    // A second payment is started because the first reference already has its outcome. Here the
    // payer gives up, and verification must not take a finished checkout for a paid one.
    const auto [abandoned, abandonedLink] = startPayment();
    QCOMPARE(pay(abandonedLink, u"abandoned"_s).status, 200);
    const ServerReply cancelled
        = m_server.api().get(u"/payment/verify-paystack-payment?reference="_s + abandoned, m_finance);
    QCOMPARE(cancelled.body.value(u"success"_s), QJsonValue(false));
}

void ServerFeesTest::unknownReferenceIsNotFound()
{
    const ServerReply verdict
        = m_server.api().get(u"/payment/verify-paystack-payment?reference=PSK-NOSUCHREF"_s, m_finance);
    // The 404 body still carries success: false, so a client that reads only that field is not
    // misled.
    QCOMPARE(verdict.status, 404);
    QCOMPARE(verdict.body.value(u"success"_s), QJsonValue(false));
    // The reference x is unknown too, yet the teacher gets 403 and not 404: the right is checked
    // before the lookup, so the answer tells nothing about which references exist.
    QCOMPARE(m_server.api()
                 .get(u"/payment/verify-paystack-payment?reference=x"_s, m_server.tokenFor(u"teacher"_s))
                 .status,
             403);
}

void ServerFeesTest::receiptOnlyForVerifiedPayments()
{
    const QJsonArray list = m_server.api()
                                .get(u"/payment/get-all-school-fees-transaction?limit=500"_s, m_finance)
                                .at(u"data"_s)
                                .toArray();
    // Each variable keeps the first row of its status, because isEmpty() stops later rows from
    // replacing it. If a status is missing from the 500 rows, its id stays empty and the request
    // below fails its status check.
    QString successful;
    QString pending;
    for (const QJsonValue &row : list) {
        if (row[u"status"_s] == u"successful"_s && successful.isEmpty())
            successful = row[u"_id"_s].toString();
        if (row[u"status"_s] == u"pending"_s && pending.isEmpty())
            pending = row[u"_id"_s].toString();
    }
    const ServerReply receipt = m_server.api().get(u"/payment/receipt/"_s + successful, m_finance);
    QCOMPARE(receipt.status, 200);
    QCOMPARE(receipt.at(u"data.transaction.source"_s).toString(), u"online"_s);
    QVERIFY(!receipt.at(u"data.school.schoolName"_s).toString().isEmpty());
    // A payment that exists but is not verified gives 409, while an id that matches nothing gives
    // 404 below.
    QCOMPARE(m_server.api().get(u"/payment/receipt/"_s + pending, m_finance).status, 409);
    QCOMPARE(m_server.api().get(u"/payment/receipt/0123456789abcdef01234567"_s, m_finance).status, 404);
}

void ServerFeesTest::expenseApprovalCannotBeBypassed()
{
    const QJsonObject fields { { u"reason"_s, u"Generator fuel"_s },
                               { u"amountSpent"_s, 45000 },
                               { u"section"_s, m_schedule[u"section"_s][u"_id"_s].toString() },
                               { u"term"_s, m_schedule[u"term"_s][u"_id"_s].toString() },
                               { u"session"_s, m_schedule[u"session"_s][u"_id"_s].toString() } };
    QJsonObject zero = fields;
    zero[u"amountSpent"_s] = 0;
    // The only change from the accepted request below is the amount, so the 422 can come from
    // nothing else.
    QCOMPARE(m_server.api().post(u"/expenses"_s, json(zero), m_finance).status, 422);
    const ServerReply created = m_server.api().post(u"/expenses"_s, json(fields), m_finance);
    QCOMPARE(created.status, 201);
    const QString id = idAt(created, u"data._id"_s);
    // Fetches the list anew on each call, so the checks see what the server stores and not an
    // earlier copy. An expense missing from the 200 rows gives an empty object, whose status is an
    // empty string and fails the comparison.
    const auto expense = [&] {
        for (const QJsonValue &row :
             m_server.api().get(u"/expenses?limit=200"_s, m_director).at(u"expenses"_s).toArray()) {
            if (row[u"_id"_s] == id)
                return row.toObject();
        }
        return QJsonObject();
    };
    QCOMPARE(expense()[u"status"_s].toString(), u"pending"_s);

    // Only heads decide, never the one who recorded it, and a rejection says why.
    QCOMPARE(m_server.api().patch(u"/expenses/approve/"_s + id, {}, m_finance).status, 403);
    // A note of blanks counts as no note. The refused rejection must leave the expense pending, or
    // the approval that follows would not get its 200.
    QCOMPARE(m_server.api()
                 .patch(u"/expenses/reject/"_s + id, json({ { u"note"_s, u"  "_s } }), m_director)
                 .status,
             422);
    QCOMPARE(m_server.api()
                 .patch(u"/expenses/approve/"_s + id, json({ { u"note"_s, u"Within budget"_s } }), m_director)
                 .status,
             200);
    QCOMPARE(expense()[u"status"_s].toString(), u"approved"_s);
    QVERIFY(expense()[u"approvedBy"_s].isObject());
    // A decision sent late (from a queue) cannot overwrite the one taken.
    QCOMPARE(m_server.api()
                 .patch(u"/expenses/reject/"_s + id, json({ { u"note"_s, u"Too dear"_s } }), m_director)
                 .status,
             409);

    // A changed approved expense waits for a new decision.
    QJsonObject changed = fields;
    // The amount goes from 45000 to 90000 after 45000 was approved. Keeping the approval would let
    // a small approved sum be raised without a decision.
    changed[u"amountSpent"_s] = 90000;
    QCOMPARE(m_server.api().put(u"/expenses/"_s + id, json(changed), m_finance).status, 200);
    QCOMPARE(expense()[u"status"_s].toString(), u"pending"_s);
    // operator[] on a non-const QJsonObject creates a null entry for a missing name, so this
    // passes whether the field is null or absent. It fails if the earlier approver object is still
    // there.
    QVERIFY(expense()[u"approvedBy"_s].isNull());
    QCOMPARE(expense()[u"amountSpent"_s].toInteger(), 90000);

    // The director may approve the finance officer's expense, as shown above, but not this one.
    // The refusal therefore depends on who recorded it, not on the role.
    const ServerReply own = m_server.api().post(u"/expenses"_s, json(fields), m_director);
    QCOMPARE(m_server.api().patch(u"/expenses/approve/"_s + idAt(own, u"data._id"_s), {}, m_director).status,
             403);
}

void ServerFeesTest::subscriptionPriceAndRenewal()
{
    const ServerReply status = m_server.api().get(u"/subscriptions/check-status"_s, m_director);
    QCOMPARE(status.status, 200);
    // This figure is in kobo, while the totalAmount of the payment link below is in naira, hence
    // the factor of 100. A price of 5000000 here must come back there as 50000.
    const qint64 priceKobo = status.at(u"data.pricing.totalAmount"_s).toInteger();
    QVERIFY(priceKobo > 0);
    // Any amount sent is ignored: the server prices the period.
    const ServerReply link = m_server.api().post(u"/subscriptions/generate-paystack-subscription"_s,
                                                 json({ { u"totalAmount"_s, 1 } }), m_director);
    QCOMPARE(link.status, 201);
    QCOMPARE(link.at(u"data.totalAmount"_s).toInteger() * 100, priceKobo);
    const QString reference = idAt(link, u"data.reference"_s);
    // While the checkout is open the same link comes back.
    const ServerReply again
        = m_server.api().post(u"/subscriptions/generate-paystack-subscription"_s, "{}", m_director);
    // An equal reference means that asking twice opened one payment, not two that could both be
    // paid.
    QCOMPARE(idAt(again, u"data.reference"_s), reference);

    const QString verifyPath = u"/subscriptions/verify-paystack-subscription?reference="_s + reference;
    const ServerReply early = m_server.api().get(verifyPath, m_director);
    // Unlike the school fees, where an unpaid reference answers 200 with success: false, an unpaid
    // subscription answers with a client error. The exact code is left open.
    QVERIFY(early.status >= 400 && early.status < 500);
    QCOMPARE(early.headers.value("cache-control"), QByteArray("no-store"));
    QCOMPARE(pay(idAt(link, u"data.paymentLink"_s), u"success"_s).status, 200);
    QCOMPARE(m_server.api().get(verifyPath, m_director).status, 200);
    const ServerReply renewed = m_server.api().get(u"/subscriptions/check-status"_s, m_director);
    QCOMPARE(renewed.at(u"data.currentSubscriptionStatus"_s).toString(), u"successful"_s);
    // Taken after the first verification and before the second, so a renewal applied twice would
    // show as a larger number of days later on.
    const qint64 days = renewed.at(u"data.remainingTime.days"_s).toInteger();
    QCOMPARE(m_server.api().get(verifyPath, m_director).status, 200);
    // A second verification adds nothing. The coverage ends a whole number of days from the
    // first, so the second reading may fall a second later and count one day less.
    const qint64 later = m_server.api()
                             .get(u"/subscriptions/check-status"_s, m_director)
                             .at(u"data.remainingTime.days"_s)
                             .toInteger();
    QVERIFY2(later == days || later == days - 1, qPrintable(u"%1 days, then %2"_s.arg(days).arg(later)));
    // The finance officer may verify school fees but has no access to the subscription, while the
    // plans below are read without a token.
    QCOMPARE(m_server.api().get(u"/subscriptions/check-status"_s, m_finance).status, 403);
    QCOMPARE(m_server.api().get(u"/subscriptions-plan/public"_s).at(u"data.plans.0.period"_s).toString(),
             u"termly"_s);
}

// No window is needed, so the test runs on a QCoreApplication. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(ServerFeesTest)
#include "tst_serverfees.moc"
