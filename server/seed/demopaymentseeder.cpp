/*
 * Gives the simulated gateway a record for every payment of the demo school, then adds the
 * school's own subscription history. The fee part reads rows from the payments table, so those
 * must be in place before seed() runs; with none it writes nothing. Amounts in payments and
 * subscription_payments are in naira, while gateway_sim holds kobo, so both paths multiply by 100
 * on the way through addGatewayEntry.
 */
#include "seed/demopaymentseeder.h"

#include "seed/demodates.h"
#include "seed/demoschool.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

using namespace Qt::Literals::StringLiterals;

namespace DemoPaymentSeeder {

namespace {

constexpr qint64 KoboPerNaira = 100;

// Keeps the columns in step with the status: paid_at is set for success alone and checkout_token
// for pending alone, both NULL otherwise. A token is drawn from the shared generator just when it
// is needed.
void addGatewayEntry(Database &database, SeedRandom &random, const QString &reference, const QString &status,
                     qint64 amountKobo, const QString &createdAt)
{
    const bool waiting = status == u"pending"_s;
    database.execute(
        "INSERT INTO gateway_sim (reference, status, amount_kobo, currency, paid_at, checkout_token, "
        "created_at) VALUES (?, ?, ?, 'NGN', ?, ?, ?)",
        { reference, status, amountKobo, status == u"success"_s ? SqlValue(createdAt) : SqlValue(nullptr),
          waiting ? SqlValue(random.hexDigits(48)) : SqlValue(nullptr), createdAt });
}

void addFeePayments(Database &database, SeedRandom &random, const QString &schoolId)
{
    // The fixed order ties the random draws, and the one underpaid entry, to the same payments on
    // each run.
    Statement row = database.query("SELECT id, reference, amount, status, created_at FROM payments WHERE "
                                   "school_id = ? ORDER BY created_at, id",
                                   { schoolId });
    bool wrongAmountSeeded = false;
    while (row.next()) {
        const QString status = row.text(3);
        const qint64 kobo = row.integer(2) * KoboPerNaira;
        if (status == u"successful"_s) {
            addGatewayEntry(database, random, row.text(1), u"success"_s, kobo, row.text(4));
            // Marks the payment as already verified, reusing its creation time as the time of
            // verification.
            database.execute("INSERT OR REPLACE INTO payment_verifications (payment_id, verified_at) "
                             "SELECT id, created_at FROM payments WHERE id = ?",
                             { row.text(0) });
        } else if (status == u"cancelled"_s) {
            addGatewayEntry(database, random, row.text(1), u"abandoned"_s, kobo, row.text(4));
        } else if (!wrongAmountSeeded) {
            // A parent who paid less than the fee: verifying it must not credit the payment.
            addGatewayEntry(database, random, row.text(1), u"success"_s, kobo / 2, row.text(4));
            wrongAmountSeeded = true;
        } else {
            // The remaining open payments split about evenly between paid but unverified and still
            // at the checkout.
            addGatewayEntry(database, random, row.text(1), random.chance(0.5) ? u"success"_s : u"pending"_s,
                            kobo, row.text(4));
        }
    }
}

// Pays for each term from the oldest up to and including the current one, a week before it opens.
// paidUntil is overwritten on each pass, so it ends as the current term's close; with no terms it
// is stored as NULL.
void addSubscription(Database &database, SeedRandom &random, const DemoSchool &school)
{
    const qint64 price = 25000;
    int paidTerms = 0;
    QString paidUntil;
    for (const DemoSchool::Term &term : school.terms) {
        const QString reference = u"QLR-SUB-"_s + random.hexDigits(12).toUpper();
        const QString createdAt = dateTime(dayAfter(term.openDate, -7), 10);
        database.execute(
            "INSERT INTO subscription_payments (id, school_id, reference, amount, subscription_period, "
            "branch_count, status, created_at, verified_at) "
            "VALUES (?, ?, ?, ?, 'termly', 1, 'successful', ?, ?)",
            { random.recordId(), school.id, reference, price, createdAt, createdAt });
        // 25000 naira becomes 2500000 kobo here.
        addGatewayEntry(database, random, reference, u"success"_s, price * KoboPerNaira, createdAt);
        paidUntil = dateTime(term.closeDate, 23);
        ++paidTerms;
        if (term.id == school.currentTermId)
            break;
    }
    // Replaces the plan period that DemoStructureSeeder stored with the school.
    database.execute("UPDATE schools SET subscription_plan_period = 'termly' WHERE id = ?", { school.id });
    database.execute("INSERT OR REPLACE INTO school_subscriptions (school_id, paid_until) VALUES (?, ?)",
                     { school.id, paidTerms > 0 ? SqlValue(paidUntil) : SqlValue(nullptr) });
}

} // namespace

void seed(Database &database, SeedRandom &random, const DemoSchool &school)
{
    addFeePayments(database, random, school.id);
    addSubscription(database, random, school);
}

} // namespace DemoPaymentSeeder
