/*
 * Shows the school's events in one table and carries out adding, editing and deleting them. Each
 * dialog's submission starts a coroutine that sends the write and, if it went through, reports it
 * and reads the list again; a write that has to wait only changes the notice. ListRefresh can also
 * ask for a reload at other times. The coroutines may outlast the page, so those that use it after
 * waiting first check that it still exists.
 */
#include "admin/calendar/calendarpage.h"

#include "admin/calendar/calendarcells.h"
#include "admin/calendar/calendarrules.h"
#include "admin/calendar/eventdialog.h"
#include "assets/assets.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/confirmdialog.h"
#include "kit/errorbanner.h"
#include "kit/formwrite.h"
#include "kit/icontint.h"
#include "kit/listrefresh.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CalendarPage::CalendarPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
{
    setObjectName(u"calendarPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    auto *header
        = new PageHeader(u"▦"_s, u"School Calendar"_s, u"Holidays, breaks, meetings and exam days."_s, this);
    m_add = Buttons::primary(u" Add event"_s, header);
    m_add->setObjectName(u"addEvent"_s);
    m_add->setIcon(IconTint::icon(Assets::icon(u"plus"_s), Colors::surface));
    header->addAction(m_add);
    shell->addWidget(header);

    m_error = new ErrorBanner(this);
    shell->addWidget(m_error);
    m_written = new WriteNotice(this);
    shell->addWidget(m_written);
    m_offline = new OfflineNotice(this);
    shell->addWidget(m_offline);
    m_waiting = new WaitingStrip(m_queue, CalendarRules::eventsListName, this);
    shell->addWidget(m_waiting);

    // The column handlers use m_eventDialog, which is created only further down. That works
    // because they capture the page and read the member when a button is clicked, not now.
    m_table = new RecordTable(
        { u"Loading calendar…"_s, u"No events yet"_s,
          u"Add holidays, mid-term breaks, PTA meetings and exam days."_s },
        CalendarCells::columns([this](const QJsonObject &event) { m_eventDialog->openFor(event); },
                               [this](const QJsonObject &event) { askDelete(event); }),
        this);
    // The calendar is one table in the server's order; a school year fits on one page.
    m_table->setPageSize(500);
    shell->addWidget(m_table);
    shell->contentLayout()->addStretch();

    m_eventDialog = new EventDialog(this);
    m_deleteDialog = new ConfirmDialog(this, u"Delete event?"_s, u"Delete"_s);

    connect(m_add, &QPushButton::clicked, this, [this] { m_eventDialog->openForNew(); });
    connect(m_eventDialog, &FormDialog::submitted, this, [this] { save(); });
    connect(m_deleteDialog, &FormDialog::submitted, this, [this] { remove(); });
    auto *refresh = new ListRefresh(m_queue, school, { CalendarRules::eventsList().path }, this);
    // Reloads quietly: the rows stay in view instead of giving way to the loading state.
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { reload(false); });

    // Comes last because reload touches the banner and the table straight away, before its first
    // wait, so the widgets must exist by then.
    reload(true);
}

// The event is handed to the dialog along with the question, and remove() gets it back through
// record() once the user agrees.
void CalendarPage::askDelete(const QJsonObject &event)
{
    m_deleteDialog->ask(
        u"“%1” will be removed from the school calendar."_s.arg(event.value("title"_L1).toString()), event);
}

QCoro::Task<> CalendarPage::reload(bool showLoading)
{
    // Becomes null if the page is destroyed while the list is being read; members may be touched
    // after the wait only once this has been checked.
    QPointer<CalendarPage> self(this);
    // Raised here and lowered at the end, so it is above zero while any read is under way. The
    // early return skips the lowering, but by then the page and its counter are gone.
    ++m_loadsRunning;
    m_error->setMessage({});
    if (showLoading)
        m_table->showLoading();
    auto reading = loadList(m_api, CalendarRules::eventsList());
    ListLoad load = co_await reading;
    if (!self)
        co_return;
    // A failed reload keeps the events already shown, under the banner.
    if (load.error.isEmpty() || m_load.records.isEmpty()) {
        // Also reached by a failed read when no events are held yet, as there is nothing to keep.
        // With 12 events held, a failure skips this and the 12 stay.
        m_load = load;
        m_table->setRecords(m_load.records);
    }
    m_error->setMessage(load.error);
    // Shown only for a read that succeeded from the offline cache; after an error the banner alone
    // speaks.
    m_offline->showFor(load.error.isEmpty() && load.fromOfflineCache, load.cachedAt);
    --m_loadsRunning;
}

QCoro::Task<> CalendarPage::save()
{
    QPointer<CalendarPage> self(this);
    m_written->clear();
    // The fields and the id are taken before the wait, so the write is built from the form as it
    // was submitted.
    const CalendarRules::EventFields fields = m_eventDialog->values();
    const QString eventId = m_eventDialog->eventId();
    // An empty id means the dialog was opened for a new event, which chooses between creating and
    // updating.
    auto sending = sendForm(m_eventDialog, m_queue, m_api,
                            eventId.isEmpty() ? CalendarRules::addWrite(fields)
                                              : CalendarRules::editWrite(eventId, fields),
                            u"Could not save the event."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    // Without an outcome there is nothing to announce, so neither the notice nor the list changes.
    if (!self || !outcome)
        co_return;
    co_await showWritten(*outcome, u"Event saved."_s,
                         u"Saved on this computer. It will sync when you are back online."_s);
}

QCoro::Task<> CalendarPage::remove()
{
    QPointer<CalendarPage> self(this);
    m_written->clear();
    // Copied out of the dialog, so the id and the title sent belong to the event the question was
    // asked about.
    const QJsonObject event = m_deleteDialog->record();
    auto sending = sendForm(
        m_deleteDialog, m_queue, m_api,
        CalendarRules::deleteWrite(event.value("_id"_L1).toString(), event.value("title"_L1).toString()),
        u"Could not delete the event."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self || !outcome)
        co_return;
    co_await showWritten(*outcome, u"Event deleted."_s, u"Deletion will sync when you are back online."_s);
}

// The outcome is a reference into the calling coroutine, which stays alive because it awaits this
// one. No page check is needed here, as nothing touches a member after the reload.
QCoro::Task<> CalendarPage::showWritten(const WriteOutcome &outcome, QString sentText, QString queuedText)
{
    // A pending write has not reached the server, so reading the list again would not show the
    // change.
    if (outcome.pending) {
        m_written->showQueued(queuedText);
        co_return;
    }
    m_written->showSent(sentText);
    co_await reload(false);
}
