#pragma once

#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>
#include <QJsonObject>

class FigureRow;
class PrintHost;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class ReceiptDialog;
class RecordTable;
class ScheduleDialog;
class SchoolStore;
class VerifyDialog;

// School fees and collections: every payment with the school's totals, the fee schedules and a
// new one, the verification of a payment reference and the receipt of a verified payment.
class FeesPage final : public ScreenPage
{
    Q_OBJECT

public:
    // userSchool: the signed-in user's school, for the header of a receipt's saved copy.
    FeesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, PrintHost &printHost,
             QJsonValue userSchool, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);

    // "Total Revenue Collected", "Transactions Recorded", "Active Billing Schedules", as shown.
    QStringList summaryFigures() const;
    void showSchedules(bool schedules);
    RecordTable *transactionsTable() const { return m_transactions; }
    RecordTable *schedulesTable() const { return m_schedules; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *statusChooser() const { return m_status; }
    // That the list holds the latest payments only, when it does.
    QLabel *partialListNote() const { return m_partial; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *transactionsViewButton() const { return m_transactionsView; }
    QPushButton *schedulesViewButton() const { return m_schedulesView; }
    VerifyDialog *verifyDialog() const { return m_verifyDialog; }
    ScheduleDialog *scheduleDialog() const { return m_scheduleDialog; }
    ReceiptDialog *receiptDialog() const { return m_receiptDialog; }
    // The receipt of a transaction row, as its button opens it.
    QCoro::Task<> openReceipt(QJsonObject transaction);

private:
    QWidget *makeTransactionsPane();
    void showSummary();
    void applyFilter();
    void offerChoices();
    void showScheduleDetails(const QJsonObject &schedule);
    void printReceipt();
    QCoro::Task<> loadLookups();
    QCoro::Task<> verify();
    QCoro::Task<> saveSchedule();

    SchoolStore &m_school;
    PrintHost &m_printHost;
    QJsonValue m_userSchool;

    FigureRow *m_figures;
    QPushButton *m_refresh;
    QPushButton *m_verify;
    QPushButton *m_create;
    QPushButton *m_transactionsView;
    QPushButton *m_schedulesView;
    QStackedWidget *m_views;
    QLineEdit *m_search;
    QComboBox *m_status;
    QLabel *m_partial;
    RecordTable *m_transactions;
    RecordTable *m_schedules;
    VerifyDialog *m_verifyDialog;
    ScheduleDialog *m_scheduleDialog;
    ReceiptDialog *m_receiptDialog;
    ListLoad m_transactionsLoad;
    ListLoad m_schedulesLoad;
    QJsonArray m_sessions;
    QJsonArray m_terms;
    QJsonArray m_sections;
};
