/*
 * Runs the admissions screen as two stacked panes, the cycles and the applicants of one chosen
 * cycle, together with the dialogs that change them. Choosing a cycle sets m_cycle, which opens
 * the way to the second pane and supplies the id that applicant loads ask for. Loads and writes
 * are coroutines: they take what they need from the dialogs first, wait, and only then touch the
 * widgets again. The latest results stay in m_cyclesLoad and m_applicantsLoad, from which the
 * counts, the error banner and the offline notice are worked out. Request paths, bodies and
 * wording come from AdmissionsRules.
 */
#include "people/admissions/admissionspage.h"

#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/errorbanner.h"
#include "kit/listrefresh.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/plainlabel.h"
#include "kit/recordchooser.h"
#include "kit/recordtable.h"
#include "kit/signindetailsdialog.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"
#include "people/admissions/admissionscells.h"
#include "people/admissions/admissionsrules.h"
#include "people/admissions/declinedialog.h"
#include "people/admissions/dossierdialog.h"
#include "people/admissions/letterdialog.h"
#include "people/admissions/newcycledialog.h"
#include "people/students/enrolmentoutcome.h"
#include "people/students/studentformdialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A QButtonGroup is exclusive by default, so checking one button made here unchecks the others of
// its group. Callers therefore pass one group per row of switches.
QPushButton *switchButton(const QString &text, QButtonGroup *group, QWidget *parent)
{
    auto *button = new QPushButton(Buttons::literalText(text), parent);
    button->setObjectName(u"switchButton"_s);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    group->addButton(button);
    return button;
}

// Adding the strip and the list to the holder's layout makes the holder their parent, whatever
// parent they were created with, so they are shown and destroyed with it.
QWidget *withStrip(WaitingStrip *strip, QWidget *list, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(strip);
    layout->addWidget(list);
    return holder;
}

} // namespace

// The order matters. The banner and notices are added before the first load, whose opening steps
// already call showErrors, and the panes and dialogs exist before they are connected or filled.
// The loads started at the end are not awaited: a QCoro task runs to its first wait at once and
// carries on when the returned Task is dropped.
AdmissionsPage::AdmissionsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school,
                               PrintHost &printHost, QJsonObject user, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"✎"_s, u"Applications and Admissions"_s,
                   u"Admission cycles, applicants' dossiers and acceptance letters"_s },
                 parent)
    , m_school(school)
    , m_user(std::move(user))
{
    setObjectName(u"admissionsPage"_s);
    setRefusalTitle(u"Admissions"_s);
    QPushButton *refreshing = addRefreshAction(u"refreshAdmissions"_s, u"Refresh"_s);
    m_newCycle = Buttons::primary(u"New Admission Cycle"_s, header());
    m_newCycle->setObjectName(u"newCycle"_s);
    header()->addAction(m_newCycle);

    addErrorBanner();
    addWriteNotice();
    addOfflineNotice();

    auto *switchRow = new QHBoxLayout;
    auto *panes = new QButtonGroup(this);
    m_cyclesSwitch = switchButton({}, panes, this);
    m_applicantsSwitch = switchButton({}, panes, this);
    switchRow->addWidget(m_cyclesSwitch);
    switchRow->addWidget(m_applicantsSwitch);
    switchRow->addStretch();
    shell()->contentLayout()->addLayout(switchRow);

    m_panes = new QStackedWidget(this);
    // The panes are added in the order of the Pane enum, because pane() and setPane() cast between
    // the enum and the stack's index: Cycles is 0, Applicants is 1.
    m_panes->addWidget(makeCyclesPane());
    m_panes->addWidget(makeApplicantsPane());
    shell()->addWidget(m_panes);
    shell()->contentLayout()->addStretch();

    m_cycleDialog = new NewCycleDialog(this);
    m_declineDialog = new DeclineDialog(this);
    m_dossier = new DossierDialog(this);
    m_letter = new LetterDialog(this, printHost);
    m_enrolment = new StudentFormDialog(this);
    m_signInDetails = new SignInDetailsDialog(this, this);

    connect(m_cyclesSwitch, &QPushButton::clicked, this, [this] { setPane(Pane::Cycles); });
    connect(m_applicantsSwitch, &QPushButton::clicked, this, [this] { setPane(Pane::Applicants); });
    connect(refreshing, &QPushButton::clicked, this, [this] { refresh(); });
    connect(m_newCycle, &QPushButton::clicked, m_cycleDialog, &FormDialog::open);
    connect(m_cycleDialog, &FormDialog::submitted, this, [this] { saveCycle(); });
    connect(m_declineDialog, &FormDialog::submitted, this, [this] { decline(); });
    connect(m_dossier, &DossierDialog::approveRequested, this, [this] { approve(); });
    // The dossier is left open here, so that showDecision can put the outcome into it once the
    // decline has been sent.
    connect(m_dossier, &DossierDialog::declineRequested, this,
            [this] { m_declineDialog->openFor(m_dossier->applicant()); });
    connect(m_dossier, &DossierDialog::letterRequested, this, [this] {
        // Copied before close(), so the next step does not depend on what a closed dossier still
        // holds.
        const QJsonObject applicant = m_dossier->applicant();
        m_dossier->close();
        openLetter(applicant);
    });
    connect(m_dossier, &DossierDialog::enrolRequested, this, [this] {
        const QJsonObject applicant = m_dossier->applicant();
        m_dossier->close();
        openEnrolment(applicant);
    });
    connect(m_enrolment, &FormDialog::submitted, this, [this] { enrol(); });
    // Both list paths are watched because either kind of row may have changed. The reloads pass
    // false to skip the loading state, and applicants are read only when a cycle has been chosen.
    auto *listRefresh
        = new ListRefresh(queue, m_school, { AdmissionsRules::cyclesList().path, u"/admission"_s }, this);
    connect(listRefresh, &ListRefresh::reloadWanted, this, [this] {
        reloadCycles(false);
        if (!m_cycle.isEmpty())
            reloadApplicants(false);
    });

    setPane(Pane::Cycles);
    // The switches were made without text: this gives them their first labels and disables the
    // applicants switch until a cycle is chosen.
    showCounts();
    reloadCycles(true);
    loadSessions();
}

