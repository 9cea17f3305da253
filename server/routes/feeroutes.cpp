/*
 * Sets the fees a school charges per section and term, and takes a payment from its start through
 * verification to a receipt. Starting a payment stores a pending row and opens a checkout under
 * the same reference; verification later looks that reference up at the gateway and marks the row
 * successful if the money matches. Receipts are given only for rows in that state. Amounts are
 * held in whole naira here and in kobo at the gateway, so each crossing between the two converts.
 */
#include "routes/feeroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/paymentgateway.h"
#include "routes/recordlookup.h"
#include "routes/schoollist.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QLocale>

#include <httplib.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Despite the name, this group also guards the routes that create schedules, start payments and
// verify them.
const QStringList MoneyReaders = Roles::heads() + QStringList { u"finance-officer"_s };
// Stored amounts are naira and gateway amounts are kobo: multiply when opening or comparing a
// payment, divide when showing what the gateway received.
constexpr qint64 KoboPerNaira = 100;
// Applies to the reference typed in for verification, and is checked before any query or gateway
// lookup.
constexpr int MaxReferenceLength = 64;

// The client reads this list under "schoolFeess", spelled with a double s.
const SchoolList FeeSchedules {
    u"schoolFeess"_s, 100, "school_fees",
    "SELECT f.id, f.session_id, f.term_id, f.section_id, f.amount, f.late_fees, f.open_date, f.close_date, "
    "f.status, "
    "f.created_at FROM school_fees f JOIN terms t ON t.id = f.term_id JOIN sections s ON s.id = f.section_id "
    "WHERE f.school_id = ? ORDER BY t.open_date DESC, s.rowid",
    [](const Statement &row, RecordLookup &lookup) {
        // Indexes follow the SELECT above. The joined terms and sections serve the sort order;
        // their details in the reply come from the lookup by id.
        return QJsonObject { { u"_id"_s, row.text(0) },
                             { u"session"_s, lookup.session(row.text(1)) },
                             { u"term"_s, lookup.term(row.text(2)) },
                             { u"section"_s, lookup.section(row.text(3)) },
                             { u"amount"_s, row.integer(4) },
                             { u"lateFees"_s, row.integer(5) },
                             { u"openDate"_s, row.text(6) },
                             { u"closeDate"_s, row.text(7) },
                             { u"status"_s, row.text(8) },
                             { u"createdAt"_s, row.text(9) } };
    }
};

// Each row carries two amounts: p.amount, copied from the schedule when the payment started, and
// f.amount, the schedule's figure as it stands now.
const SchoolList Transactions {
    u"data"_s, 200, "payments",
    "SELECT p.id, p.reference, p.amount, p.status, p.created_at, s.id, s.first_name, s.middle_name, "
    "s.last_name, "
    "s.registration_number, s.class_id, f.id, f.section_id, f.term_id, f.session_id, f.amount "
    "FROM payments p JOIN students s ON s.id = p.student_id JOIN school_fees f ON f.id = p.school_fees_id "
    "WHERE p.school_id = ? ORDER BY p.created_at DESC, p.id",
    [](const Statement &row, RecordLookup &lookup) {
        // Columns 5 to 10 describe the student, 11 to 15 the schedule and 0 to 4 the payment
        // itself. A change to the SELECT has to keep these three ranges in step.
        const QJsonObject student { { u"_id"_s, row.text(5) },
                                    { u"firstName"_s, row.text(6) },
                                    { u"middleName"_s, row.text(7) },
                                    { u"lastName"_s, row.text(8) },
                                    { u"registrationNumber"_s, row.text(9) },
                                    { u"class"_s, lookup.schoolClass(row.text(10)) } };
        const QJsonObject schedule { { u"_id"_s, row.text(11) },
                                     { u"section"_s, lookup.section(row.text(12)) },
                                     { u"term"_s, lookup.term(row.text(13)) },
                                     { u"session"_s, lookup.session(row.text(14)) },
                                     { u"amount"_s, row.integer(15) } };
        // The nested objects go out under "studentId" and "schoolFeesId", so those keys hold whole
        // records and not bare ids. The receipt uses the same two keys in the same way.
        return QJsonObject { { u"_id"_s, row.text(0) },       { u"reference"_s, row.text(1) },
                             { u"amount"_s, row.integer(2) }, { u"status"_s, row.text(3) },
                             { u"createdAt"_s, row.text(4) }, { u"studentId"_s, student },
                             { u"schoolFeesId"_s, schedule }, { u"source"_s, u"online"_s } };
    }
};

