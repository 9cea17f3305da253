#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"
#include "kit/statuspill.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// What the expenses screen shows and sends, as plain functions the tests call without widgets.
namespace ExpensesRules {

inline const QString expensesListName = QStringLiteral("expenses");

// GET /expenses with limit 200, as the sync down prefetches it; the entries come under "expenses".
ListRequest expensesList();

// "₦" and the amount in the computer's regional number format.
QString money(double amount);
// amountSpent as a number (a numeric text too), 0 when it is not one.
double amountOf(const QJsonObject &expense);
// firstName and surname that are present, or "—" without a staff record.
QString staffName(const QJsonValue &staff);
QString decidedBy(const QJsonObject &expense);
QString statusText(const QString &status);
StatusPill::Tone statusTone(const QString &status);
bool isPending(const QJsonObject &expense);

// Search over reason, requester and note; status "all" or exact; section "" (all) or its name.
bool matches(const QJsonObject &expense, const QString &search, const QString &status,
             const QString &section);

struct Summary
{
    QString total;
    QString entries;
    QString approved;
    QString pending;
    QString pendingCount;
};
// From the server's totals over every expense of the school.
Summary summarise(const QJsonObject &body);

struct ExpenseForm
{
    QString reason;
    QString amount;
    QString sectionId;
    QString termId;
    QString sessionId;
};
// The form of a stored entry (section, term and session by their ids), and of a sent one.
ExpenseForm formOf(const QJsonObject &expense);
ExpenseForm sentForm(const QJsonObject &payload);
QString expenseProblem(const ExpenseForm &form);
WriteDescriptor recordWrite(const ExpenseForm &form);
WriteDescriptor editWrite(const QString &expenseId, const ExpenseForm &form);

enum class Decision { Approve, Reject };
// "A rejection note is required." for a rejection without a note, else empty.
QString decisionProblem(Decision decision, const QString &note);
// The note travels trimmed, and an approval leaves out an empty one. The expense's reason and
// amount go with the write, for the words it waits under.
WriteDescriptor decisionWrite(Decision decision, const QJsonObject &expense, const QString &note);
QList<WriteKind> writeKinds();

} // namespace ExpensesRules
