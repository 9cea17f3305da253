/*
 * Shows the complaints desk and runs its three writes: filing a ticket, replying to one and
 * resolving one. Tickets load into m_load, and showTickets spreads that to the table, the badge,
 * the error banner and the offline notice. The search text and m_status only choose which loaded
 * rows are seen. The writes and loads are coroutines, so each checks through a QPointer that the
 * page still exists before it touches a member again. Filing and resolving end in a reload, while
 * a reply updates its one ticket in place.
 */
#include "admin/complaints/complaintspage.h"

#include "admin/adminstyle.h"
#include "admin/complaints/complaintcells.h"
#include "admin/complaints/newticketdialog.h"
#include "admin/complaints/threaddialog.h"
#include "assets/assets.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/colors.h"
#include "kit/errorbanner.h"
#include "kit/formwrite.h"
#include "kit/icontint.h"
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
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString Title = u"Complaints & Inquiries Desk"_s;
// "all" is not a ticket status but the word ComplaintsRules::matches reads as no status filter.
const QStringList Statuses { u"all"_s, u"pending"_s, u"resolved"_s };

} // namespace

ComplaintsPage::ComplaintsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school,
                               const QString &staffType, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
    , m_staffType(staffType.toLower())
{
    setObjectName(u"complaintsPage"_s);
    setStyleSheet(AdminStyle::sheet(u"complaints"_s));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    m_header = new PageHeader(
        u"✉"_s, Title, u"Resolution tracking for staff pastoral issues and administrative requests"_s, this);
    m_refresh = Buttons::secondary({}, m_header);
    m_refresh->setObjectName(u"refreshTickets"_s);
    m_refresh->setIcon(IconTint::icon(Assets::icon(u"refresh"_s), Colors::indigo));
    m_refresh->setToolTip(u"Refresh tickets"_s);
    m_refresh->setAccessibleName(u"Refresh tickets"_s);
    m_refreshSpinner = new ButtonSpinner(m_refresh);
    m_file = Buttons::primary(u"File Support Ticket"_s, m_header);
    m_file->setObjectName(u"fileTicket"_s);
    m_file->setIcon(IconTint::icon(Assets::icon(u"plus"_s), Colors::surface));
    m_header->addAction(m_refresh);
    m_header->addAction(m_file);
    shell->addWidget(m_header);

    shell->addWidget(makeFilterBar());
    m_error = new ErrorBanner(this);
    shell->addWidget(m_error);
    m_offline = new OfflineNotice(this);
    shell->addWidget(m_offline);
    m_written = new WriteNotice(this);
    shell->addWidget(m_written);
    m_waiting = new WaitingStrip(m_queue, ComplaintsRules::listName, this);
    shell->addWidget(m_waiting);
    // The action column calls back into this page, which owns the table as its child.
    m_table = new RecordTable(
        { u"Loading complaints…"_s, u"No complaints found"_s, {} },
        ComplaintCells::columns([this](const QJsonObject &ticket) { openThread(ticket); }), this);
    m_table->setPageSize(10, { 10, 25, 50, 100 });
    shell->addWidget(m_table);
    shell->contentLayout()->addStretch();

    // The offered directions are settled once, since the staff type does not change during the
    // page's life.
    m_ticketDialog = new NewTicketDialog(this, ComplaintsRules::directionsFor(m_staffType));
    m_thread = new ThreadDialog(this);

    // A reload asked for by the button or by ListRefresh passes false, so the rows on screen are
    // not replaced by the loading state.
    connect(m_refresh, &QPushButton::clicked, this, [this] { reload(false); });
    connect(m_file, &QPushButton::clicked, m_ticketDialog, &FormDialog::open);
    connect(m_ticketDialog, &FormDialog::submitted, this, [this] { fileTicket(); });
    connect(m_thread, &FormDialog::submitted, this, [this] { postReply(); });
    connect(m_thread, &ThreadDialog::resolveClicked, this, &ComplaintsPage::onResolveClicked);
    auto *refresh = new ListRefresh(m_queue, school, { u"/complain"_s }, this);
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { reload(false); });
    // This has to wait until the table exists, because applyFilters uses it; makeFilterBar ran
    // earlier and therefore only connects the filters.
    applyFilters();
    // The first load does show the loading state. QCoro tasks start at once and keep running when
    // the returned task is dropped, so the constructor need not wait.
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
    auto *group = new QButtonGroup(bar);
    for (const QString &status : Statuses) {
        // Capitalises the first letter for display, "pending" to "Pending"; the raw word is kept
        // in the property below for statusButton to find.
        auto *button = new QPushButton(status.left(1).toUpper() + status.mid(1), bar);
        button->setObjectName(u"statusButton"_s);
        button->setProperty("status", status);
        button->setCheckable(true);
        button->setChecked(status == m_status);
        button->setCursor(Qt::PointingHandCursor);
        // A button group is exclusive by default, so choosing one status releases the one before.
        group->addButton(button);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, status] {
            m_status = status;
            applyFilters();
        });
        m_statusButtons.append(button);
    }
    connect(m_search, &QLineEdit::textChanged, this, &ComplaintsPage::applyFilters);
    return bar;
}