// Groups the digits for reading in messages, so 1500000 becomes ₦1,500,000. The locale is fixed so
// that the text does not depend on the server's own settings.
QString naira(qint64 amount)
{
    return u"₦"_s + QLocale(QLocale::English, QLocale::Nigeria).toString(amount);
}

// The list's totals cover every schedule of the school, not the page sent.
Reply schedules(RequestContext &context)
{
    Reply reply = FeeSchedules(context);
    const QString schoolId = context.principal().schoolId();
    // In SQLite a comparison is 1 or 0, so summing status = 'active' counts the active schedules.
    // COALESCE turns the NULL of a school with no schedules into 0.
    Statement row = context.database().query(
        "SELECT COUNT(*), COALESCE(SUM(status = 'active'), 0) FROM school_fees WHERE school_id = ?",
        { schoolId });
    row.next();
    reply.body.insert(
        u"summary"_s,
        QJsonObject { { u"scheduleCount"_s, row.integer(0) }, { u"activeCount"_s, row.integer(1) } });
    return reply;
}

// The totals cover every payment of the school, whatever the page sent holds; one pass over the
// (school, status, amount) index.
Reply transactions(RequestContext &context)
{
    Reply reply = Transactions(context);
    // Gives one row per status that occurs. A status with no payments gives no row at all, which
    // is why the summary below starts from zeros.
    Statement row = context.database().query(
        "SELECT status, COUNT(*), SUM(amount) FROM payments WHERE school_id = ? GROUP BY status",
        { context.principal().schoolId() });
    qint64 count = 0;
    QJsonObject summary { { u"totalRevenue"_s, 0 }, { u"successfulCount"_s, 0 }, { u"pendingCount"_s, 0 } };
    while (row.next()) {
        // Counts payments of every status, including those with no figure of their own. Three
        // successful, two pending and one in another state give a transactionCount of 6, while
        // totalRevenue sums the three successful ones.
        count += row.integer(1);
        if (row.text(0) == u"successful"_s) {
            summary.insert(u"successfulCount"_s, row.integer(1));
            summary.insert(u"totalRevenue"_s, row.integer(2));
        } else if (row.text(0) == u"pending"_s) {
            summary.insert(u"pendingCount"_s, row.integer(1));
        }
    }
    summary.insert(u"transactionCount"_s, count);
    reply.body.insert(u"summary"_s, summary);
    return reply;
}

// Returns the id once it is found in this school. An empty id and one belonging to another school
// both end in the same 404, so the reply does not tell them apart from an unknown one.
QString requireInSchool(Database &database, const char *table, const QString &id, const QString &schoolId,
                        const QString &what)
{
    // The empty id is caught first, which saves a query. The table name is joined into the SQL
    // because it cannot be bound; the callers here pass literals.
    if (id.isEmpty()
        || database.scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = ? AND school_id = ?",
                           { id, schoolId })
            == 0)
        throw HttpError(404, u"There is no such %1 in this school."_s.arg(what));
    return id;
}

// Reads an amount without judging its sign: negative whole numbers pass, so each caller has to
// apply its own lower limit.
qint64 wholeNaira(const JsonBody &body, const QString &field, bool required)
{
    const std::optional<double> value = body.optionalNumber(field);
    // An absent optional amount becomes 0, which createSchedule stores as no late penalty.
    if (!value) {
        if (required)
            throw HttpError(422, u"%1 is required."_s.arg(field));
        return 0;
    }
    // Refuses fractions such as 2500.75 instead of rounding them. The limit of 1e12 keeps the
    // double exact when cast, and leaves room for the later multiplication by 100 within qint64.
    if (*value != std::floor(*value) || std::abs(*value) > 1e12)
        throw HttpError(422, u"%1 must be a whole number of naira."_s.arg(field));
    return qint64(*value);
}

