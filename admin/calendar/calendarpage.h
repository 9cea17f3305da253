#pragma once

#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>

class ConfirmDialog;
class EventDialog;
class RecordTable;
class SchoolStore;
class WaitingStrip;

// The school calendar: holidays, exam days, meetings and school events in one table,
// added, edited and deleted by the administration.
class CalendarPage final : public ScreenPage
{
    Q_OBJECT

public:
    CalendarPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);

    RecordTable *table() const { return m_table; }
    EventDialog *eventDialog() const { return m_eventDialog; }
    ConfirmDialog *deleteDialog() const { return m_deleteDialog; }
    QPushButton *addButton() const { return m_add; }
    WaitingStrip *waitingStrip() const { return m_waiting; }

private:
    void askDelete(const QJsonObject &event);
    QCoro::Task<> save();
    QCoro::Task<> remove();

    QPushButton *m_add;
    WaitingStrip *m_waiting;
    RecordTable *m_table;
    EventDialog *m_eventDialog;
    ConfirmDialog *m_deleteDialog;
    ListLoad m_load;
};
