#pragma once

#include "finance/expenses/expensesrules.h"
#include "kit/formdialog.h"

#include <QJsonObject>

class QLabel;
class QLineEdit;

// An approval or a rejection of one expense as a form: what was spent on what, the note, and the
// decision's own button; a decision the server refused is corrected in it.
class DecisionDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit DecisionDialog(QWidget *host);

    // expense: its `_id`, `reason` and `amountSpent`.
    void fill(ExpensesRules::Decision decision, const QJsonObject &expense, const QString &note);
    ExpensesRules::Decision decision() const { return m_decision; }
    const QJsonObject &expense() const { return m_expense; }
    QString note() const;

private:
    QString problem() override;
    void clearFields() override;

    ExpensesRules::Decision m_decision = ExpensesRules::Decision::Approve;
    QJsonObject m_expense;
    QLabel *m_spent;
    QLineEdit *m_note;
};
