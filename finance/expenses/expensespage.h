#pragma once

#include "finance/expenses/expensesrules.h"
#include "kit/listload.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QWidget>

class ApiClient;
class ErrorBanner;
class ExpenseDetails;
class ExpenseDialog;
class FigureRow;
class MutationQueue;
class OfflineNotice;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordTable;
class SchoolStore;
class WriteNotice;

// The school's outflow ledger: expenses with the school's totals, recorded and edited, and
// approved or rejected by the heads on the server's terms.
class ExpensesPage final : public QWidget
{
    Q_OBJECT

public:
    ExpensesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);
    int loadsRunning() const { return m_loadsRunning; }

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

    ApiClient &m_api;
    MutationQueue &m_queue;
    SchoolStore &m_school;

    QPushButton *m_new;
    ErrorBanner *m_error;
    WriteNotice *m_written;
    OfflineNotice *m_offline;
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
    int m_loadsRunning = 0;
};
