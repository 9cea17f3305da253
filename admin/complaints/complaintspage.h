#pragma once

#include "admin/complaints/complaintsrules.h"
#include "kit/listload.h"

#include <QCoroTask>
#include <QWidget>

class ApiClient;
class ButtonSpinner;
class ErrorBanner;
class MutationQueue;
class NewTicketDialog;
class OfflineNotice;
class PageHeader;
class QLineEdit;
class QPushButton;
class RecordTable;
class SchoolStore;
class ThreadDialog;
class WaitingStrip;
class WriteNotice;

// The complaints desk: the tickets the server shows this staff member, their threads,
// replies and resolution, and new tickets to the school or to the platform.
class ComplaintsPage final : public QWidget
{
    Q_OBJECT

public:
    // staffType: the signed-in staff member's role, which decides the directions offered and
    // whether "Mark Resolved" is.
    ComplaintsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, const QString &staffType,
                   QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);
    int loadsRunning() const { return m_loadsRunning; }

    RecordTable *table() const { return m_table; }
    NewTicketDialog *ticketDialog() const { return m_ticketDialog; }
    ThreadDialog *threadDialog() const { return m_thread; }
    QLineEdit *searchField() const { return m_search; }
    // The status buttons: "all", "pending", "resolved".
    QPushButton *statusButton(const QString &status) const;
    QPushButton *fileButton() const { return m_file; }
    ErrorBanner *errorBanner() const { return m_error; }
    OfflineNotice *offlineNotice() const { return m_offline; }
    WriteNotice *writeNotice() const { return m_written; }
    QString badgeText() const;

    void openThread(const QJsonObject &ticket);

private:
    QWidget *makeFilterBar();
    void showTickets();
    void applyFilters();
    // Asks first; a resolution cannot be taken back.
    void onResolveClicked();
    void reportRefusal(const QString &text);
    // The ticket in the list replaced (same id) by the one given.
    void replaceTicket(const QJsonObject &ticket);

    QCoro::Task<> fileTicket();
    QCoro::Task<> resolve(QJsonObject ticket);
    QCoro::Task<> postReply();

    ApiClient &m_api;
    MutationQueue &m_queue;
    QString m_staffType;
    QString m_status = QStringLiteral("all");
    ListLoad m_load;
    int m_loadsRunning = 0;

    PageHeader *m_header;
    QPushButton *m_refresh;
    ButtonSpinner *m_refreshSpinner;
    QPushButton *m_file;
    QLineEdit *m_search;
    QList<QPushButton *> m_statusButtons;
    ErrorBanner *m_error;
    OfflineNotice *m_offline;
    WriteNotice *m_written;
    WaitingStrip *m_waiting;
    RecordTable *m_table;
    NewTicketDialog *m_ticketDialog;
    ThreadDialog *m_thread;
};