// Accepts a date or a date with a time and keeps just the calendar day. The label is the wording
// for the error message, while field is the JSON key.
QDate calendarDate(const JsonBody &body, const QString &field, const QString &label)
{
    const QString text = body.optionalText(field, 40).value_or(QString()).trimmed();
    const QDateTime time = parseDateOrDateTime(text);
    if (!time.isValid())
        throw HttpError(422, u"%1 must be a date (YYYY-MM-DD)."_s.arg(label));
    return time.date();
}

// Writes a day as midnight in one fixed format, so 9 January 2025 becomes
// 2025-01-09T00:00:00.000Z. Texts of this shape sort in date order.
QString storedDate(const QDate &date)
{
    return date.toString(Qt::ISODate) + u"T00:00:00.000Z"_s;
}

// All checks of the input run before the transaction opens, so a refused request never starts one.
// The first failing check decides the reply.
Reply createSchedule(RequestContext &context)
{
    const JsonBody body = context.body();
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const QString session
        = requireInSchool(database, "sessions", body.optionalText(u"session"_s, 64).value_or(QString()),
                          schoolId, u"session"_s);
    const QString term = requireInSchool(
        database, "terms", body.optionalText(u"term"_s, 64).value_or(QString()), schoolId, u"term"_s);
    const QString section
        = requireInSchool(database, "sections", body.optionalText(u"section"_s, 64).value_or(QString()),
                          schoolId, u"section"_s);
    // Finding both ids in the school does not prove that they belong together; a term of last
    // year's session would pass the two checks above.
    if (database.scalar("SELECT COUNT(*) FROM terms WHERE id = ? AND session_id = ?", { term, session }) == 0)
        throw HttpError(422, u"The term does not belong to the chosen session."_s);
    const qint64 amount = wholeNaira(body, u"amount"_s, true);
    if (amount <= 0)
        throw HttpError(422, u"The fee amount must be greater than zero."_s);
    const qint64 lateFees = wholeNaira(body, u"lateFees"_s, false);
    if (lateFees < 0)
        throw HttpError(422, u"The late penalty cannot be negative."_s);
    const QDate openDate = calendarDate(body, u"openDate"_s, u"The opening date"_s);
    const QDate closeDate = calendarDate(body, u"closeDate"_s, u"The due date"_s);
    // Equal dates are allowed, which makes a schedule that opens and falls due on the same day.
    if (closeDate < openDate)
        throw HttpError(422, u"The due date cannot be before the opening date."_s);
    // The duplicate check and the insert share one transaction, because the rule of one schedule
    // per section, session and term is tested here before the row is added.
    Transaction transaction(database);
    if (database.scalar("SELECT COUNT(*) FROM school_fees WHERE school_id = ? AND section_id = ? AND "
                        "session_id = ? AND term_id = ?",
                        { schoolId, section, session, term })
        > 0)
        throw HttpError(409, u"This section already has a fee schedule for that term and session."_s);
    const QString id = RecordId::make();
    database.execute(
        "INSERT INTO school_fees (id, school_id, session_id, term_id, section_id, amount, late_fees, "
        "open_date, close_date, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?)",
        { id, schoolId, session, term, section, amount, lateFees, storedDate(openDate), storedDate(closeDate),
          isoNow() });
    transaction.commit();
    return Reply::created(
        { { u"message"_s, u"Fee schedule created."_s }, { u"data"_s, QJsonObject { { u"_id"_s, id } } } });
}

