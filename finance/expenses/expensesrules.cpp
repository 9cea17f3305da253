/*
 * Holds the expense rules that need no widgets: reading fields from the server's JSON, formatting
 * them, checking forms and describing the writes. The screen, the dialogs and the correction
 * editors all go through these functions, so an amount or a name reads the same in each. A form is
 * checked by expenseProblem() and then turned into a request by recordWrite() or editWrite(). The
 * functions keep no state, and missing JSON fields fall back to empty text, zero or a dash.
 */
#include "finance/expenses/expensesrules.h"

#include "finance/fees/feesrules.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ExpensesRules {

namespace {

QString text(const QJsonObject &record, const char *field)
{
    return record.value(QLatin1String(field)).toString();
}

// Does no checking of its own: an amount that cannot be read would be sent as 0, so
// expenseProblem() has to pass first.
QJsonObject payload(const ExpenseForm &form)
{
    return { { u"session"_s, form.sessionId },
             { u"section"_s, form.sectionId },
             { u"term"_s, form.termId },
             { u"amountSpent"_s, form.amount.trimmed().toDouble() },
             { u"reason"_s, form.reason.trimmed() } };
}

// Keeps what a decision needs to be recognised by, since its own body holds at most a note. The
// correction form is filled from these two values.
QJsonObject snapshot(const QJsonObject &expense)
{
    return { { u"reason"_s, text(expense, "reason") }, { u"amountSpent"_s, amountOf(expense) } };
}

} // namespace

ListRequest expensesList()
{
    return { u"/expenses"_s, { { u"limit"_s, 200 } }, u"expenses"_s, u"Failed to load expenses."_s };
}

// Decimals appear only when there is a fraction: in an English locale 1500 gives "₦1,500" and
// 1500.5 gives "₦1,500.50".
QString money(double amount)
{
    return u"₦"_s + QLocale().toString(amount, 'f', amount == std::floor(amount) ? 0 : 2);
}

// Accepts a JSON number or a number written as text, so 1500 and " 1500 " both give 1500. Missing
// or unreadable values count as 0.
double amountOf(const QJsonObject &expense)
{
    const QJsonValue value = expense.value("amountSpent"_L1);
    if (value.isDouble())
        return value.toDouble();
    bool read = false;
    const double number = value.toString().trimmed().toDouble(&read);
    return read ? number : 0;
}