QWidget *AdmissionsPage::makeCyclesPane()
{
    m_cyclesWaiting = new WaitingStrip(queue(), AdmissionsRules::cyclesListName, this);
    m_cyclesTable = new RecordTable(
        { u"Loading admission cycles…"_s, u"No admission cycles yet"_s,
          u"Create one to start accepting online applications."_s },
        AdmissionsCells::cycleColumns({ [this](const QJsonObject &cycle) { viewApplicants(cycle); },
                                        [this](const QJsonObject &cycle) { toggleCycle(cycle); } }),
        this);
    m_cyclesTable->setPageSize(10);
    return withStrip(m_cyclesWaiting, m_cyclesTable, this);
}

QWidget *AdmissionsPage::makeApplicantsPane()
{
    auto *pane = new QWidget(this);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_cycleTitle = PlainLabel::make({}, u"sectionTitle"_s, pane);
    layout->addWidget(m_cycleTitle);
    m_search = new QLineEdit(pane);
    m_search->setObjectName(u"applicantSearch"_s);
    m_search->setPlaceholderText(u"Search candidate name, tracking no, or parent..."_s);
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    auto *statuses = new QHBoxLayout;
    auto *group = new QButtonGroup(pane);
    for (const QString &status : AdmissionsRules::statusFilters()) {
        QPushButton *button
            = switchButton(status == u"all"_s ? u"All"_s : AdmissionsRules::statusText(status), group, pane);
        button->setProperty("status", status);
        // m_status already holds "all" from its initializer in the class, so that filter starts
        // out checked.
        button->setChecked(status == m_status);
        // clicked comes once per press, whereas toggled would also fire for the button the group
        // unchecks. status is captured by value because the loop's reference is gone by the time
        // of the press.
        connect(button, &QPushButton::clicked, this, [this, status] {
            m_status = status;
            filterApplicants();
        });
        statuses->addWidget(button);
        m_statusButtons.append(button);
    }
    statuses->addStretch();
    layout->addLayout(statuses);
    m_applicantsWaiting = new WaitingStrip(queue(), AdmissionsRules::applicantsListName, pane);
    layout->addWidget(m_applicantsWaiting);
    m_applicantsTable = new RecordTable(
        { u"Loading applicants…"_s, u"No applicants found"_s,
          u"Applications sent to this cycle appear here."_s },
        AdmissionsCells::applicantColumns({ [this](const QJsonObject &a) { openDossier(a); },
                                            [this](const QJsonObject &a) { openLetter(a); } }),
        pane);
    m_applicantsTable->setPageSize(10);
    layout->addWidget(m_applicantsTable);
    connect(m_search, &QLineEdit::textChanged, this, &AdmissionsPage::filterApplicants);
    return pane;
}

