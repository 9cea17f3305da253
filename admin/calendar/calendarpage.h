#pragma once

#include "kit/listload.h"

#include <QCoroTask>
#include <QWidget>

class ApiClient;
class ConfirmDialog;
class ErrorBanner;
class EventDialog;
class MutationQueue;
class OfflineNotice;
class QPushButton;
class RecordTable;
class SchoolStore;
class WaitingStrip;
class WriteNotice;
struct WriteOutcome;

// The school calendar: holidays, exam days, meetings and school events in one table,
// added, edited and deleted by the administration.
class CalendarPage final : public QWidget
{
    Q_OBJECT

public:
    CalendarPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);
    int loadsRunning() const { return m_loadsRunning; }

    RecordTable *table() const { return m_table; }
    EventDialog *eventDialog() const { return m_eventDialog; }
    ConfirmDialog *deleteDialog() const { return m_deleteDialog; }
    QPushButton *addButton() const { return m_add; }
    ErrorBanner *errorBanner() const { return m_error; }
    OfflineNotice *offlineNotice() const { return m_offline; }
    WriteNotice *writeNotice() const { return m_written; }
    WaitingStrip *waitingStrip() const { return m_waiting; }

private:
    void askDelete(const QJsonObject &event);
    QCoro::Task<> save();
    QCoro::Task<> remove();
    // After a write: what was done, or that it waits on this computer; a sent write reloads.
    QCoro::Task<> showWritten(const WriteOutcome &outcome, QString sentText, QString queuedText);

    ApiClient &m_api;
    MutationQueue &m_queue;

    QPushButton *m_add;
    ErrorBanner *m_error;
    WriteNotice *m_written;
    OfflineNotice *m_offline;
    WaitingStrip *m_waiting;
    RecordTable *m_table;
    EventDialog *m_eventDialog;
    ConfirmDialog *m_deleteDialog;
    ListLoad m_load;
    int m_loadsRunning = 0;
};
