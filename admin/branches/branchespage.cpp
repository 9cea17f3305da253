/*
 * Shows the school's campuses one server page at a time and sends the changes made to them. The
 * search, the pagination bar and the refresh signals all lead to reload, which asks with m_page,
 * m_pageSize and m_searchText, keeps the answer in m_load and lets showPage fill the figures, grid
 * and bar from it. Cards call back into the page: editing opens the shared dialog, while deleting
 * and choosing the main campus ask first. A write that yields an outcome ends in another reload,
 * so the cards are redrawn from a new read and not patched in place.
 */
#include "admin/branches/branchespage.h"

#include "admin/adminstyle.h"
#include "admin/branches/branchcards.h"
#include "admin/branches/branchdialog.h"
#include "core/schoolstore.h"
#include "kit/card.h"
#include "kit/cardgrid.h"
#include "kit/errorbanner.h"
#include "kit/formdialog.h"
#include "kit/listrefresh.h"
#include "kit/messagebox.h"
#include "kit/offlinenotice.h"
#include "kit/pageshell.h"
#include "kit/pagination.h"
#include "kit/paginationbar.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The grid shows the page the server sent, whole: paging is the server's.
constexpr int WholePage = 1000;

} // namespace

BranchesPage::BranchesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"⌂"_s, u"Multi-Branch Campuses"_s,
                   u"Direct oversight and campus data isolation for satellite locations."_s },
                 parent)
    , m_school(school)
{
    setObjectName(u"branchesPage"_s);
    setStyleSheet(AdminStyle::sheet(u"branches"_s));
    QPushButton *sync = addRefreshAction(u"syncCampuses"_s, u"Sync Campuses"_s);
    m_add = addCreateAction(u"addBranch"_s, u"Add Campus Branch"_s);
    shell()->addWidget(makeFigures());

    auto *searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(u"branchSearch"_s);
    m_search->setPlaceholderText(u"Search branches by campus name, code, state, or address..."_s);
    m_search->setClearButtonEnabled(true);
    searchLayout->addWidget(m_search, 1);
    m_showing = new QLabel(searchRow);
    m_showing->setObjectName(u"mutedText"_s);
    searchLayout->addWidget(m_showing);
    shell()->addWidget(searchRow);

    addErrorBanner();
    addOfflineNotice();
    addWriteNotice();
    m_waiting = new WaitingStrip(queue, BranchRules::listName, this);
    shell()->addWidget(m_waiting);
    const BranchCards::Actions actions { [this](const QJsonObject &branch) { openEdit(branch); },
                                         [this](const QJsonObject &branch) { askToDelete(branch); },
                                         [this](const QJsonObject &branch) { askToMakeMain(branch); } };
    // The factory holds its own copy of actions, since the local one ends with the constructor
    // while cards are still made after later reads.
    m_grid = new CardGrid(
        { u"Loading campus branches…"_s, BranchRules::emptyTitle(), BranchRules::emptyDescription({}) },
        [actions](const QJsonObject &branch, QWidget *parent) {
            return BranchCards::card(branch, actions, parent);
        },
        3, this);
    m_grid->setPageSize(WholePage);
    // The grid's own bar could only page through records already loaded; m_pagination asks the
    // server for another page.
    m_grid->paginationBar()->hide();
    shell()->addWidget(m_grid);
    m_pagination = new PaginationBar(this);
    m_pagination->setPageSizeOptions(Pagination::defaultPageSizes);
    m_pagination->setState(1, 0, m_pageSize);
    shell()->addWidget(m_pagination);
    shell()->contentLayout()->addStretch();

    m_addDialog = new BranchDialog(this, BranchDialog::Mode::Add);
    m_editDialog = new BranchDialog(this, BranchDialog::Mode::Edit);

    m_searchPause.setSingleShot(true);
    m_searchPause.setInterval(BranchRules::searchPauseMs);
    connect(&m_searchPause, &QTimer::timeout, this, &BranchesPage::onSearchSettled);
    // Starting a running timer begins its wait anew, so a burst of keystrokes leads to one read
    // after the last of them. The empty qOverload picks the start() that keeps the interval set
    // above.
    connect(m_search, &QLineEdit::textChanged, &m_searchPause, qOverload<>(&QTimer::start));
    connect(sync, &QPushButton::clicked, this, [this] { reload(false); });
    connect(m_add, &QPushButton::clicked, m_addDialog, &FormDialog::open);
    connect(m_addDialog, &FormDialog::submitted, this, [this] { addBranch(); });
    connect(m_editDialog, &FormDialog::submitted, this, [this] { editBranch(); });
    connect(m_pagination, &PaginationBar::pageSizeChanged, this, [this](int size) { m_pageSize = size; });
    connect(m_pagination, &PaginationBar::pageChanged, this, [this](int page) {
        m_page = page;
        reload(true);
    });
    auto *refresh = new ListRefresh(queue, m_school, { u"/branches"_s }, this);
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { reload(false); });
    // Comes last, as reload runs at once up to its first suspension and already uses the banner
    // and the grid.
    reload(true);
}