AdmissionsPage::Pane AdmissionsPage::pane() const
{
    return Pane(m_panes->currentIndex());
}

// Asking for the applicants without a chosen cycle changes nothing. A press on the switch does not
// get that far, since showCounts keeps it disabled while m_cycle is empty. Both switches are set
// here so that they also follow changes made in code, as from viewApplicants.
void AdmissionsPage::setPane(Pane pane)
{
    if (pane == Pane::Applicants && m_cycle.isEmpty())
        return;
    m_panes->setCurrentIndex(int(pane));
    m_cyclesSwitch->setChecked(pane == Pane::Cycles);
    m_applicantsSwitch->setChecked(pane == Pane::Applicants);
}

void AdmissionsPage::viewApplicants(const QJsonObject &cycle)
{
    const bool changed = cycle.value("_id"_L1) != m_cycle.value("_id"_L1);
    // Has to be set before setPane, which refuses the applicants pane while m_cycle is empty.
    m_cycle = cycle;
    m_cycleTitle->setText(cycle.value("title"_L1).toString());
    showCounts();
    // The pane opens whether or not the cycle changed: the user asked to see its applicants.
    setPane(Pane::Applicants);
    // Opening the same cycle again keeps its rows and reads nothing. For another cycle the old
    // load and rows are dropped first, so that they do not stand under the new title while the
    // load runs.
    if (changed) {
        m_applicantsLoad = {};
        m_applicantsTable->setRecords({});
        reloadApplicants(true);
    }
}

void AdmissionsPage::showCounts()
{
    // These count the records loaded, not the rows left by the search or status filter; the
    // requests themselves ask for at most 100 cycles and 200 applicants.
    m_cyclesSwitch->setText(u"Admission Cycles (%1)"_s.arg(m_cyclesLoad.records.size()));
    // A lone & in a button's text marks a shortcut letter in Qt, so this label goes through
    // literalText.
    m_applicantsSwitch->setText(Buttons::literalText(
        u"Candidates & Applicants (%1)"_s.arg(m_cycle.isEmpty() ? 0 : m_applicantsLoad.records.size())));
    m_applicantsSwitch->setEnabled(!m_cycle.isEmpty());
}

void AdmissionsPage::showErrors()
{
    // Both loads are passed every time, cycles first, so a successful load of one list does not
    // wipe out the message of the other.
    errorBanner()->setMessage(firstError({ &m_cyclesLoad, &m_applicantsLoad }));
    // The pointer refers to one of the two member loads, so it is used at once, before a reload
    // can replace what it points to.
    const ListLoad *cached = firstFromOfflineCache({ &m_cyclesLoad, &m_applicantsLoad });
    offlineNotice()->showFor(cached != nullptr, cached ? cached->cachedAt : std::nullopt);
}

void AdmissionsPage::filterApplicants()
{
    // The matcher gets its own copies of the search and status and does not follow later edits.
    // Each change of either must come back here to install a new one.
    const QString search = m_search->text();
    const QString status = m_status;
    m_applicantsTable->setMatcher(
        [search, status](const QJsonObject &a) { return AdmissionsRules::matches(a, search, status); });
}