// Starts a parent's online payment of a schedule for a student: a pending transaction and the
// gateway checkout where it is paid.
Reply startPayment(RequestContext &context)
{
    const JsonBody body = context.body();
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const QString student
        = requireInSchool(database, "students", body.optionalText(u"studentId"_s, 64).value_or(QString()),
                          schoolId, u"student"_s);
    const QString schedule = requireInSchool(database, "school_fees",
                                             body.optionalText(u"schoolFeesId"_s, 64).value_or(QString()),
                                             schoolId, u"fee schedule"_s);
    // The amount comes from the stored schedule and never from the request, so the client cannot
    // choose what to pay. The schedule was found in this school just above, so its id alone is
    // enough here.
    const qint64 amount = database.scalar("SELECT amount FROM school_fees WHERE id = ?", { schedule });
    const QString reference = PaymentGateway::newReference(u"PSK"_s);
    Transaction transaction(database);
    database.execute(
        "INSERT INTO payments (id, school_id, reference, student_id, school_fees_id, amount, status, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, 'pending', ?)",
        { RecordId::make(), schoolId, reference, student, schedule, amount, isoNow() });
    // The checkout is opened before the commit: if this call throws, the commit is not reached and
    // no pending payment is kept without a checkout. The gateway is given kobo, so a fee of 50000
    // naira is sent as 5000000.
    const QString token = PaymentGateway::open(database, reference, amount * KoboPerNaira);
    transaction.commit();
    return Reply::created(
        { { u"message"_s, u"Payment started."_s },
          { u"data"_s,
            QJsonObject { { u"reference"_s, reference },
                          { u"amount"_s, amount },
                          { u"paymentLink"_s,
                            PaymentGateway::checkoutLink(context.request(), reference, token) } } } });
}

// Builds the one shape all outcomes of a verification share. They are returned and not thrown, so
// that even a 404 or 422 carries the success flag and the reference.
Reply verdict(int status, bool success, const QString &message, const QString &reference)
{
    Reply reply { status,
                  QJsonObject {
                      { u"success"_s, success }, { u"message"_s, message }, { u"reference"_s, reference } },
                  0,
                  {},
                  true };
    return reply;
}

// Credits a payment only when the gateway was paid the amount the transaction expects, in naira,
// for a reference of this school; the same reference never credits twice.
Reply verifyPayment(RequestContext &context)
{
    const QString reference = context.parameter("reference").trimmed();
    // Tested after the trim, so a reference pasted with spaces around it is accepted and one of
    // spaces alone is refused.
    if (reference.isEmpty() || reference.size() > MaxReferenceLength)
        return verdict(422, false, u"Enter a payment reference."_s, reference);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    Statement row
        = database.query("SELECT id, amount, status FROM payments WHERE reference = ? AND school_id = ?",
                         { reference, schoolId });
    if (!row.next())
        return verdict(404, false, u"Transaction reference not found."_s, reference);
    const QString id = row.text(0);
    const qint64 expected = row.integer(1);
    // A repeated check of a credited payment ends here with success, without asking the gateway or
    // writing anything.
    if (row.text(2) == u"successful"_s)
        return verdict(200, true, u"Payment already verified."_s, reference);
    const std::optional<PaymentGateway::Payment> paid = PaymentGateway::find(database, reference);
    // The row stays pending in this case and the next one, so the same reference can be verified
    // again later. Both answer 200 with success false: the check itself worked, but there is
    // nothing to credit.
    if (!paid || paid->status == u"pending"_s)
        return verdict(200, false, u"The gateway has not received this payment yet."_s, reference);
    if (paid->status != u"success"_s)
        return verdict(200, false, u"Payment was not completed (%1)."_s.arg(paid->status), reference);
    // The comparison is exact and in kobo, so overpayment is refused as well as underpayment. For
    // 50000 naira the gateway must report 5000000; with 4999999 the message shows ₦49,999, as the
    // division drops the odd kobo.
    if (paid->currency != u"NGN"_s || paid->amountKobo != expected * KoboPerNaira)
        return verdict(
            200, false,
            u"The amount paid (%1) does not match the fee expected (%2); the payment was not credited."_s.arg(
                naira(paid->amountKobo / KoboPerNaira), naira(expected)),
            reference);
    // The status condition settles two verifications running at once: both may have read a pending
    // row above, but only the first UPDATE changes it.
    database.execute("UPDATE payments SET status = 'successful' WHERE id = ? AND status <> 'successful'",
                     { id });
    // Must directly follow the UPDATE, since changes() reports on the latest write of this
    // connection. Zero means another request credited the payment first; that is still a success,
    // but it must not be stamped or logged twice.
    if (database.scalar("SELECT changes()") == 0)
        return verdict(200, true, u"Payment already verified."_s, reference);
    // Reached only by the request that changed the status, so the verification time and the log
    // entry below belong to that one credit.
    database.execute("INSERT OR REPLACE INTO payment_verifications (payment_id, verified_at) VALUES (?, ?)",
                     { id, isoNow() });
    ActivityLog::record(database,
                        { schoolId, context.principal().staffId(), u"school_fees_payment"_s, u"VERIFY"_s,
                          u"Payment %1 verified."_s.arg(reference), true });
    return verdict(200, true, u"Payment verified successfully."_s, reference);
}