// Returns the label of the number and hands back the label under it through note. The row must
// already have its layout, because the card is added to it, and the cast holds only while Card
// lays out its content in a QVBoxLayout.
QLabel *BranchesPage::addFigure(QWidget *row, const QString &title, QLabel **note)
{
    auto *card = new Card(row);
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    auto *heading = new QLabel(title, card);
    heading->setObjectName(u"mutedText"_s);
    layout->addWidget(heading);
    auto *value = new QLabel(u"0"_s, card);
    value->setObjectName(u"figureValue"_s);
    layout->addWidget(value);
    *note = new QLabel(card);
    (*note)->setObjectName(u"mutedText"_s);
    layout->addWidget(*note);
    row->layout()->addWidget(card);
    return value;
}

QWidget *BranchesPage::makeFigures()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // These two texts are set once, so no member keeps their labels; showPage rewrites
    // m_campusNote after a read.
    QLabel *studentsNote = nullptr;
    QLabel *staffNote = nullptr;
    m_campuses = addFigure(row, u"Operating Campuses"_s, &m_campusNote);
    m_students = addFigure(row, u"Network Enrollment (page)"_s, &studentsNote);
    studentsNote->setText(u"Students across loaded campuses"_s);
    m_staff = addFigure(row, u"Academic Faculty (page)"_s, &staffNote);
    staffNote->setText(u"Teachers and administrative personnel"_s);
    return row;
}

QStringList BranchesPage::figuresShown() const
{
    return { m_campuses->text(), m_campusNote->text(), m_students->text(), m_staff->text(),
             m_showing->text() };
}

// Until the pause ends, m_searchText keeps the earlier text, so a refresh or page change meanwhile
// still asks for the old search. Trimming turns "north " into "north", and the page goes back to 1
// because the new result may be shorter.
void BranchesPage::onSearchSettled()
{
    m_searchText = m_search->text().trimmed();
    m_page = 1;
    reload(true);
}

QCoro::Task<> BranchesPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    const quint64 read = ++m_readsStarted;
    errorBanner()->setMessage({});
    showRefreshing(true);
    if (showLoading)
        m_grid->showLoading();
    auto reading = loadList(api(), BranchRules::pageRequest(m_page, m_pageSize, m_searchText));
    ListLoad load = co_await reading;
    // With reads 2 and 3 both waiting, only 3 equals m_readsStarted, so an answer for an earlier
    // page or search never replaces the newer one. The check for a destroyed page has to come
    // before any member is read.
    if (running.screenGone() || read != m_readsStarted)
        co_return;
    showRefreshing(false);
    m_load = std::move(load);
    showPage();
}