// The awaited reload also finishes normally when the screen has gone, so it cannot warn its
// caller. The QPointer is what tells this coroutine whether the page may still be touched.
QCoro::Task<> AdmissionsPage::refresh()
{
    QPointer<AdmissionsPage> self(this);
    showRefreshing(true);
    auto reloading = m_cycle.isEmpty() ? reloadCycles(false) : reloadApplicants(false);
    co_await reloading;
    if (!self)
        co_return;
    showRefreshing(false);
}

QCoro::Task<> AdmissionsPage::reloadCycles(bool showLoading)
{
    const LoadRunning running(this);
    // The old error is cleared before the wait, so the banner does not show a past failure during
    // the new attempt.
    m_cyclesLoad.error.clear();
    showErrors();
    if (showLoading)
        m_cyclesTable->showLoading();
    auto reading = loadList(api(), AdmissionsRules::cyclesList());
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    m_cyclesLoad = std::move(load);
    m_cyclesTable->setRecords(m_cyclesLoad.records);
    showErrors();
    showCounts();
}

QCoro::Task<> AdmissionsPage::reloadApplicants(bool showLoading)
{
    // The id is remembered across the wait. If cycle A is still loading when B is chosen, A's
    // reply finds a different id in m_cycle and is dropped instead of filling B's table.
    const QString cycleId = m_cycle.value("_id"_L1).toString();
    if (cycleId.isEmpty())
        co_return;
    const LoadRunning running(this);
    m_applicantsLoad.error.clear();
    showErrors();
    if (showLoading)
        m_applicantsTable->showLoading();
    auto reading = loadList(api(), AdmissionsRules::applicantsList(cycleId));
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    // A cycle chosen meanwhile has its own load under way.
    if (cycleId != m_cycle.value("_id"_L1).toString())
        co_return;
    m_applicantsLoad = std::move(load);
    m_applicantsTable->setRecords(m_applicantsLoad.records);
    // A failed load is not an empty cycle: the banner says what failed, and no "No applicants found".
    m_applicantsTable->setVisible(m_applicantsLoad.error.isEmpty());
    // Puts the current search and status back in force on the rows just set.
    filterApplicants();
    showErrors();
    showCounts();
}

QCoro::Task<> AdmissionsPage::loadSessions()
{
    const LoadRunning running(this);
    auto reading = loadList(api(), AdmissionsRules::sessionsList());
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    // Without sessions the form's session list stays empty and its check says so.
    m_cycleDialog->setSessions(load.records);
}

