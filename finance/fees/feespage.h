#pragma once

#include "kit/listload.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

class ApiClient;
class ErrorBanner;
class FigureRow;
class MutationQueue;
class OfflineNotice;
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
class WriteNotice;

// School fees and collections: every payment with the school's totals, the fee schedules and a
// new one, the verification of a payment reference and the receipt of a verified payment.
class FeesPage final : public QWidget
{
    Q_OBJECT

public:
    // userSchool: the signed-in user's school, for the header of a receipt's saved copy.
    FeesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, PrintHost &printHost,
             QJsonValue userSchool, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);
    int loadsRunning() const { return m_loadsRunning; }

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
    ErrorBanner *errorBanner() const { return m_error; }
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

    ApiClient &m_api;
    MutationQueue &m_queue;
    SchoolStore &m_school;
    PrintHost &m_printHost;
    QJsonValue m_userSchool;

    ErrorBanner *m_error;
    WriteNotice *m_written;
    OfflineNotice *m_offline;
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
    int m_loadsRunning = 0;
};
