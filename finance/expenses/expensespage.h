#pragma once

#include "finance/expenses/expensesrules.h"
#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>
#include <QJsonArray>

class ExpenseDetails;
class ExpenseDialog;
class FigureRow;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordTable;
class SchoolStore;

// The school's outflow ledger: expenses with the school's totals, recorded and edited, and
// approved or rejected by the heads on the server's terms.
class ExpensesPage final : public ScreenPage
{
    Q_OBJECT

public:
    ExpensesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);

    // "Total Recorded", "Approved Outflow", "Pending Approvals", "Active Period", as shown.
    QStringList summaryFigures() const;
    RecordTable *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    QButtonGroup *statusButtons() const { return m_statuses; }
    QComboBox *sectionChooser() const { return m_section; }
    QPushButton *newButton() const { return m_new; }
    ExpenseDialog *expenseDialog() const { return m_dialog; }
    ExpenseDetails *details() const { return m_details; }
    // The last refusal of an approval or rejection, as its message box said it.
    QString lastRefusal() const { return m_lastRefusal; }

private:
    QWidget *makeFilters();
    void applyFilter();
    void showSummary();
    QCoro::Task<> loadLookups();
    QCoro::Task<> save();
    QCoro::Task<> decide(ExpensesRules::Decision decision);
    // A decision not sent, or refused: a message box says why.
    void refuse(const QString &why);

    SchoolStore &m_school;

    QPushButton *m_new;
    FigureRow *m_figures;
    QLineEdit *m_search;
    QButtonGroup *m_statuses;
    QComboBox *m_section;
    RecordTable *m_table;
    ExpenseDialog *m_dialog;
    ExpenseDetails *m_details;
    ListLoad m_load;
    QJsonArray m_sections;
    QString m_lastRefusal;
};
