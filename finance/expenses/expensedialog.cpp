/*
 * Builds the form for recording or editing an expense on top of the shared form dialog, which
 * supplies the frame and the save button. The id kept by showAs() sets the mode: empty means a new
 * entry, anything else an existing one, and callers choose the write to send by it. fill() loads
 * the id and the fields, values() reads the fields back, and problem() checks those same values.
 */
#include "finance/expenses/expensedialog.h"

#include "finance/fees/periodchoosers.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ExpenseDialog::ExpenseDialog(QWidget *host)
    : FormDialog(host, u"Record School Expense"_s, u"Submit Expense"_s)
{
    modal()->setObjectName(u"expenseDialog"_s);
    saveButton()->setObjectName(u"saveExpense"_s);
    m_reason = new QLineEdit(body());
    m_reason->setObjectName(u"expenseReason"_s);
    m_reason->setPlaceholderText(u"e.g. Science Lab Supplies, Generator Fuel, Sports Equipment"_s);
    m_reason->setMaxLength(300);
    m_amount = new QLineEdit(body());
    m_amount->setObjectName(u"expenseAmount"_s);
    m_amount->setPlaceholderText(u"e.g. 150000"_s);
    // Limits typing to whole numbers; the upper bound still fits the validator's int. Zero passes
    // here and is turned down later by expenseProblem().
    m_amount->setValidator(new QIntValidator(0, 2000000000, m_amount));
    m_period = new PeriodChoosers(body(), u"expense"_s);
    const QList<std::pair<QString, QWidget *>> rows = { { u"Expense Purpose / Reason *"_s, m_reason },
                                                        { u"Amount Spent (₦) *"_s, m_amount },
                                                        { u"Section *"_s, m_period->section() },
                                                        { u"Academic Session *"_s, m_period->session() },
                                                        { u"Academic Term *"_s, m_period->term() } };
    for (const auto &[label, field] : rows) {
        fields()->addWidget(FormFields::label(label, body()));
        fields()->addWidget(field);
    }
}

void ExpenseDialog::setChoices(const QJsonArray &sections, const QJsonArray &sessions,
                               const QJsonArray &terms, const QString &preferredSession,
                               const QString &preferredTerm)
{
    m_period->setChoices(sections, sessions, terms, preferredSession, preferredTerm);
}

void ExpenseDialog::openForNew()
{
    showAs({});
    open();
}

// The fields are filled before the form is shown, with the ids taken from the entry's nested
// section, session and term.
void ExpenseDialog::openFor(const QJsonObject &expense)
{
    fill(expense.value("_id"_L1).toString(), ExpensesRules::formOf(expense));
    open();
}

void ExpenseDialog::fill(const QString &expenseId, const ExpensesRules::ExpenseForm &form)
{
    showAs(expenseId);
    m_reason->setText(form.reason);
    m_amount->setText(form.amount);
    choose(form.sectionId, form.sessionId, form.termId);
}

void ExpenseDialog::choose(const QString &sectionId, const QString &sessionId, const QString &termId)
{
    m_period->choose(sectionId, sessionId, termId);
}

// Title, button text and id change together, so the wording matches the write that will be sent.
void ExpenseDialog::showAs(const QString &expenseId)
{
    m_expenseId = expenseId;
    modal()->setTitle(expenseId.isEmpty() ? u"Record School Expense"_s : u"Edit Expense Record"_s);
    saveButton()->setText(expenseId.isEmpty() ? u"Submit Expense"_s : u"Save Changes"_s);
}

// The values are matched to the struct by position, with the term before the session, while
// choose() takes the session first. All are strings, so the compiler would not notice a swap.
ExpensesRules::ExpenseForm ExpenseDialog::values() const
{
    return { m_reason->text(), m_amount->text(), m_period->sectionId(), m_period->termId(),
             m_period->sessionId() };
}

QString ExpenseDialog::problem()
{
    return ExpensesRules::expenseProblem(values());
}

void ExpenseDialog::clearFields()
{
    m_reason->clear();
    m_amount->clear();
}
