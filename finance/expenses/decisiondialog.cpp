/*
 * Builds one form that serves both approving and rejecting an expense. The fill step stores the
 * decision and expense and rewords the title, button and summary to match; the check then judges
 * the typed note against that stored decision, so filling has to come first.
 */
#include "finance/expenses/decisiondialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DecisionDialog::DecisionDialog(QWidget *host)
    : FormDialog(host, u"Approve Expense"_s, u"Approve Outflow"_s)
{
    modal()->setObjectName(u"decisionDialog"_s);
    saveButton()->setObjectName(u"saveDecision"_s);
    m_spent = new QLabel(body());
    m_spent->setObjectName(u"decisionExpense"_s);
    // The reason is a staff member's words.
    m_spent->setTextFormat(Qt::PlainText);
    m_spent->setWordWrap(true);
    m_note = new QLineEdit(body());
    m_note->setObjectName(u"decisionNote"_s);
    m_note->setPlaceholderText(u"Add a comment for approval or rejection..."_s);
    // The limit also cuts text set from code, so a longer note given to fill() is shortened to 500
    // characters.
    m_note->setMaxLength(500);
    fields()->addWidget(m_spent);
    fields()->addWidget(FormFields::label(u"Note (required to reject, optional to approve)"_s, body()));
    fields()->addWidget(m_note);
}

void DecisionDialog::fill(ExpensesRules::Decision decision, const QJsonObject &expense, const QString &note)
{
    const bool approve = decision == ExpensesRules::Decision::Approve;
    m_decision = decision;
    m_expense = expense;
    modal()->setTitle(approve ? u"Approve Expense"_s : u"Reject Expense"_s);
    saveButton()->setText(approve ? u"Approve Outflow"_s : u"Reject"_s);
    // Both values go in through one arg() call, so a reason that itself contains "%2" is shown as
    // typed.
    m_spent->setText(u"Purpose: %1\nAmount Spent: %2"_s.arg(
        expense.value("reason"_L1).toString(), ExpensesRules::money(ExpensesRules::amountOf(expense))));
    m_note->setText(note);
}

QString DecisionDialog::note() const
{
    // A note of spaces alone becomes empty here, and problem() judges it as such.
    return m_note->text().trimmed();
}

QString DecisionDialog::problem()
{
    return ExpensesRules::decisionProblem(m_decision, note());
}

void DecisionDialog::clearFields()
{
    // Only the note is emptied; the decision, expense and summary stay until the next fill().
    m_note->clear();
}
