/*
 * Runs the complaints desk: one table of tickets, narrowed by a search text and a status button,
 * with dialogs for new tickets and for a ticket's thread. The last list read is held in m_load,
 * and rows, badge, error banner and offline notice are filled from it. Filing and resolving read
 * the list again after their write, while a reply changes the one ticket in m_load and shows its
 * thread again. Filtering happens in the table alone and leaves m_load whole.
 */
#include "admin/complaints/complaintspage.h"

#include "admin/adminstyle.h"
#include "admin/complaints/complaintcells.h"
#include "admin/complaints/newticketdialog.h"
#include "admin/complaints/threaddialog.h"
#include "kit/errorbanner.h"
#include "kit/formdialog.h"
#include "kit/listrefresh.h"
#include "kit/messagebox.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each word is both the value passed to the filter and, with a capital first letter, the button's
// text. The initial m_status must be one of them, or no button starts checked.
const QStringList Statuses { u"all"_s, u"pending"_s, u"resolved"_s };

} // namespace

// The staff type is lowercased once here, so "Teacher" and "teacher" get the same directions and
// the same right to resolve.
ComplaintsPage::ComplaintsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school,
                               const QString &staffType, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"✉"_s, u"Complaints & Inquiries Desk"_s,
                   u"Resolution tracking for staff pastoral issues and administrative requests"_s },
                 parent)
    , m_staffType(staffType.toLower())
{
    setObjectName(u"complaintsPage"_s);
    setStyleSheet(AdminStyle::sheet(u"complaints"_s));
    QPushButton *refresh = addRefreshAction(u"refreshTickets"_s, {}, u"Refresh tickets"_s);
    m_file = addCreateAction(u"fileTicket"_s, u"File Support Ticket"_s);

    // The bar's handlers use m_table, which is only set further down. Nothing may change the
    // search text or click a status button before then.
    shell()->addWidget(makeFilterBar());
    addErrorBanner();
    addOfflineNotice();
    addWriteNotice();
    m_waiting = new WaitingStrip(queue, ComplaintsRules::listName, this);
    shell()->addWidget(m_waiting);
    m_table = new RecordTable(
        { u"Loading complaints…"_s, u"No complaints found"_s, {} },
        ComplaintCells::columns([this](const QJsonObject &ticket) { openThread(ticket); }), this);
    m_table->setPageSize(10, { 10, 25, 50, 100 });
    shell()->addWidget(m_table);
    shell()->contentLayout()->addStretch();

    m_ticketDialog = new NewTicketDialog(this, ComplaintsRules::directionsFor(m_staffType));
    m_thread = new ThreadDialog(this);

    connect(refresh, &QPushButton::clicked, this, [this] { reload(false); });
    connect(m_file, &QPushButton::clicked, m_ticketDialog, &FormDialog::open);
    connect(m_ticketDialog, &FormDialog::submitted, this, [this] { fileTicket(); });
    connect(m_thread, &FormDialog::submitted, this, [this] { postReply(); });
    connect(m_thread, &ThreadDialog::resolveClicked, this, &ComplaintsPage::onResolveClicked);
    auto *refreshing = new ListRefresh(queue, school, { u"/complain"_s }, this);
    connect(refreshing, &ListRefresh::reloadWanted, this, [this] { reload(false); });
    // Sets the starting filter, an empty search with "all", before the first read brings any rows.
    applyFilters();
    reload(true);
}

QWidget *ComplaintsPage::makeFilterBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(u"ticketSearch"_s);
    m_search->setPlaceholderText(u"Search subject or complainant..."_s);
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search, 1);
    // A button group is exclusive by default: checking one status unchecks the last, and a click
    // on the checked one cannot leave none chosen.
    auto *group = new QButtonGroup(bar);
    for (const QString &status : Statuses) {
        auto *button = new QPushButton(status.left(1).toUpper() + status.mid(1), bar);
        button->setObjectName(u"statusButton"_s);
        button->setProperty("status", status);
        button->setCheckable(true);
        button->setChecked(status == m_status);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        layout->addWidget(button);
        // Only a click runs this, so the setChecked() above does not filter. m_status has to
        // change first, because applyFilters() reads it.
        connect(button, &QPushButton::clicked, this, [this, status] {
            m_status = status;
            applyFilters();
        });
        m_statusButtons.append(button);
    }
    connect(m_search, &QLineEdit::textChanged, this, &ComplaintsPage::applyFilters);
    return bar;
}

// Finds a button by the raw status stored on it, not by its text: "pending" finds the button
// reading "Pending", and an unknown status gives null.
QPushButton *ComplaintsPage::statusButton(const QString &status) const
{
    const auto found
        = std::find_if(m_statusButtons.cbegin(), m_statusButtons.cend(),
                       [&status](const QPushButton *button) { return button->property("status") == status; });
    return found == m_statusButtons.cend() ? nullptr : *found;
}

QString ComplaintsPage::badgeText() const
{
    // Counts over the loaded tickets, not the filtered rows: with 3 pending, the badge still
    // counts 3 while "resolved" is chosen.
    return ComplaintsRules::openTicketsText(ComplaintsRules::pendingCount(m_load.records));
}

