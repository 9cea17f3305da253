/*
 * Shows academic sessions, terms and sections as three panes of one screen, with a single create
 * button that serves the pane in view. The chooser and the workspace's active tab both lead to
 * setPane. Each list has its own load coroutine and its own stored result, and showLoads works out
 * the shared banner, notice, counts and button from all three results. Saving a form reads that
 * form's list again. Activating a session or term also updates the school store, whose signal
 * refreshes the badge in the header.
 */
#include "academic/period/academicperiodpage.h"

#include "academic/period/createsectiondialog.h"
#include "academic/period/createsessiondialog.h"
#include "academic/period/createtermdialog.h"
#include "academic/period/periodcells.h"
#include "core/schoolstore.h"
#include "kit/cardgrid.h"
#include "kit/errorbanner.h"
#include "kit/listrefresh.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"
#include "workspace/workspacestore.h"

#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using AcademicPeriodRules::Pane;

namespace {

// Gives an empty string when the resource cannot be opened, and the page then appears without its
// own style rules.
QString screenStyle()
{
    QFile file(u":/academic/academicperiod.qss"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The tab that opened the screen picks the first pane. A tab id that names no pane falls back to
// Sessions.
AcademicPeriodPage::AcademicPeriodPage(ApiClient &api, MutationQueue &queue, SchoolStore &school,
                                       WorkspaceStore &workspace, const QString &tabId, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"▦"_s, u"Academic Sessions, Terms & Sections"_s,
                   u"Configure academic cycles, terms duration, and institutional divisions "
                   u"(Nursery, Primary, JSS, SSS)"_s },
                 parent)
    , m_school(school)
    , m_workspace(workspace)
    , m_pane(AcademicPeriodRules::paneForTab(tabId).value_or(Pane::Sessions))
{
    setObjectName(u"academicPeriodPage"_s);
    setStyleSheet(screenStyle());
    QPushButton *refresh = addRefreshAction(u"refreshAcademicData"_s, {}, u"Refresh academic data"_s);
    // Its text follows the pane shown.
    m_create = addCreateAction(u"createRecord"_s, {});

    shell()->addWidget(makeChooser());
    addErrorBanner();
    addOfflineNotice();
    addWriteNotice();

    m_panes = new QStackedWidget(this);
    m_sessionsPane = new RecordTable(
        { u"Loading academic sessions…"_s, u"No academic sessions yet"_s,
          u"Create your first session to begin."_s },
        PeriodCells::sessionColumns([this](const QJsonObject &session) { activateSession(session); }),
        m_panes);
    m_termsPane = new RecordTable(
        { u"Loading academic terms…"_s, u"No academic terms yet"_s,
          u"Create a term under an existing session."_s },
        PeriodCells::termColumns([this](const QJsonObject &term) { activateTerm(term); }), m_panes);
    m_sectionsPane = new CardGrid({ u"Loading school sections…"_s, u"No sections configured"_s,
                                    u"Add a section (e.g. Primary, JSS, SSS) to organize classes."_s },
                                  PeriodCells::sectionCard, 4, m_panes);
    // The page sizes are multiples of the 4 given to the grid above, so a full page ends on a
    // whole row: 8 cards fill two rows.
    m_sectionsPane->setPageSize(8, { 4, 8, 16 });
    m_sessionsWaiting = new WaitingStrip(queue, AcademicPeriodRules::sessionsListName, this);
    m_termsWaiting = new WaitingStrip(queue, AcademicPeriodRules::termsListName, this);
    m_sectionsWaiting = new WaitingStrip(queue, AcademicPeriodRules::sectionsListName, this);
    // The pages must be added in the numeric order of Pane, because setPane uses int(pane) as the
    // stack index.
    m_panes->addWidget(withStrip(m_sessionsWaiting, m_sessionsPane));
    m_panes->addWidget(withStrip(m_termsWaiting, m_termsPane));
    m_panes->addWidget(withStrip(m_sectionsWaiting, m_sectionsPane));
    shell()->addWidget(m_panes);
    shell()->contentLayout()->addStretch();

    m_sessionDialog = new CreateSessionDialog(this);
    m_termDialog = new CreateTermDialog(this);
    m_sectionDialog = new CreateSectionDialog(this);

    connect(refresh, &QPushButton::clicked, this, [this] { reloadAll(true); });
    connect(m_create, &QPushButton::clicked, this, &AcademicPeriodPage::onCreateClicked);
    connect(&m_school, &SchoolStore::academicPeriodChanged, this, &AcademicPeriodPage::showBadge);
    connect(&m_workspace, &WorkspaceStore::activeTabChanged, this, &AcademicPeriodPage::onActiveTabChanged);
    connect(m_sessionDialog, &FormDialog::submitted, this, [this] { saveSession(); });
    connect(m_termDialog, &FormDialog::submitted, this, [this] { saveTerm(); });
    connect(m_sectionDialog, &FormDialog::submitted, this, [this] { saveSection(); });
    // A reload wanted for one of these paths reads all three lists again, without the loading
    // texts, so the rows on screen stay until the new ones arrive.
    auto *refreshing
        = new ListRefresh(queue, m_school,
                          { AcademicPeriodRules::sessionsList().path, AcademicPeriodRules::termsList().path,
                            AcademicPeriodRules::sectionsList().path },
                          this);
    connect(refreshing, &ListRefresh::reloadWanted, this, [this] { reloadAll(false); });
    // The strips were connected first, so their rows are current here.
    connect(&queue, &MutationQueue::mutationsChanged, this, &AcademicPeriodPage::offerSessions);

    // The store signals changes only, so the period it already holds has to be shown once by hand.
    showBadge();
    // Gives the chooser and the create button their texts before any read has ended, with counts
    // of 0. It needs the stack, the chooser and the sessions strip, so it cannot come earlier.
    setPane(m_pane);
    reloadAll(true);
}

// Puts the waiting writes above their list as one page of the stack. The strip was made as a child
// of the screen, and the layout moves it under this page, so it hides and shows with its list.
QWidget *AcademicPeriodPage::withStrip(WaitingStrip *strip, QWidget *list)
{
    auto *page = new QWidget(m_panes);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(strip);
    layout->addWidget(list);
    return page;
}

// Runs after sessions are loaded and whenever the queue changes, because the term form offers both
// loaded sessions and those still waiting. The create button depends on the same two sources, so
// it is refreshed here too.
void AcademicPeriodPage::offerSessions()
{
    m_termDialog->setSessions(AcademicPeriodRules::sessionNames(m_sessionsLoad.records),
                              AcademicPeriodRules::preferredSession(m_sessionsLoad.records),
                              m_sessionsWaiting->rows());
    showChooserAndCreate();
}

QWidget *AcademicPeriodPage::makeChooser()
{
    auto *chooser = new QWidget(this);
    chooser->setObjectName(u"paneChooser"_s);
    auto *layout = new QHBoxLayout(chooser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *group = new QButtonGroup(chooser);
    // Buttons are appended in this order, and showChooserAndCreate treats a button's position as
    // int(pane). A new pane needs the same place here, in the stack and in the labels.
    for (const Pane pane : { Pane::Sessions, Pane::Terms, Pane::Sections }) {
        auto *button = new QPushButton(chooser);
        button->setObjectName(u"paneButton"_s);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        layout->addWidget(button);
        // Uses clicked, which setChecked does not emit. Otherwise checking a button in
        // showChooserAndCreate would lead back into setPane.
        connect(button, &QPushButton::clicked, this, [this, pane] { setPane(pane); });
        m_chooser.append(button);
    }
    layout->addStretch();
    return chooser;
}

void AcademicPeriodPage::setPane(Pane pane)
{
    m_pane = pane;
    m_panes->setCurrentIndex(int(pane));
    showChooserAndCreate();
}

void AcademicPeriodPage::onActiveTabChanged(const QString &tabId)
{
    // The signal also comes for tabs that belong to other screens. They give no pane, and the one
    // shown here stays.
    if (const std::optional<Pane> pane = AcademicPeriodRules::paneForTab(tabId))
        setPane(*pane);
}

// Reads the period from the school store, not from the loaded lists, so the badge does not depend
// on their reads.
void AcademicPeriodPage::showBadge()
{
    header()->setBadge(AcademicPeriodRules::activeBadge(m_school.currentSession(), m_school.currentTerm()));
}

void AcademicPeriodPage::showChooserAndCreate()
{
    // Counts loaded records; rows in the waiting strips are not added. One label per pane, in the
    // order of the buttons.
    const QStringList labels {
        u"Academic Sessions (%1)"_s.arg(m_sessionsLoad.records.size()),
        u"Academic Terms (%1)"_s.arg(m_termsLoad.records.size()),
        u"School Sections (%1)"_s.arg(m_sectionsLoad.records.size()),
    };
    for (qsizetype index = 0; index < m_chooser.size(); ++index) {
        m_chooser.at(index)->setText(labels.at(index));
        // The button group is exclusive and ignores unchecking its checked button. Going from
        // Sessions to Terms, the first call changes nothing, then checking Terms makes the group
        // uncheck Sessions.
        m_chooser.at(index)->setChecked(index == int(m_pane));
    }
    switch (m_pane) {
    case Pane::Sessions:
        m_create->setText(u"Create Session"_s);
        m_create->setEnabled(true);
        break;
    case Pane::Terms:
        m_create->setText(u"Create Term"_s);
        // A session still waiting to sync can take its terms already.
        m_create->setEnabled(!m_sessionsLoad.records.isEmpty()
                             || std::any_of(m_sessionsWaiting->rows().cbegin(),
                                            m_sessionsWaiting->rows().cend(), [](const WaitingRow &row) {
                                                // With no session loaded, one waiting Create row is
                                                // enough to enable the button. If that row has
                                                // failed, or the rows are other actions, it stays
                                                // disabled, as there would be no session to put a
                                                // term under.
                                                return row.action == WaitingAction::Create
                                                    && row.status != MutationStatus::Failed;
                                            }));
        break;
    case Pane::Sections:
        m_create->setText(u"Create Section"_s);
        m_create->setEnabled(true);
        break;
    }
}

void AcademicPeriodPage::showOfflineNotice()
{
    // One notice stands for three lists, so it shows the time of a single cached load. The pointer
    // is null when no list came from the cache, and the notice then gets no time.
    const ListLoad *cached = firstFromOfflineCache({ &m_sessionsLoad, &m_termsLoad, &m_sectionsLoad });
    offlineNotice()->showFor(cached != nullptr, cached ? cached->cachedAt : std::nullopt);
}

void AcademicPeriodPage::showLoads()
{
    showErrors();
    showOfflineNotice();
    showChooserAndCreate();
}

// The banner is worked out from all three loads each time, so a list that loads well does not wipe
// out the error of another.
void AcademicPeriodPage::showErrors()
{
    errorBanner()->setMessage(firstError({ &m_sessionsLoad, &m_termsLoad, &m_sectionsLoad }));
}

// Clears the error of this list alone and keeps its records, so the count in the chooser does not
// drop to 0 during a reload. An error of another list stays in the banner.
void AcademicPeriodPage::startReload(ListLoad &load)
{
    load.error.clear();
    showErrors();
}

void AcademicPeriodPage::onCreateClicked()
{
    switch (m_pane) {
    case Pane::Sessions:
        m_sessionDialog->open();
        break;
    case Pane::Terms:
        m_termDialog->open();
        break;
    case Pane::Sections:
        m_sectionDialog->open();
        break;
    }
}

QCoro::Task<> AcademicPeriodPage::reloadAll(bool showLoading)
{
    // Guards the last step: the screen may be closed while the lists are read, and showRefreshing
    // must not run on a destroyed page.
    QPointer<AcademicPeriodPage> self(this);
    showRefreshing(true);
    // QCoro tasks start when called, so the three reads overlap, and the waits below just collect
    // them.
    auto sessions = loadSessions(showLoading);
    auto terms = loadTerms(showLoading);
    auto sections = loadSections(showLoading);
    co_await sessions;
    co_await terms;
    co_await sections;
    if (!self)
        co_return;
    showRefreshing(false);
}

QCoro::Task<> AcademicPeriodPage::loadSessions(bool showLoading)
{
    const LoadRunning running(this);
    startReload(m_sessionsLoad);
    if (showLoading)
        m_sessionsPane->showLoading();
    auto reading = loadList(api(), AcademicPeriodRules::sessionsList());
    ListLoad load = co_await reading;
    // Checked straight after the wait, before the result is stored, since the members no longer
    // exist once the screen is gone.
    if (running.screenGone())
        co_return;
    m_sessionsLoad = std::move(load);
    m_sessionsPane->setRecords(m_sessionsLoad.records);
    // Must follow the assignment above, because it takes the session names and the preferred
    // session from m_sessionsLoad. On its own the new list would reach the table but not the term
    // form.
    offerSessions();
    showLoads();
}

// Follows the same steps as loadSessions, but no form takes its choices from the terms, so there
// is nothing to hand on.
QCoro::Task<> AcademicPeriodPage::loadTerms(bool showLoading)
{
    const LoadRunning running(this);
    startReload(m_termsLoad);
    if (showLoading)
        m_termsPane->showLoading();
    auto reading = loadList(api(), AcademicPeriodRules::termsList());
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    m_termsLoad = std::move(load);
    m_termsPane->setRecords(m_termsLoad.records);
    showLoads();
}

QCoro::Task<> AcademicPeriodPage::loadSections(bool showLoading)
{
    const LoadRunning running(this);
    startReload(m_sectionsLoad);
    if (showLoading)
        m_sectionsPane->showLoading();
    auto reading = loadList(api(), AcademicPeriodRules::sectionsList());
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    m_sectionsLoad = std::move(load);
    m_sectionsPane->setRecords(m_sectionsLoad.records);
    // Refreshes the shared parts from all three loads, including lists whose reads are still
    // running.
    showLoads();
}

QCoro::Task<> AcademicPeriodPage::saveSession()
{
    // The dialog's values are read into the write here, before the first wait, so later changes to
    // the form do not alter what is sent.
    auto sending
        = sendFormWrite(m_sessionDialog,
                        AcademicPeriodRules::createSessionWrite(
                            m_sessionDialog->title(), m_sessionDialog->start(), m_sessionDialog->end()),
                        u"Could not create session."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    // Without an outcome the list is left as it is and no member is used.
    if (outcome)
        co_await loadSessions(false);
}

QCoro::Task<> AcademicPeriodPage::saveTerm()
{
    auto sending
        = sendFormWrite(m_termDialog,
                        AcademicPeriodRules::createTermWrite(m_termDialog->term(), m_termDialog->session(),
                                                             m_termDialog->start(), m_termDialog->end()),
                        u"Could not create term."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await loadTerms(false);
}

QCoro::Task<> AcademicPeriodPage::saveSection()
{
    auto sending
        = sendFormWrite(m_sectionDialog, AcademicPeriodRules::createSectionWrite(m_sectionDialog->name()),
                        u"Could not create section."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await loadSections(false);
}

// Takes the record by value because it is used again after the wait, when the row it came from may
// have been replaced by a reload.
QCoro::Task<> AcademicPeriodPage::activateSession(QJsonObject session)
{
    auto sending = runRowWrite(AcademicPeriodRules::activateSessionWrite(session.value("_id"_L1).toString(),
                                                                         session.value("name"_L1).toString()),
                               u"Could not activate this session."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // Worked out after the write, so it uses the term the store holds at that moment, not the one
    // from when the button was pressed.
    const AcademicPeriodRules::Period period
        = AcademicPeriodRules::periodAfterSession(session, m_school.currentTerm());
    // Set before the list is read again, so the badge, which follows the store's signal, need not
    // wait for that read.
    m_school.setAcademicPeriod(period.session, period.term);
    co_await loadSessions(false);
}

QCoro::Task<> AcademicPeriodPage::activateTerm(QJsonObject term)
{
    // The second argument names the term together with its session, since a term name alone can
    // occur in several sessions. A display name "First Term" and a session name "2030/2031" give
    // "First Term, 2030/2031".
    auto sending
        = runRowWrite(AcademicPeriodRules::activateTermWrite(
                          term.value("_id"_L1).toString(),
                          AcademicPeriodRules::termDisplayName(term.value("term"_L1).toString()) + u", "_s
                              + AcademicPeriodRules::termSessionName(term.value("session"_L1))),
                      u"Could not activate this term."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // The mirror of activateSession: the term is the new part, and the store's present session is
    // passed in to complete the period.
    const AcademicPeriodRules::Period period
        = AcademicPeriodRules::periodAfterTerm(term, m_school.currentSession());
    m_school.setAcademicPeriod(period.session, period.term);
    co_await loadTerms(false);
}
