#pragma once

#include "finance/expenses/expensesrules.h"
#include "kit/formdialog.h"

#include <QJsonArray>

class QComboBox;
class QLineEdit;

// "Record School Expense", or "Edit Expense Record" for an entry: purpose, amount, section,
// session and term.
class ExpenseDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit ExpenseDialog(QWidget *host);

    void setChoices(const QJsonArray &sections, const QJsonArray &sessions, const QJsonArray &terms);
    void openForNew();
    void openFor(const QJsonObject &expense);
    // Empty for a new entry.
    QString expenseId() const { return m_expenseId; }
    ExpensesRules::ExpenseForm values() const;

    QLineEdit *reasonField() const { return m_reason; }
    QLineEdit *amountField() const { return m_amount; }

private:
    QString problem() override;
    // The choices stay for the next entry.
    void clearFields() override;

    QString m_expenseId;
    QLineEdit *m_reason;
    QLineEdit *m_amount;
    QComboBox *m_section;
    QComboBox *m_session;
    QComboBox *m_term;
};