void ComplaintsPage::applyFilters()
{
    // The matcher holds its own copies of the search and status, so it has to be made anew after
    // each change to either.
    m_table->setMatcher([search = m_search->text(), status = m_status](const QJsonObject &ticket) {
        return ComplaintsRules::matches(ticket, search, status);
    });
}

void ComplaintsPage::showTickets()
{
    m_table->setRecords(m_load.records);
    header()->setBadge(badgeText());
    errorBanner()->setMessage(m_load.error);
    offlineNotice()->showFor(m_load.fromOfflineCache, m_load.cachedAt);
}

QCoro::Task<> ComplaintsPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    errorBanner()->setMessage({});
    showRefreshing(true);
    if (showLoading)
        m_table->showLoading();
    auto reading = loadList(api(), ComplaintsRules::ticketsList());
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    // The result replaces m_load whole, failed or not, so everything showTickets() fills describes
    // the same read.
    m_load = std::move(load);
    showTickets();
    showRefreshing(false);
}

void ComplaintsPage::openThread(const QJsonObject &ticket)
{
    m_thread->showTicket(ticket, ComplaintsRules::mayResolve(ticket, m_staffType));
    m_thread->open();
}

// Swaps the first ticket with the same `_id` and gives the table the changed records. When a
// reload has dropped the ticket meanwhile, nothing changes.
void ComplaintsPage::replaceTicket(const QJsonObject &ticket)
{
    for (qsizetype index = 0; index < m_load.records.size(); ++index) {
        if (m_load.records.at(index).toObject().value("_id"_L1) == ticket.value("_id"_L1)) {
            m_load.records.replace(index, ticket);
            m_table->setRecords(m_load.records);
            return;
        }
    }
}

void ComplaintsPage::onResolveClicked()
{
    // The ticket is copied now and captured below, so the answer applies to the one named in the
    // question even if the thread shows another by then.
    const QJsonObject ticket = m_thread->ticket();
    QMessageBox *box = MessageBox::make(QMessageBox::Question, u"Mark Resolved"_s,
                                        u"Mark \"%1\" as resolved? The ticket cannot be reopened."_s.arg(
                                            ticket.value("subject"_L1).toString()),
                                        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(u"confirmResolve"_s);
    // The subject is text somebody typed; as plain text, any markup in it is shown as written.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    // open() returns at once, so no code here is left to delete the box; it deletes itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, ticket](int answer) {
        if (answer == QMessageBox::Yes)
            resolve(ticket);
    });
    box->open();
}

QCoro::Task<> ComplaintsPage::fileTicket()
{
    auto sending = sendFormWrite(m_ticketDialog,
                                 ComplaintsRules::fileTicketWrite(m_ticketDialog->direction(),
                                                                  m_ticketDialog->subject(),
                                                                  m_ticketDialog->message()),
                                 u"Could not submit ticket."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await reload(false);
}

// The ticket is taken by value so that the coroutine owns a copy. The caller's copy lives in a
// handler that goes away with the message box while the write is still running.
QCoro::Task<> ComplaintsPage::resolve(QJsonObject ticket)
{
    auto sending = runRowWrite(ComplaintsRules::resolveWrite(ticket.value("_id"_L1).toString(),
                                                             ticket.value("subject"_L1).toString()),
                               u"Could not resolve complaint."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // The thread may have been closed or moved to another ticket during the write, hence the id
    // check. The status is set by hand because reload() refreshes the table, not an open thread;
    // false withdraws the right to resolve.
    if (m_thread->isOpen() && m_thread->ticket().value("_id"_L1) == ticket.value("_id"_L1)) {
        ticket.insert(u"status"_s, u"resolved"_s);
        m_thread->showTicket(ticket, false);
    }
    co_await reload(false);
}

QCoro::Task<> ComplaintsPage::postReply()
{
    // Ticket and text are read before sending, since the form closes once the write is accepted
    // and both are needed afterwards.
    const QJsonObject ticket = m_thread->ticket();
    const QString message = m_thread->reply();
    auto sending = sendFormWrite(m_thread,
                                 ComplaintsRules::replyWrite(ticket.value("_id"_L1).toString(),
                                                             ticket.value("subject"_L1).toString(), message),
                                 u"Could not post reply."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // The form closed as a sent form does; the thread stays in front, with the reply in it.
    std::optional<QJsonObject> shown;
    // A pending reply has no server answer yet, so it is added here with the current UTC time. For
    // a sent one, the server's ticket is used if the answer holds one; otherwise the ticket from
    // before the reply is shown.
    if (outcome->pending) {
        shown = ComplaintsRules::withReply(ticket, message, QDateTime::currentDateTimeUtc());
    } else if (outcome->reply) {
        shown = ComplaintsRules::updatedTicket(outcome->reply->data);
    }
    const QJsonObject current = shown.value_or(ticket);
    // The list is updated along with the thread, so opening the row later shows the same ticket
    // without another read.
    replaceTicket(current);
    openThread(current);
}
