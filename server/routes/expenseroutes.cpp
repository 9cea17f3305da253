/*
 * Keeps a school's ledger of spending and moves each entry between pending, approved and rejected.
 * Recording and editing share one reader that checks the reason, the amount and the three linked
 * records before anything is written. A new entry starts as pending, a decision is applied only
 * while it is still pending, and an edit that alters it clears the decision again. Lookups and
 * updates of an expense filter on the caller's school id, so another school's expense gets the
 * same 404 as one that does not exist.
 */
#include "routes/expenseroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/schoollist.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <httplib.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Covers reading, recording and editing. The two decision routes ask for Roles::heads() alone, so
// a finance officer can keep the ledger but not approve from it.
const QStringList MoneyKeepers = Roles::heads() + QStringList { u"finance-officer"_s };
constexpr int MaxReasonLength = 300;
constexpr int MaxNoteLength = 500;

// The id as second sort key gives expenses with the same created_at a fixed order.
const SchoolList Expenses {
    u"expenses"_s, 200, "expenses",
    "SELECT id, reason, amount_spent, section_id, term_id, session_id, status, note, created_by, "
    "approved_by, "
    "rejected_by, created_at FROM expenses WHERE school_id = ? ORDER BY created_at DESC, id",
    [](const Statement &row, RecordLookup &lookup) {
        // The indexes follow the column order of the SELECT above, so a column added in the middle
        // shifts all those after it. Index 2, the amount, is the one read as an integer.
        return QJsonObject { { u"_id"_s, row.text(0) },
                             { u"reason"_s, row.text(1) },
                             { u"amountSpent"_s, row.integer(2) },
                             { u"section"_s, lookup.section(row.text(3)) },
                             { u"term"_s, lookup.term(row.text(4)) },
                             { u"session"_s, lookup.session(row.text(5)) },
                             { u"status"_s, row.text(6) },
                             { u"note"_s, row.text(7) },
                             { u"createdBy"_s, lookup.staff(row.text(8)) },
                             { u"approvedBy"_s, lookup.staff(row.text(9)) },
                             { u"rejectedBy"_s, lookup.staff(row.text(10)) },
                             { u"createdAt"_s, row.text(11) } };
    }
};

// The totals cover every expense of the school, whatever the page sent holds.
Reply expenses(RequestContext &context)
{
    Reply reply = Expenses(context);
    // One pass gives all five figures. With 5000 approved, 2000 pending and 1000 rejected, the row
    // is 3, 8000, 5000, 2000, 1: the recorded total includes rejected money, so it can exceed
    // approved plus pending. COALESCE is needed because SUM gives NULL when no row contributes, as
    // in an empty ledger.
    Statement row
        = context.database().query("SELECT COUNT(*), COALESCE(SUM(amount_spent), 0), "
                                   "COALESCE(SUM(CASE WHEN status = 'approved' THEN amount_spent END), 0), "
                                   "COALESCE(SUM(CASE WHEN status = 'pending' THEN amount_spent END), 0), "
                                   "COALESCE(SUM(status = 'pending'), 0) "
                                   "FROM expenses WHERE school_id = ?",
                                   { context.principal().schoolId() });
    // An aggregate without GROUP BY yields exactly one row even for a school with no expenses, so
    // there is no empty case to handle.
    row.next();
    reply.body.insert(u"summary"_s,
                      QJsonObject { { u"entryCount"_s, row.integer(0) },
                                    { u"totalRecorded"_s, row.integer(1) },
                                    { u"approvedTotal"_s, row.integer(2) },
                                    { u"pendingTotal"_s, row.integer(3) },
                                    { u"pendingCount"_s, row.integer(4) } });
    return reply;
}

struct ExpenseFields
{
    QString reason;
    qint64 amount = 0;
    QString section;
    QString term;
    QString session;
};

// Returns the id only after finding it in the given table under this school. A missing id is a 422
// and an unknown one a 404; field serves both as the JSON key and as the word in the message, for
// example "Choose the term."
QString idInSchool(Database &database, const JsonBody &body, const QString &field, const char *table,
                   const QString &schoolId)
{
    const QString id = body.optionalText(field, 64).value_or(QString());
    if (id.isEmpty())
        throw HttpError(422, u"Choose the %1."_s.arg(field));
    // A table name cannot be a bound parameter, so it is joined into the SQL. The callers pass
    // literals; the id and school go in as parameters.
    if (database.scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = ? AND school_id = ?",
                        { id, schoolId })
        == 0)
        throw HttpError(404, u"There is no such %1 in this school."_s.arg(field));
    return id;
}

// Shared by recording and editing so both hold an expense to the same rules. It throws at the
// first bad field and writes nothing, so callers can run it before opening a transaction.
ExpenseFields readExpense(Database &database, const JsonBody &body, const QString &schoolId)
{
    ExpenseFields fields;
    fields.reason = body.optionalText(u"reason"_s, MaxReasonLength).value_or(QString()).trimmed();
    if (fields.reason.isEmpty())
        throw HttpError(422, u"Say what the money was spent on."_s);
    // A numeric text is accepted, as the ledger has always taken it.
    const QJsonValue amount = body.object().value(u"amountSpent"_s);
    bool numeric = amount.isDouble();
    const double value = numeric ? amount.toDouble() : amount.toString().trimmed().toDouble(&numeric);
    // The floor test rejects 1500.5 and also NaN, which is unequal to itself; the upper bound
    // rejects infinity. Up to 1e12 a double holds whole numbers exactly, so the cast to qint64
    // loses nothing.
    if (!numeric || value <= 0 || value != std::floor(value) || value > 1e12)
        throw HttpError(422, u"The amount spent must be a whole number of naira greater than zero."_s);
    fields.amount = qint64(value);
    fields.section = idInSchool(database, body, u"section"_s, "sections", schoolId);
    fields.term = idInSchool(database, body, u"term"_s, "terms", schoolId);
    fields.session = idInSchool(database, body, u"session"_s, "sessions", schoolId);
    return fields;
}

