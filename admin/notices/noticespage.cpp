/*
 * Keeps the loaded notices in m_load and refills the table and the counts from it after a load or
 * a change. The constructor wires the buttons, dialogs and stores to the methods below, and the
 * writes run as coroutines that may outlive a closed page, so each checks that the page still
 * exists before it touches a member after a wait. Publishing reads the list again from the server,
 * while an edit, a status change or a deletion patches m_load in place. Which notices were opened
 * is not part of m_load: it lives in the read store, whose changed signal redoes the counts and
 * the filter.
 */
#include "admin/notices/noticespage.h"

#include "admin/notices/editnoticedialog.h"
#include "admin/notices/noticecells.h"
#include "admin/notices/noticedetaildialog.h"
#include "admin/notices/publishnoticedialog.h"
#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/fileupload.h"
#include "core/noticereadstore.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/errorbanner.h"
#include "kit/listrefresh.h"
#include "kit/messagebox.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString idOf(const QJsonObject &notice)
{
    // A missing "_id", or one that is not a string, gives an empty string here.
    return notice.value("_id"_L1).toString();
}

} // namespace

NoticesPage::NoticesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, AuthStore &auth,
                         NoticeReadStore &reads, QWidget *parent)
    : ScreenPage(
        api, queue,
        { u"◉"_s, u"Notification Center"_s, u"Campus broadcasts, circulars, and parent-teacher updates"_s },
        parent)
    , m_school(school)
    , m_auth(auth)
    , m_reads(reads)
{
    setObjectName(u"noticesPage"_s);
    m_bellCount = new QLabel(header());
    m_bellCount->setObjectName(u"bellCount"_s);
    m_bellCount->setAlignment(Qt::AlignCenter);
    m_bellCount->setMinimumSize(28, 22);
    // The label shows a bare number, so a screen reader needs this name to say what is counted.
    m_bellCount->setAccessibleName(u"Unread notices"_s);
    header()->addAction(m_bellCount);
    QPushButton *refresh = addRefreshAction(u"refreshNotices"_s, {}, u"Refresh"_s);
    m_markAll = Buttons::secondary(u"Mark all read"_s, header());
    m_markAll->setObjectName(u"markAllRead"_s);
    header()->addAction(m_markAll);
    m_publish = addCreateAction(u"newAnnouncement"_s, u"New Announcement"_s);

    addErrorBanner();
    addWriteNotice();
    // The filter row is built before m_table exists, so nothing in makeFilters() may call
    // applyFilter() while it runs.
    shell()->addWidget(makeFilters());
    m_waiting = new WaitingStrip(queue, NoticeRules::noticesListName, this);
    shell()->addWidget(m_waiting);

    // The columns get a callback instead of a stored flag, so the read state comes from the store
    // at the moment it is asked for.
    m_table = new RecordTable(
        { u"Loading notifications…"_s, u"No notifications found"_s,
          u"There are no circulars or announcements matching your filter."_s },
        NoticeCells::columns([this](const QJsonObject &notice) { return m_reads.isRead(idOf(notice)); }),
        this);
    m_table->setPageSize(10, { 10, 20, 50 });
    shell()->addWidget(m_table);
    shell()->contentLayout()->addStretch();

    m_detail = new NoticeDetailDialog(this);
    m_edit = new EditNoticeDialog(this);
    m_publishDialog = new PublishNoticeDialog(this, [this] { return m_school.isOfflineMode(); });

    // The row number is that of the view, after filtering and paging, so the record has to come
    // from the table and not from m_load by index.
    const auto open = [this](const QModelIndex &index) { openNotice(m_table->recordShown(index.row())); };
    connect(m_table->view(), &QTableView::clicked, this, open);
    connect(m_table->view(), &QTableView::activated, this, open);
    connect(refresh, &QPushButton::clicked, this, [this] { reload(false); });
    connect(m_markAll, &QPushButton::clicked, this, [this] {
        QStringList ids;
        // Takes the whole loaded list, including notices the current filter hides. as_const keeps
        // the loop from detaching the shared array.
        for (const QJsonValue &notice : std::as_const(m_load.records))
            ids.append(idOf(notice.toObject()));
        // Nothing is redrawn here; the counts and the filter follow from the store's changed
        // signal below.
        m_reads.markRead(ids);
    });
    connect(m_publish, &QPushButton::clicked, this, [this] {
        // Handed over at each opening, so the chooser has the classes the school store holds now
        // and not those from when the page was built.
        m_publishDialog->setClasses(m_school.classes());
        m_publishDialog->open();
    });
    connect(&m_reads, &NoticeReadStore::changed, this, [this] {
        showCounts();
        // Set again because "Unread" depends on the read state: a notice just opened no longer
        // belongs in that view.
        applyFilter();
    });
    connect(&m_auth, &AuthStore::userChanged, this, [this] { m_publishDialog->setAudiences(user()); });
    connect(m_detail, &NoticeDetailDialog::editRequested, this,
            [this] { m_edit->openFor(m_detail->notice()); });
    connect(m_detail, &NoticeDetailDialog::toggleRequested, this, [this] {
        // A copy, because the question box does not block: the answer comes later and must apply
        // to the notice that was asked about, whatever the detail holds by then.
        const QJsonObject notice = m_detail->notice();
        // Only turning a notice off is asked about first; turning it back on hides nothing and
        // runs at once.
        if (!NoticeRules::isActive(notice)) {
            toggle(notice);
            return;
        }
        askThen(u"Turn this notice off? Nobody will see it until it is turned back on."_s,
                [this, notice] { toggle(notice); });
    });
    connect(m_detail, &NoticeDetailDialog::deleteRequested, this, [this] {
        const QJsonObject notice = m_detail->notice();
        askThen(u"Delete \"%1\" permanently?"_s.arg(notice.value("header"_L1).toString()),
                [this, notice] { remove(notice); });
    });
    connect(m_detail, &NoticeDetailDialog::fileRequested, this, &NoticesPage::openFile);
    connect(m_edit, &FormDialog::submitted, this, [this] { saveEdit(); });
    connect(m_publishDialog, &FormDialog::submitted, this, [this] { publish(); });
    auto *refreshing = new ListRefresh(queue, m_school, { NoticeRules::noticesList().path }, this);
    connect(refreshing, &ListRefresh::reloadWanted, this, [this] { reload(false); });

    // userChanged reports only later changes, so the user already signed in is applied here once.
    // showCounts() then sets the labels for a list that is still empty, before the first load
    // fills it.
    m_publishDialog->setAudiences(user());
    showCounts();
    reload(true);
}

