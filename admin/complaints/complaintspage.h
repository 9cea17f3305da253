#pragma once

#include "admin/complaints/complaintsrules.h"
#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>

class NewTicketDialog;
class QLineEdit;
class RecordTable;
class SchoolStore;
class ThreadDialog;
class WaitingStrip;

// The complaints desk: the tickets the server shows this staff member, their threads,
// replies and resolution, and new tickets to the school or to the platform.
class ComplaintsPage final : public ScreenPage
{
    Q_OBJECT

public:
    // staffType: the signed-in staff member's role, which decides the directions offered and
    // whether "Mark Resolved" is.
    ComplaintsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, const QString &staffType,
                   QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);

    RecordTable *table() const { return m_table; }
    NewTicketDialog *ticketDialog() const { return m_ticketDialog; }
    ThreadDialog *threadDialog() const { return m_thread; }
    QLineEdit *searchField() const { return m_search; }
    // The status buttons: "all", "pending", "resolved".
    QPushButton *statusButton(const QString &status) const;
    QPushButton *fileButton() const { return m_file; }
    QString badgeText() const;

    void openThread(const QJsonObject &ticket);

private:
    QWidget *makeFilterBar();
    void showTickets();
    void applyFilters();
    // Asks first; a resolution cannot be taken back.
    void onResolveClicked();
    // The ticket in the list replaced (same id) by the one given.
    void replaceTicket(const QJsonObject &ticket);

    QCoro::Task<> fileTicket();
    QCoro::Task<> resolve(QJsonObject ticket);
    QCoro::Task<> postReply();

    QString m_staffType;
    QString m_status = QStringLiteral("all");
    ListLoad m_load;

    QPushButton *m_file;
    QLineEdit *m_search;
    QList<QPushButton *> m_statusButtons;
    WaitingStrip *m_waiting;
    RecordTable *m_table;
    NewTicketDialog *m_ticketDialog;
    ThreadDialog *m_thread;
};