QCoro::Task<> AdmissionsPage::saveCycle()
{
    // The write is built from the form's values before the wait, so later edits in the dialog
    // cannot alter what is sent. The cycles are read again only if the write yields an outcome.
    auto sending = sendFormWrite(m_cycleDialog, AdmissionsRules::openCycleWrite(m_cycleDialog->values()),
                                 u"Could not create admission cycle."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await reloadCycles(false);
}

QCoro::Task<> AdmissionsPage::toggleCycle(QJsonObject cycle)
{
    // Whether this closes or reopens is decided from the status in the row as it was loaded, not
    // from a fresh read.
    auto sending = runRowWrite(AdmissionsRules::cycleStatusWrite(cycle), u"Could not update cycle status."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await reloadCycles(false);
}

// The applicant is copied up front because the dossier may show someone else by the time the reply
// comes. Busy is lifted whether or not there is an outcome; without one the dossier keeps what it
// showed.
QCoro::Task<> AdmissionsPage::approve()
{
    QPointer<AdmissionsPage> self(this);
    const QJsonObject applicant = m_dossier->applicant();
    m_dossier->setBusy(true);
    auto sending = runRowWrite(AdmissionsRules::decisionWrite(applicant, u"approved"_s, {}),
                               u"Could not update application status."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self)
        co_return;
    m_dossier->setBusy(false);
    if (outcome)
        showDecision(applicant, *outcome, u"approved"_s, u"Application approved after review"_s);
}

QCoro::Task<> AdmissionsPage::decline()
{
    QPointer<AdmissionsPage> self(this);
    // Taken before the wait, so the decision shown afterwards carries the same applicant and
    // reason that were sent, whatever the dialog holds by then.
    const QJsonObject applicant = m_declineDialog->applicant();
    const QString reason = m_declineDialog->reason();
    m_dossier->setBusy(true);
    // A refusal stays in the dialog with the reason as typed.
    auto sending
        = sendFormWrite(m_declineDialog, AdmissionsRules::decisionWrite(applicant, u"rejected"_s, reason),
                        u"Could not update application status."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self)
        co_return;
    m_dossier->setBusy(false);
    if (outcome)
        showDecision(applicant, *outcome, u"rejected"_s, reason);
}

void AdmissionsPage::showDecision(const QJsonObject &applicant, const WriteOutcome &outcome,
                                  const QString &status, const QString &notes)
{
    // While the write was under way the dossier may have been closed or opened for another
    // applicant, and then it must be left alone.
    const bool shown
        = m_dossier->isOpen() && m_dossier->applicant().value("_id"_L1) == applicant.value("_id"_L1);
    // Kept on this computer, the write notice says so; the dossier shows the decision waiting.
    if (outcome.pending) {
        if (shown)
            m_dossier->show(applicant, status);
        return;
    }
    if (shown) {
        // A copy of the record gets the decision, so the dossier is up to date without waiting for
        // the reload below. The nullopt says that no decision is waiting.
        QJsonObject recorded = applicant;
        recorded.insert(u"applicationStatus"_s, status);
        recorded.insert(u"reviewNotes"_s, notes);
        m_dossier->show(recorded, std::nullopt);
    }
    reloadApplicants(false);
}

// The form opens filled at once; the class the parents asked for is chosen once the school's
// classes are read (the offline cache answers without a connection).
QCoro::Task<> AdmissionsPage::openEnrolment(QJsonObject applicant)
{
    // The form is first filled with the classes of an earlier opening, of which there are none the
    // first time. That is why the class is worked out again after the load.
    const LoadRunning running(this);
    writeNotice()->clear();
    m_enrolment->fillEnrolment(AdmissionsRules::enrolmentValues(applicant, m_classes));
    m_enrolment->open();
    // What the application cannot say: the school's own registration number comes first.
    m_enrolment->field(u"registrationNumber"_s)->setFocus();
    auto reading = loadList(api(), StudentsRules::classesList());
    const ListLoad classes = co_await reading;
    if (running.screenGone())
        co_return;
    if (!classes.error.isEmpty())
        co_return;
    // Kept for the next opening and for enrol(), which passes them to the write. A failed load
    // returns above and leaves the earlier classes in place.
    m_classes = StudentsRules::flatClasses(classes.records);
    m_enrolment->setClasses(m_classes);
    const QString asked = AdmissionsRules::enrolmentValues(applicant, m_classes).classId;
    // A class already chosen, by the first fill or by the user during the load, is not
    // overwritten.
    if (m_enrolment->isOpen() && RecordChooser::chosenId(m_enrolment->classChooser()).isEmpty())
        RecordChooser::choose(m_enrolment->classChooser(), asked);
}

QCoro::Task<> AdmissionsPage::enrol()
{
    // One copy of the values serves both the write and the details shown afterwards, so the two
    // agree even if the form changes meanwhile.
    const StudentsRules::Enrolment values = m_enrolment->values();
    auto sending = sendFormWrite(m_enrolment, StudentsRules::enrolWrite(values, m_classes),
                                 u"Could not enroll student."_s, EnrolmentOutcome::queuedText);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        EnrolmentOutcome::show(*outcome, values, m_school, *m_signInDetails);
}

void AdmissionsPage::openDossier(const QJsonObject &applicant)
{
    // The queue is asked at each opening, so a decision still waiting to be sent shows even though
    // the loaded record does not carry it.
    m_dossier->show(
        applicant,
        AdmissionsRules::waitingDecision(queue().mutations(), applicant.value("_id"_L1).toString()));
}

void AdmissionsPage::openLetter(const QJsonObject &applicant)
{
    m_letter->show(applicant, AdmissionsRules::letterSchoolName(m_user, m_school.school()));
}