QJsonObject NoticesPage::user() const
{
    // With nobody signed in the rules get an empty object instead of a missing one.
    return m_auth.user().value_or(QJsonObject());
}

QWidget *NoticesPage::makeFilters()
{
    auto *row = new QWidget(this);
    row->setObjectName(u"noticeFilters"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // A button group is exclusive by default, so checking "Unread" unchecks "All" and one of the
    // two stays chosen.
    auto *group = new QButtonGroup(row);
    m_all = new QPushButton(row);
    m_all->setObjectName(u"paneButton"_s);
    m_unread = new QPushButton(row);
    m_unread->setObjectName(u"paneButton"_s);
    for (QPushButton *button : { m_all, m_unread }) {
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        layout->addWidget(button);
    }
    m_all->setChecked(true);
    m_search = new QLineEdit(row);
    m_search->setObjectName(u"noticeSearch"_s);
    m_search->setPlaceholderText(u"Search notifications..."_s);
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search, 1);
    layout->addWidget(new QLabel(u"Audience:"_s, row));
    m_audience = new QComboBox(row);
    m_audience->setObjectName(u"audienceFilter"_s);
    for (const NoticeRules::Audience &audience : NoticeRules::filterAudiences())
        m_audience->addItem(audience.label, audience.value);
    layout->addWidget(m_audience);

    // Connected only after the chooser is filled: adding its first item moves the index from -1 to
    // 0, and that signal would reach applyFilter() before the table exists. The filter's own
    // default, "ALL", already stands for that first entry.
    connect(m_all, &QPushButton::clicked, this, [this] {
        m_filter.unreadOnly = false;
        applyFilter();
    });
    connect(m_unread, &QPushButton::clicked, this, [this] {
        m_filter.unreadOnly = true;
        applyFilter();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.search = text;
        applyFilter();
    });
    connect(m_audience, &QComboBox::currentIndexChanged, this, [this] {
        m_filter.audience = m_audience->currentData().toString();
        applyFilter();
    });
    return row;
}