// Stores the caller as created_by, which decide() later compares with the person approving or
// rejecting.
Reply recordExpense(RequestContext &context)
{
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const ExpenseFields fields = readExpense(database, context.body(), schoolId);
    const QString id = RecordId::make();
    database.execute(
        "INSERT INTO expenses (id, school_id, reason, amount_spent, section_id, term_id, session_id, "
        "status, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?)",
        { id, schoolId, fields.reason, fields.amount, fields.section, fields.term, fields.session,
          context.principal().staffId(), isoNow() });
    return Reply::created(
        { { u"message"_s, u"Expense recorded."_s }, { u"data"_s, QJsonObject { { u"_id"_s, id } } } });
}

// A change to a decided expense sends it back for a new decision, so an approval always covers
// the amount and purpose that stand.
Reply editExpense(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const ExpenseFields fields = readExpense(database, context.body(), schoolId);
    // The comparison and the update belong to one transaction, so the decision is reset on the
    // basis of the row that was compared.
    Transaction transaction(database);
    Statement row
        = database.query("SELECT reason, amount_spent, section_id, term_id, session_id FROM expenses "
                         "WHERE id = ? AND school_id = ?",
                         { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such expense in this school."_s);
    // The reason was trimmed by readExpense, so resending it with extra spaces around it does not
    // count as a change.
    const bool changed = row.text(0) != fields.reason || row.integer(1) != fields.amount
        || row.text(2) != fields.section || row.text(3) != fields.term || row.text(4) != fields.session;
    // An identical resend leaves before the update, so an approved expense stays approved and
    // keeps its note.
    if (!changed)
        return Reply::ok({ { u"message"_s, u"Nothing changed."_s } });
    database.execute(
        "UPDATE expenses SET reason = ?, amount_spent = ?, section_id = ?, term_id = ?, session_id = ?, "
        "status = 'pending', approved_by = NULL, rejected_by = NULL, note = NULL "
        "WHERE id = ? AND school_id = ?",
        { fields.reason, fields.amount, fields.section, fields.term, fields.session, id, schoolId });
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"Expense updated; it waits for approval again."_s } });
}

// Only a pending expense is decided, and never by the staff member who recorded it, so a decision
// sent late from a queue cannot overwrite one taken meanwhile.
Reply decide(RequestContext &context, bool approve)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    const QString staffId = context.principal().staffId();
    Database &database = context.database();
    // A queued approval without a note is replayed with no body at all.
    const JsonBody body = context.request().body.empty() ? JsonBody(QJsonObject()) : context.body();
    // The trim comes before the emptiness test, so a rejection note of spaces alone is refused as
    // missing.
    const QString note = body.optionalText(u"note"_s, MaxNoteLength).value_or(QString()).trimmed();
    if (!approve && note.isEmpty())
        throw HttpError(422, u"A rejection note is required."_s);
    Statement row = database.query("SELECT status, created_by FROM expenses WHERE id = ? AND school_id = ?",
                                   { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such expense in this school."_s);
    // Checked before the status, so the person who recorded an expense gets this 403 even when it
    // is already decided.
    if (row.text(1) == staffId)
        throw HttpError(403, u"An expense cannot be approved or rejected by the person who recorded it."_s);
    if (row.text(0) != u"pending"_s)
        throw HttpError(409, u"This expense has already been %1."_s.arg(row.text(0)));
    // The status is tested again inside the UPDATE because another request may decide the expense
    // after the read above. An approval without a note stores NULL, not an empty text.
    database.execute(approve ? "UPDATE expenses SET status = 'approved', approved_by = ?, note = ? "
                               "WHERE id = ? AND school_id = ? AND status = 'pending'"
                             : "UPDATE expenses SET status = 'rejected', rejected_by = ?, note = ? "
                               "WHERE id = ? AND school_id = ? AND status = 'pending'",
                     { staffId, note.isEmpty() ? SqlValue(nullptr) : SqlValue(note), id, schoolId });
    // SQLite's changes() counts the rows touched by the latest write on this connection, so it
    // must directly follow the UPDATE. Zero means the pending condition no longer held and the
    // other decision stands.
    if (database.scalar("SELECT changes()") == 0)
        throw HttpError(409, u"This expense has already been decided."_s);
    return Reply::ok({ { u"message"_s, approve ? u"Expense approved."_s : u"Expense rejected."_s } });
}

} // namespace

void registerExpenseRoutes(Router &router)
{
    // The handler takes only the school id from the caller, so two staff members of one school
    // asking for the same page are due the same reply.
    router.get("/expenses", Access::onlyRoles(MoneyKeepers).sameReplyForTheSchool(), expenses);
    router.post("/expenses", Access::onlyRoles(MoneyKeepers), recordExpense);
    router.put(R"(/expenses/([0-9a-f]+))", Access::onlyRoles(MoneyKeepers), editExpense);
    // Approve and reject differ only in the flag passed to decide(), which keeps their checks
    // identical.
    router.patch(R"(/expenses/approve/([^/]+))", Access::onlyRoles(Roles::heads()),
                 [](RequestContext &context) { return decide(context, true); });
    router.patch(R"(/expenses/reject/([^/]+))", Access::onlyRoles(Roles::heads()),
                 [](RequestContext &context) { return decide(context, false); });
}
