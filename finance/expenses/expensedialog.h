#pragma once

#include "finance/expenses/expensesrules.h"
#include "kit/formdialog.h"

#include <QJsonArray>

class PeriodChoosers;
class QLineEdit;

// "Record School Expense", or "Edit Expense Record" for an entry: purpose, amount, section,
// session and term.
class ExpenseDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit ExpenseDialog(QWidget *host);

    // The choosers anew, keeping a choice still offered, else the first section and the preferred
    // session and term.
    void setChoices(const QJsonArray &sections, const QJsonArray &sessions, const QJsonArray &terms,
                    const QString &preferredSession, const QString &preferredTerm);
    void openForNew();
    void openFor(const QJsonObject &expense);
    // The form of an entry (an empty id: a new one), as "Edit Expense Record" or "Record School
    // Expense"; choices not offered stay unchosen.
    void fill(const QString &expenseId, const ExpensesRules::ExpenseForm &form);
    // Chooses these records where the choosers offer them, else asks for a choice.
    void choose(const QString &sectionId, const QString &sessionId, const QString &termId);
    // Empty for a new entry.
    QString expenseId() const { return m_expenseId; }
    ExpensesRules::ExpenseForm values() const;

    QLineEdit *reasonField() const { return m_reason; }
    QLineEdit *amountField() const { return m_amount; }

private:
    // A new entry's form (an empty id) or an entry's.
    void showAs(const QString &expenseId);
    QString problem() override;
    // The choices stay for the next entry.
    void clearFields() override;

    QString m_expenseId;
    QLineEdit *m_reason;
    QLineEdit *m_amount;
    PeriodChoosers *m_period;
};