QPushButton *ComplaintsPage::statusButton(const QString &status) const
{
    // Compares the stored property, not the label, and returns null for a status that has no
    // button.
    const auto found
        = std::find_if(m_statusButtons.cbegin(), m_statusButtons.cend(),
                       [&status](const QPushButton *button) { return button->property("status") == status; });
    return found == m_statusButtons.cend() ? nullptr : *found;
}

QString ComplaintsPage::badgeText() const
{
    // Counts over every loaded ticket, so searching or filtering the table does not change the
    // badge.
    return ComplaintsRules::openTicketsText(ComplaintsRules::pendingCount(m_load.records));
}

void ComplaintsPage::applyFilters()
{
    // The matcher holds copies of the search text and status, not a live view of them, so this has
    // to run again after each change to either.
    m_table->setMatcher([search = m_search->text(), status = m_status](const QJsonObject &ticket) {
        return ComplaintsRules::matches(ticket, search, status);
    });
}

void ComplaintsPage::showTickets()
{
    // Everything here is read from m_load, which the caller must have updated first.
    m_table->setRecords(m_load.records);
    m_header->setBadge(badgeText());
    m_error->setMessage(m_load.error);
    m_offline->showFor(m_load.fromOfflineCache, m_load.cachedAt);
}

QCoro::Task<> ComplaintsPage::reload(bool showLoading)
{
    // The page can be closed while the answer is awaited. The QPointer turns null then, and the
    // coroutine ends without touching its members.
    QPointer<ComplaintsPage> self(this);
    // Raised before the first wait and lowered only after the tickets are shown, so zero means no
    // load is under way. Two overlapping reloads bring it to 2, and the one that finishes last
    // supplies the list.
    ++m_loadsRunning;
    m_error->setMessage({});
    m_refreshSpinner->start({});
    if (showLoading)
        m_table->showLoading();
    auto reading = loadList(m_api, ComplaintsRules::ticketsList());
    ListLoad load = co_await reading;
    if (!self)
        co_return;
    m_load = std::move(load);
    showTickets();
    m_refreshSpinner->stop();
    --m_loadsRunning;
}

void ComplaintsPage::openThread(const QJsonObject &ticket)
{
    // The right to resolve is worked out afresh for each opening, from the ticket's current status
    // and the staff member's role.
    m_thread->showTicket(ticket, ComplaintsRules::mayResolve(ticket, m_staffType));
    m_thread->open();
}

void ComplaintsPage::replaceTicket(const QJsonObject &ticket)
{
    // toObject returns a copy, so the change has to be written back by index. A ticket whose id is
    // not in the list leaves both list and table as they were.
    for (qsizetype index = 0; index < m_load.records.size(); ++index) {
        if (m_load.records.at(index).toObject().value("_id"_L1) == ticket.value("_id"_L1)) {
            m_load.records.replace(index, ticket);
            m_table->setRecords(m_load.records);
            return;
        }
    }
}