void NoticesPage::applyFilter()
{
    // The matcher holds its own copy of the filter, so a later change to m_filter has no effect
    // until applyFilter() runs again. The read state is not copied; it is looked up for each
    // notice tested.
    m_table->setMatcher([this, filter = m_filter](const QJsonObject &notice) {
        return NoticeRules::matches(notice, filter, m_reads.isRead(idOf(notice)));
    });
}

int NoticesPage::unreadCount() const
{
    return m_reads.unreadAmong(m_load.records);
}

void NoticesPage::showCounts()
{
    // Counts cover the loaded list, not the filtered one. With 12 notices loaded and 3 unread, the
    // bell shows "3", the badge "3 New" and the buttons "All (12)" and "Unread (3)"; with none
    // unread the bell, the badge and "Mark all read" disappear.
    const int unread = unreadCount();
    m_bellCount->setText(unread > 0 ? QString::number(unread) : QString());
    m_bellCount->setVisible(unread > 0);
    header()->setBadge(unread > 0 ? u"%1 New"_s.arg(unread) : QString());
    m_markAll->setVisible(unread > 0);
    m_publish->setVisible(NoticeRules::canPublish(user()));
    m_all->setText(u"All (%1)"_s.arg(m_load.records.size()));
    m_unread->setText(u"Unread (%1)"_s.arg(unread));
}

void NoticesPage::openNotice(const QJsonObject &notice)
{
    // An empty record means there is no notice behind the row, so nothing is marked or opened.
    if (notice.isEmpty())
        return;
    m_reads.markRead({ idOf(notice) });
    m_detail->show(notice, NoticeRules::canManage(user(), notice));
}

void NoticesPage::openFile(const QString &address)
{
    const QUrl url(address);
    // This check must stay ahead of openUrl(), which hands the address to whatever program the
    // system has registered for it.
    if (!NoticeRules::mayOpen(url, api().baseUrl())) {
        reportRefusal(u"This attachment's address cannot be opened safely."_s);
        return;
    }
    if (!QDesktopServices::openUrl(url))
        reportRefusal(u"The attachment could not be opened."_s);
}

void NoticesPage::askThen(const QString &question, std::function<void()> then)
{
    // Emitted before the box is created, so a listener cannot find the box yet while it handles
    // the signal.
    Q_EMIT questionAsked(question);
    QMessageBox *box = MessageBox::make(QMessageBox::Question, u"Notification Center"_s, question,
                                        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(u"noticeQuestion"_s);
    // open() returns at once and the page is the box's parent, so without this each answered box
    // would stay in memory until the page goes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Pressing Enter by habit must not confirm a deletion.
    box->setDefaultButton(QMessageBox::No);
    // The page is the receiver, so the connection ends with it and the action cannot run on a
    // destroyed page. An answer other than Yes, such as closing the box, does nothing.
    connect(box, &QMessageBox::finished, this, [then = std::move(then)](int answer) {
        if (answer == QMessageBox::Yes)
            then();
    });
    box->open();
}

void NoticesPage::replaceNotice(const QJsonObject &notice)
{
    // Replaces in place, so the order of the list stays. A notice that a reload has dropped
    // meanwhile is not added back.
    for (qsizetype index = 0; index < m_load.records.size(); ++index) {
        if (idOf(m_load.records.at(index).toObject()) == idOf(notice))
            m_load.records.replace(index, notice);
    }
    m_table->setRecords(m_load.records);
    m_detail->update(notice);
    showCounts();
}

QCoro::Task<> NoticesPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    errorBanner()->setMessage({});
    if (showLoading)
        m_table->showLoading();
    auto reading = loadList(api(), NoticeRules::noticesList());
    ListLoad load = co_await reading;
    // The page may have been closed during the request, so this comes before the first use of a
    // member.
    if (running.screenGone())
        co_return;
    // Taken over as a whole, so the records and the error shown come from the same answer.
    m_load = std::move(load);
    m_table->setRecords(m_load.records);
    errorBanner()->setMessage(m_load.error);
    showCounts();
}