// Blank parts are left out before joining, so a lone surname has no stray space. A plain id
// instead of a staff record gives the dash.
QString staffName(const QJsonValue &staff)
{
    if (!staff.isObject())
        return u"—"_s;
    QStringList parts;
    for (const char *field : { "firstName", "surname" }) {
        const QString part = text(staff.toObject(), field).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.isEmpty() ? u"—"_s : parts.join(u' ');
}

// The approver takes precedence; an undecided entry has neither record and ends as the dash.
QString decidedBy(const QJsonObject &expense)
{
    if (expense.value("approvedBy"_L1).isObject())
        return staffName(expense.value("approvedBy"_L1));
    return staffName(expense.value("rejectedBy"_L1));
}

QString statusText(const QString &status)
{
    return FeesRules::statusText(status);
}

// Any status other than approved or pending, an unknown one included, gets the negative tone.
StatusPill::Tone statusTone(const QString &status)
{
    if (status == "approved"_L1)
        return StatusPill::Tone::Positive;
    return status == "pending"_L1 ? StatusPill::Tone::Warning : StatusPill::Tone::Negative;
}

bool isPending(const QJsonObject &expense)
{
    return text(expense, "status") == "pending"_L1;
}

// All three filters must pass. "all" and an empty section switch theirs off, and the section is
// compared by exact name. The search ignores case and outer spaces and needs just one hit: " fuel
// " finds "Generator Fuel" in the reason, the requester or the note.
bool matches(const QJsonObject &expense, const QString &search, const QString &status, const QString &section)
{
    if (status != "all"_L1 && text(expense, "status") != status)
        return false;
    if (!section.isEmpty() && text(expense.value("section"_L1).toObject(), "name") != section)
        return false;
    const QString wanted = search.trimmed();
    return wanted.isEmpty() || text(expense, "reason").contains(wanted, Qt::CaseInsensitive)
        || staffName(expense.value("createdBy"_L1)).contains(wanted, Qt::CaseInsensitive)
        || text(expense, "note").contains(wanted, Qt::CaseInsensitive);
}

// An empty body, as before the first load, gives zero for each figure.
Summary summarise(const QJsonObject &body)
{
    const QJsonObject totals = body.value("summary"_L1).toObject();
    const auto figure
        = [&totals](const char *field) { return totals.value(QLatin1String(field)).toDouble(); };
    return { money(figure("totalRecorded")),
             u"%1 expense entries"_s.arg(QLocale().toString(qint64(figure("entryCount")))),
             money(figure("approvedTotal")), money(figure("pendingTotal")),
             u"%1 requisition pending"_s.arg(QLocale().toString(qint64(figure("pendingCount")))) };
}

// A listed entry nests its section, term and session as records, so their ids are read from inside
// them. sentForm() is the counterpart for a request body, where the same fields are plain ids.
ExpenseForm formOf(const QJsonObject &expense)
{
    const auto idOf = [&expense](const char *field) {
        return text(expense.value(QLatin1String(field)).toObject(), "_id");
    };
    return { text(expense, "reason"), QString::number(qint64(amountOf(expense))), idOf("section"),
             idOf("term"), idOf("session") };
}

ExpenseForm sentForm(const QJsonObject &payload)
{
    return { text(payload, "reason"), QString::number(qint64(amountOf(payload))), text(payload, "section"),
             text(payload, "term"), text(payload, "session") };
}

// Reports the first problem only, in the order of the fields on the form. "0" and "12.5" both fail
// the amount check: the first is below 1, the second is not a whole number.
QString expenseProblem(const ExpenseForm &form)
{
    if (form.reason.trimmed().isEmpty())
        return u"Say what the money was spent on."_s;
    bool read = false;
    const qint64 amount = form.amount.trimmed().toLongLong(&read);
    if (!read || amount < 1)
        return u"Enter the amount as a whole number of naira, 1 or more."_s;
    if (form.sectionId.isEmpty())
        return u"Choose the section."_s;
    if (form.sessionId.isEmpty())
        return u"Choose the academic session."_s;
    if (form.termId.isEmpty())
        return u"Choose the academic term."_s;
    return {};
}

WriteDescriptor recordWrite(const ExpenseForm &form)
{
    return { u"expenses"_s, u"CREATE"_s, "POST", u"/expenses"_s, payload(form), std::nullopt, {} };
}

WriteDescriptor editWrite(const QString &expenseId, const ExpenseForm &form)
{
    return { u"expenses"_s, u"UPDATE"_s, "PUT", u"/expenses/"_s + expenseId, payload(form), expenseId, {} };
}

QString decisionProblem(Decision decision, const QString &note)
{
    if (decision == Decision::Reject && note.trimmed().isEmpty())
        return u"A rejection note is required."_s;
    return {};
}

// A blank note is left out of the body altogether. The id goes into the path and the descriptor,
// and the snapshot carries the reason and amount along.
WriteDescriptor decisionWrite(Decision decision, const QJsonObject &expense, const QString &note)
{
    QJsonObject body;
    if (!note.trimmed().isEmpty())
        body.insert(u"note"_s, note.trimmed());
    const QString id = text(expense, "_id");
    const QString path
        = (decision == Decision::Approve ? u"/expenses/approve/"_s : u"/expenses/reject/"_s) + id;
    return { u"expenses"_s, u"UPDATE"_s, "PATCH", path, body, id, snapshot(expense) };
}

// Describes each write by method and path pattern, matching the descriptors built above. The
// patterns must change together with those paths. The decision titles use the reason, which a
// decision's body lacks and its snapshot holds.
QList<WriteKind> writeKinds()
{
    const auto reason = [](const QJsonObject &v) { return v.value("reason"_L1).toString().trimmed(); };
    const QHash<QString, QString> labels { { u"reason"_s, u"Expense Purpose / Reason"_s },
                                           { u"amountSpent"_s, u"Amount Spent (₦)"_s },
                                           { u"note"_s, u"Note"_s } };
    return {
        { u"expenses.record"_s, "POST", u"/expenses"_s, expensesListName, WaitingAction::Create,
          [reason](const QJsonObject &v) -> QString { return u"New expense "_s + reason(v); },
          [reason](const QJsonObject &v) -> QString { return reason(v); }, labels },
        { u"expenses.edit"_s, "PUT", u"/expenses/*"_s, expensesListName, WaitingAction::Change,
          [reason](const QJsonObject &v) -> QString { return u"Change expense "_s + reason(v); }, nullptr,
          labels },
        { u"expenses.approve"_s, "PATCH", u"/expenses/approve/*"_s, expensesListName, WaitingAction::Change,
          [reason](const QJsonObject &v) -> QString { return u"Approve expense "_s + reason(v); }, nullptr,
          labels },
        { u"expenses.reject"_s, "PATCH", u"/expenses/reject/*"_s, expensesListName, WaitingAction::Change,
          [reason](const QJsonObject &v) -> QString { return u"Reject expense "_s + reason(v); }, nullptr,
          labels },
    };
}

} // namespace ExpensesRules