// Gives the letterhead for a receipt, or an empty object when the school has no row, so the
// receipt is still sent without it.
QJsonObject schoolHeader(Database &database, const QString &schoolId)
{
    Statement row = database.query(
        "SELECT name, logo, motto, address, phone, email FROM schools WHERE id = ?", { schoolId });
    if (!row.next())
        return {};
    return {
        { u"schoolName"_s, row.text(0) }, { u"logo"_s, row.text(1) },        { u"motto"_s, row.text(2) },
        { u"address"_s, row.text(3) },    { u"phoneNumber"_s, row.text(4) }, { u"email"_s, row.text(5) }
    };
}

// Puts the payment, its student, its schedule and the school in one reply, so a receipt can be
// drawn without further requests.
Reply receipt(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    Statement row = database.query(
        "SELECT p.reference, p.created_at, p.amount, p.status, s.first_name, s.middle_name, s.last_name, "
        "s.registration_number, f.amount, f.section_id, f.term_id, f.session_id "
        "FROM payments p JOIN students s ON s.id = p.student_id JOIN school_fees f ON f.id = "
        "p.school_fees_id "
        "WHERE p.id = ? AND p.school_id = ?",
        { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such payment in this school."_s);
    // The status is the one verifyPayment sets, so a payment still pending gets a 409 until its
    // reference has been verified.
    if (row.text(3) != u"successful"_s)
        throw HttpError(409, u"There is no receipt for a payment that has not been verified."_s);
    RecordLookup lookup(database, schoolId);
    // The top-level amount is what the payment was started for; the one inside "schoolFeesId" is
    // the schedule's present figure. "recordedBy" is sent as null because these are online
    // payments with no staff member stored in the row.
    const QJsonObject transaction {
        { u"_id"_s, id },
        { u"reference"_s, row.text(0) },
        { u"createdAt"_s, row.text(1) },
        { u"amount"_s, row.integer(2) },
        { u"status"_s, row.text(3) },
        { u"source"_s, u"online"_s },
        { u"studentId"_s,
          QJsonObject { { u"firstName"_s, row.text(4) },
                        { u"middleName"_s, row.text(5) },
                        { u"lastName"_s, row.text(6) },
                        { u"registrationNumber"_s, row.text(7) } } },
        { u"schoolFeesId"_s,
          QJsonObject { { u"amount"_s, row.integer(8) },
                        { u"section"_s, lookup.section(row.text(9)) },
                        { u"term"_s, lookup.term(row.text(10)) },
                        { u"session"_s, lookup.session(row.text(11)) } } },
        { u"recordedBy"_s, QJsonValue::Null },
    };
    return Reply::ok({ { u"data"_s,
                         QJsonObject { { u"transaction"_s, transaction },
                                       { u"school"_s, schoolHeader(database, schoolId) } } } });
}

} // namespace

void registerFeeRoutes(Router &router)
{
    // This reply depends on the school and not on the person asking. Schedules are added through a
    // POST route, unlike payments, whose status changes under a GET.
    router.get("/schoolfees", Access::onlyRoles(MoneyReaders).sameReplyForTheSchool(), schedules);
    router.post("/schoolfees/create", Access::onlyRoles(MoneyReaders), createSchedule);
    // Not shared across the school: a verification changes payments without being a write.
    router.get("/payment/get-all-school-fees-transaction", Access::onlyRoles(MoneyReaders), transactions);
    router.post("/payment/initialize-school-fees", Access::onlyRoles(MoneyReaders), startPayment);
    // A GET that can write: it may mark the payment successful, so it must not be answered from a
    // stored reply.
    router.get("/payment/verify-paystack-payment", Access::onlyRoles(MoneyReaders), verifyPayment);
    router.get(R"(/payment/receipt/([^/]+))", Access::onlyRoles(MoneyReaders), receipt);
}
