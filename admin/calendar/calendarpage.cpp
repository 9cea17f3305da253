/*
 * Shows the school's events in one table and turns what the dialogs collect into writes. A
 * submitted signal starts save() or remove(), which wait for their write and then, unless it is
 * still pending, read the list again through reload(). The rows on show are kept in m_load, which
 * only reload() changes.
 */
#include "admin/calendar/calendarpage.h"

#include "admin/calendar/calendarcells.h"
#include "admin/calendar/calendarrules.h"
#include "admin/calendar/eventdialog.h"
#include "kit/confirmdialog.h"
#include "kit/errorbanner.h"
#include "kit/listrefresh.h"
#include "kit/offlinenotice.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CalendarPage::CalendarPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent)
    : ScreenPage(api, queue, { u"▦"_s, u"School Calendar"_s, u"Holidays, breaks, meetings and exam days."_s },
                 parent)
{
    setObjectName(u"calendarPage"_s);
    m_add = addCreateAction(u"addEvent"_s, u" Add event"_s);

    addErrorBanner();
    addWriteNotice();
    addOfflineNotice();
    m_waiting = new WaitingStrip(queue, CalendarRules::eventsListName, this);
    shell()->addWidget(m_waiting);

    // The row actions look up m_eventDialog when they run, not when they are made, so the table
    // can be built before the dialogs below exist.
    m_table = new RecordTable(
        { u"Loading calendar…"_s, u"No events yet"_s,
          u"Add holidays, mid-term breaks, PTA meetings and exam days."_s },
        CalendarCells::columns([this](const QJsonObject &event) { m_eventDialog->openFor(event); },
                               [this](const QJsonObject &event) { askDelete(event); }),
        this);
    // The calendar is one table in the server's order; a school year fits on one page.
    m_table->setPageSize(500);
    shell()->addWidget(m_table);
    shell()->contentLayout()->addStretch();

    m_eventDialog = new EventDialog(this);
    m_deleteDialog = new ConfirmDialog(this, u"Delete event?"_s, u"Delete"_s);

    connect(m_add, &QPushButton::clicked, this, [this] { m_eventDialog->openForNew(); });
    connect(m_eventDialog, &FormDialog::submitted, this, [this] { save(); });
    connect(m_deleteDialog, &FormDialog::submitted, this, [this] { remove(); });
    // The watched path is taken from eventsList(), the same request reload() reads, so the two
    // cannot drift apart.
    auto *refresh = new ListRefresh(queue, school, { CalendarRules::eventsList().path }, this);
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { reload(false); });

    // The task starts running at once and carries on by itself after the constructor returns;
    // nothing waits for it.
    reload(true);
}

void CalendarPage::askDelete(const QJsonObject &event)
{
    // The whole event goes along with the question, because remove() later needs its `_id` as well
    // as the title.
    m_deleteDialog->ask(
        u"“%1” will be removed from the school calendar."_s.arg(event.value("title"_L1).toString()), event);
}

QCoro::Task<> CalendarPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    errorBanner()->setMessage({});
    if (showLoading)
        m_table->showLoading();
    auto reading = loadList(api(), CalendarRules::eventsList());
    ListLoad load = co_await reading;
    // The page may be destroyed while the read is under way, so no member may be touched before
    // this check.
    if (running.screenGone())
        co_return;
    // A failed reload keeps the events already shown, under the banner.
    if (load.error.isEmpty() || m_load.records.isEmpty()) {
        // With 12 events shown, a failed read skips this block. When the first read fails, m_load
        // is still empty, so the failed result goes to the table.
        m_load = load;
        m_table->setRecords(m_load.records);
    }
    errorBanner()->setMessage(load.error);
    offlineNotice()->showFor(load.error.isEmpty() && load.fromOfflineCache, load.cachedAt);
}

QCoro::Task<> CalendarPage::save()
{
    // Fields and id are copied before the wait, so later changes to the dialog cannot alter this
    // write. An empty id means a new event.
    const CalendarRules::EventFields fields = m_eventDialog->values();
    const QString eventId = m_eventDialog->eventId();
    auto sending = sendFormWrite(
        m_eventDialog,
        eventId.isEmpty() ? CalendarRules::addWrite(fields) : CalendarRules::editWrite(eventId, fields),
        u"Could not save the event."_s, u"Saved on this computer. It will sync when you are back online."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    // A write kept on this computer waits in the strip; a sent one is in the list read again.
    if (!outcome || outcome->pending)
        co_return;
    // reload() clears the error banner but not this notice, so the message can be shown before the
    // list is read again.
    writeNotice()->showSent(u"Event saved."_s);
    co_await reload(false);
}

QCoro::Task<> CalendarPage::remove()
{
    const QJsonObject event = m_deleteDialog->record();
    auto sending = sendFormWrite(
        m_deleteDialog,
        CalendarRules::deleteWrite(event.value("_id"_L1).toString(), event.value("title"_L1).toString()),
        u"Could not delete the event."_s, u"Deletion will sync when you are back online."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome || outcome->pending)
        co_return;
    writeNotice()->showSent(u"Event deleted."_s);
    co_await reload(false);
}