void BranchesPage::showPage()
{
    const BranchRules::Figures figures = BranchRules::figuresOf(m_load);
    const qint64 total = BranchRules::matchingTotal(m_load);
    m_campuses->setText(QString::number(figures.campuses));
    m_campusNote->setText(BranchRules::campusNote(figures));
    // The student and staff sums get only the loaded records, so they change from page to page,
    // while total counts the matches on the server. On the last page of 23 matches at 10 a page,
    // they cover 3 campuses.
    m_students->setText(BranchRules::pageSum(m_load.records, u"studentCount"_s));
    m_staff->setText(BranchRules::pageSum(m_load.records, u"staffCount"_s));
    m_showing->setText(BranchRules::showingText(m_load.records.size(), total));
    errorBanner()->setMessage(m_load.error);
    offlineNotice()->showFor(m_load.fromOfflineCache, m_load.cachedAt);
    m_grid->setRecords(m_load.records);
    m_pagination->setState(m_page, int(total), m_pageSize);
    m_pagination->setVisible(total > 0);
}

// Returns at once; then runs later, from the finished signal, and only for Yes. With this as the
// connection's context, a page destroyed meanwhile is not called back.
void BranchesPage::ask(const QString &title, const QString &question, std::function<void()> then)
{
    QMessageBox *box
        = MessageBox::make(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(u"branchQuestion"_s);
    // The question contains a campus name, which plain text keeps from being rendered as markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [then = std::move(then)](int answer) {
        if (answer == QMessageBox::Yes)
            then();
    });
    box->open();
}

void BranchesPage::askToDelete(const QJsonObject &branch)
{
    if (BranchRules::isMain(branch))
        return;
    const QString name = branch.value("branchName"_L1).toString();
    // The branch is captured by value because the answer comes after this call has returned, when
    // the caller's reference may no longer hold.
    ask(u"Delete Branch"_s, u"Delete \"%1\"? This cannot be undone."_s.arg(name), [this, branch, name] {
        sendRowWrite(BranchRules::deleteWrite(branch.value("_id"_L1).toString(), name),
                     u"Could not delete this branch."_s);
    });
}

void BranchesPage::askToMakeMain(const QJsonObject &branch)
{
    const QString name = branch.value("branchName"_L1).toString();
    ask(u"Make Main Campus"_s,
        u"Make \"%1\" the school's main campus? The present main campus becomes a satellite."_s.arg(name),
        [this, branch, name] {
            sendRowWrite(BranchRules::setMainWrite(branch.value("_id"_L1).toString(), name),
                         u"Could not set main campus."_s);
        });
}

void BranchesPage::openEdit(const QJsonObject &branch)
{
    // The dialog's fields do not carry the id, so it is kept here for editBranch. One dialog
    // serves all cards, so both the id and the fields must be set before it opens.
    m_editedId = branch.value("_id"_L1).toString();
    m_editDialog->fill(BranchRules::fieldsOf(branch));
    m_editDialog->open();
}

QCoro::Task<> BranchesPage::addBranch()
{
    // Without a school id no write is built or sent, and the dialog shows the reason.
    const QString schoolId = BranchRules::schoolIdOf(m_school.school());
    if (schoolId.isEmpty()) {
        m_addDialog->showError(u"No active school context found. Please re-login and try again."_s);
        co_return;
    }
    auto sending = sendFormWrite(m_addDialog, BranchRules::addWrite(m_addDialog->values(), schoolId),
                                 u"Could not create branch."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    // An empty outcome ends the coroutine without touching the page again.
    if (outcome)
        co_await reload(false);
}

QCoro::Task<> BranchesPage::editBranch()
{
    // m_editedId is read before the first suspension, so opening another campus later cannot
    // redirect a write already under way.
    auto sending = sendFormWrite(m_editDialog, BranchRules::editWrite(m_editedId, m_editDialog->values()),
                                 u"Could not update branch."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await reload(false);
}

// Takes its arguments by value: they live in the coroutine's frame, whereas references to the
// callers' temporaries would dangle after the first suspension.
QCoro::Task<> BranchesPage::sendRowWrite(WriteDescriptor write, QString refusalFallback)
{
    auto sending = runRowWrite(std::move(write), std::move(refusalFallback));
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await reload(false);
}