void ComplaintsPage::reportRefusal(const QString &text)
{
    // Not exec(): the screen may be closed while the box is up.
    QMessageBox *box = MessageBox::make(QMessageBox::Warning, Title, text, QMessageBox::Ok, this);
    box->setObjectName(u"complaintRefused"_s);
    // Nothing keeps a pointer to the box, so it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ComplaintsPage::onResolveClicked()
{
    // The ticket is copied before asking, so the answer applies to the one named in the question
    // even if the thread shows another by then.
    const QJsonObject ticket = m_thread->ticket();
    QMessageBox *box = MessageBox::make(QMessageBox::Question, u"Mark Resolved"_s,
                                        u"Mark \"%1\" as resolved? The ticket cannot be reopened."_s.arg(
                                            ticket.value("subject"_L1).toString()),
                                        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(u"confirmResolve"_s);
    // By default a message box guesses the format, and a subject such as "<b>Leak</b>" would lose
    // its tags and appear in bold.
    box->setTextFormat(Qt::PlainText);
    // Pressing Enter keeps the ticket open, as resolving it cannot be undone.
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, ticket](int answer) {
        if (answer == QMessageBox::Yes)
            resolve(ticket);
    });
    box->open();
}

QCoro::Task<> ComplaintsPage::fileTicket()
{
    QPointer<ComplaintsPage> self(this);
    // Removes the notice of an earlier write, so whatever shows afterwards belongs to this one.
    m_written->clear();
    auto sending
        = sendForm(m_ticketDialog, m_queue, m_api,
                   ComplaintsRules::fileTicketWrite(m_ticketDialog->direction(), m_ticketDialog->subject(),
                                                    m_ticketDialog->message()),
                   u"Could not submit ticket."_s);
    // An empty outcome ends the work here, with neither a notice nor a reload.
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self || !outcome)
        co_return;
    if (outcome->pending)
        m_written->showQueued();
    co_await reload(false);
}

// The ticket is taken by value because the coroutine outlives the call that started it, and
// because its status is changed below.
QCoro::Task<> ComplaintsPage::resolve(QJsonObject ticket)
{
    QPointer<ComplaintsPage> self(this);
    m_written->clear();
    auto sending = m_queue.run(m_api,
                               ComplaintsRules::resolveWrite(ticket.value("_id"_L1).toString(),
                                                             ticket.value("subject"_L1).toString()));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    // This write has no form of its own to show an error in, so a refusal goes to a message box
    // and the list is not reloaded.
    if (!result) {
        reportRefusal(errorText(result.error(), u"Could not resolve complaint."_s));
        co_return;
    }
    // During the wait the user may have closed the thread or opened another, so only a thread
    // still showing this ticket is updated. It gets the resolved status at once, with resolving
    // switched off, ahead of the reload.
    if (m_thread->isOpen() && m_thread->ticket().value("_id"_L1) == ticket.value("_id"_L1)) {
        ticket.insert(u"status"_s, u"resolved"_s);
        m_thread->showTicket(ticket, false);
    }
    if (result.value().pending)
        m_written->showQueued();
    co_await reload(false);
}

QCoro::Task<> ComplaintsPage::postReply()
{
    QPointer<ComplaintsPage> self(this);
    m_written->clear();
    // Ticket and reply are read before sending, because the dialog closes once the form is sent.
    const QJsonObject ticket = m_thread->ticket();
    const QString message = m_thread->reply();
    auto sending = sendForm(m_thread, m_queue, m_api,
                            ComplaintsRules::replyWrite(ticket.value("_id"_L1).toString(),
                                                        ticket.value("subject"_L1).toString(), message),
                            u"Could not post reply."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self || !outcome)
        co_return;
    // The form closed as a sent form does; the thread stays in front, with the reply in it.
    std::optional<QJsonObject> shown;
    // A queued reply has no server answer yet, so the thread is built locally with the message
    // added. An answered one uses the ticket in the response. If that holds no usable ticket, the
    // copy from before the reply is shown.
    if (outcome->pending) {
        shown = ComplaintsRules::withReply(ticket, message, QDateTime::currentDateTimeUtc());
        m_written->showQueued();
    } else if (outcome->reply) {
        shown = ComplaintsRules::updatedTicket(outcome->reply->data);
    }
    const QJsonObject current = shown.value_or(ticket);
    // The list is updated before the thread reopens, so closing it and opening the same row again
    // shows the same replies.
    replaceTicket(current);
    openThread(current);
}