QCoro::Task<> NoticesPage::publish()
{
    // Counted from the attachment's upload on, which is where publishing starts.
    QPointer<NoticesPage> self(this);
    // Each way out below that still has a page must lower this again, or writesRunning() would
    // never return to 0. When the page is gone, so is the counter.
    ++m_writesRunning;
    writeNotice()->clear();
    QString address;
    if (!m_publishDialog->file().isEmpty()) {
        m_publishDialog->setSaving(true);
        auto uploading
            = FileUpload::send(api(), m_publishDialog->file(), u"Could not publish announcement."_s);
        const Result<QString, QString> uploaded = co_await uploading;
        if (!self)
            co_return;
        m_publishDialog->setSaving(false);
        // A failed upload stops here, before the notice itself is sent, and the error appears in
        // the form.
        if (!uploaded) {
            m_publishDialog->showError(uploaded.error());
            --m_writesRunning;
            co_return;
        }
        address = uploaded.value();
    }
    // The fields are read only now, after any upload, so the form's present contents are sent.
    // Without a file the address is empty.
    auto sending = sendFormWrite(
        m_publishDialog,
        NoticeRules::publishWrite(m_publishDialog->header(), m_publishDialog->message(),
                                  m_publishDialog->audience(), m_publishDialog->classId(), address),
        u"Could not publish announcement."_s,
        u"Announcement saved on this computer. It will be published when you are back online."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self)
        co_return;
    --m_writesRunning;
    // A new notice is not in m_load, so the list is read again instead of patched; the reload is
    // no longer counted as a write.
    if (outcome)
        co_await reload(false);
}

QCoro::Task<std::optional<WriteOutcome>>
NoticesPage::counted(QCoro::Task<std::optional<WriteOutcome>> writing)
{
    QPointer<NoticesPage> self(this);
    ++m_writesRunning;
    std::optional<WriteOutcome> outcome = co_await writing;
    // Callers get the same empty result for a vanished page as for a write without an outcome, so
    // their single check for it also protects their use of members.
    if (!self)
        co_return std::nullopt;
    --m_writesRunning;
    co_return outcome;
}

QCoro::Task<> NoticesPage::saveEdit()
{
    // The edited notice is put together before the wait, so the list later gets the values that
    // were sent even if the form has changed since.
    QJsonObject notice = m_edit->notice();
    notice.insert(u"header"_s, m_edit->header());
    notice.insert(u"message"_s, m_edit->message());
    auto sending = counted(sendFormWrite(
        m_edit, NoticeRules::editWrite(idOf(notice), m_edit->header(), m_edit->message()),
        u"Could not update the notice."_s,
        u"Edit saved on this computer; it will sync when online. Emails already sent are not changed."_s));
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    replaceNotice(notice);
    // The list shows the edit in either case, but a pending write has not reached the server and
    // must not be reported as done.
    if (!outcome->pending)
        writeNotice()->showSent(u"Notice updated. Emails already sent are not changed."_s);
}

// The notice is taken by value because the coroutine runs on after its caller has returned; a
// reference could dangle after the wait.
QCoro::Task<> NoticesPage::toggle(QJsonObject notice)
{
    auto sending = counted(runRowWrite(NoticeRules::statusWrite(notice), u"Could not change the notice."_s,
                                       u"Change saved on this computer; it will sync when online."_s));
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // statusWrite() above also needs the old status, so the copy changes only after the write: an
    // active notice becomes "inactive" here.
    notice.insert(u"status"_s, NoticeRules::toggledStatus(notice));
    replaceNotice(notice);
}

QCoro::Task<> NoticesPage::remove(QJsonObject notice)
{
    auto sending = counted(runRowWrite(NoticeRules::deleteWrite(notice), u"Could not delete the notice."_s,
                                       u"Deletion saved on this computer; it will sync when online."_s));
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // Runs backwards because removeAt() shifts the later entries down: after index 2 is removed,
    // the old entry 3 sits at 2 and has already been checked.
    for (qsizetype index = m_load.records.size() - 1; index >= 0; --index) {
        if (idOf(m_load.records.at(index).toObject()) == idOf(notice))
            m_load.records.removeAt(index);
    }
    m_table->setRecords(m_load.records);
    m_detail->close();
    showCounts();
    if (!outcome->pending)
        writeNotice()->showSent(u"Notice deleted."_s);
}
