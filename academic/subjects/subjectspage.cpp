/*
 * Builds the curriculum screen and fills its three panes: all subjects, all allocations, and the
 * user's own allocations as cards. The constructor makes the widgets and dialogs, then starts the
 * first reload. Each list load is a coroutine that stores its answer in members, fills its table
 * or grid and updates the banner, the offline notice and the counts. A separate load gathers the
 * sections, periods, classes and teachers the dialogs offer. A submitted dialog or a row's status
 * action sends a write, and an outcome leads to reading the affected lists again.
 */
#include "academic/subjects/subjectspage.h"

#include "academic/period/academicperiodrules.h"
#include "academic/subjects/allocationdialog.h"
#include "academic/subjects/curriculumimportdialog.h"
#include "academic/subjects/subjectdialog.h"
#include "academic/subjects/subjectscells.h"
#include "kit/buttons.h"
#include "kit/cardgrid.h"
#include "kit/errorbanner.h"
#include "kit/listrefresh.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"
#include "spreadsheet/xlsxwriting.h"
#include "workspace/workspacestore.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using SubjectsRules::Pane;

namespace {

// Compared exactly with the lower-cased role, so an entry with a capital letter would match
// nobody.
const QStringList Administrators { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s,
                                   u"admin-officer"_s };

// A style sheet that cannot be opened yields an empty string, so the page is still built, without
// these rules.
QString screenStyle()
{
    QFile file(u":/academic/subjects.qss"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Puts the widgets one under another in the order given. The layout makes the new page their
// parent, whatever parent they were created with, so they live and die with it.
QWidget *stacked(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return page;
}

} // namespace

// The order of the steps matters: the header actions come first because the allocations pane
// copies the visibility of the assign button, and the chooser, panes and dialogs must all exist
// before the first setPane and reload touch them. The role is lower-cased here once, for the
// comparisons made later.
SubjectsPage::SubjectsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school,
                           WorkspaceStore &workspace, const QJsonObject &user, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"▤"_s, u"School Curriculum & Subjects"_s,
                   u"Subject directory, class assignments, and teacher assessment allocations"_s },
                 parent)
    , m_school(school)
    , m_workspace(workspace)
    , m_userId(user.value("_id"_L1).toString())
    , m_role(user.value("staffType"_L1).toString().toLower())
{
    setObjectName(u"subjectsPage"_s);
    setStyleSheet(screenStyle());
    addHeaderActions();
    addErrorBanner();
    addOfflineNotice();
    addWriteNotice();
    shell()->addWidget(makeChooser());
    // The pages go in by the order of Pane's values, since setPane uses the value as the stack
    // index. A pane added elsewhere in the order would show under the wrong button.
    m_panes = new QStackedWidget(this);
    m_panes->addWidget(makeDirectoryPane());
    m_panes->addWidget(makeAllocationsPane());
    m_panes->addWidget(makeMinePane());
    shell()->addWidget(m_panes);
    shell()->contentLayout()->addStretch();

    m_subjectDialog = new SubjectDialog(this);
    m_allocationDialog = new AllocationDialog(this);
    m_importDialog = new CurriculumImportDialog(this);
    // The save coroutines run on after the returned task is dropped, so the handlers need not keep
    // it.
    connect(m_subjectDialog, &FormDialog::submitted, this, [this] { saveSubject(); });
    connect(m_allocationDialog, &FormDialog::submitted, this, [this] { saveAllocation(); });
    connect(m_importDialog, &FormDialog::submitted, this, [this] { saveImport(); });

    auto *refreshing = new ListRefresh(queue, m_school, { u"/subject"_s, u"/subject-class"_s }, this);
    // Reloads without the loading texts, so the rows already shown stay in view until the new
    // answers arrive.
    connect(refreshing, &ListRefresh::reloadWanted, this, [this] { reloadAll(false); });
    setPane(Pane::Directory);
    // The first load does show the loading texts, as there are no rows to keep yet. The
    // constructor returns while the requests are still under way.
    reloadAll(true);
}

void SubjectsPage::addHeaderActions()
{
    QPushButton *refresh = addRefreshAction(u"refreshCurriculum"_s, {}, u"Refresh"_s);
    m_export = Buttons::secondary(u"Export XLSX"_s, header());
    m_export->setObjectName(u"exportCurriculum"_s);
    m_import = Buttons::secondary(u"Bulk Upload"_s, header());
    m_import->setObjectName(u"bulkUpload"_s);
    m_assign = Buttons::secondary(u"Assign Subject"_s, header());
    m_assign->setObjectName(u"assignSubject"_s);
    for (QPushButton *button : { m_export, m_import, m_assign })
        header()->addAction(button);
    m_addSubject = addCreateAction(u"addSubject"_s, u"Add Subject"_s);
    // The server refuses the others all the same; the buttons only spare them the attempt.
    const bool administers = Administrators.contains(m_role);
    // Hidden buttons are still created, so the connections below need no check for the role.
    m_import->setVisible(administers);
    m_addSubject->setVisible(administers);
    // An exam officer may assign subjects but gets neither the import nor the add button.
    m_assign->setVisible(administers || m_role == "exam-officer"_L1);

    connect(refresh, &QPushButton::clicked, this, [this] { reloadAll(false); });
    connect(m_export, &QPushButton::clicked, this, &SubjectsPage::onExportClicked);
    connect(m_import, &QPushButton::clicked, this, [this] { m_importDialog->openEmpty(); });
    connect(m_assign, &QPushButton::clicked, this, [this] { m_allocationDialog->open(); });
    // The empty record opens the form for a new subject; the edit action in the table passes the
    // row's record to the same call.
    connect(m_addSubject, &QPushButton::clicked, this, [this] { m_subjectDialog->openFor({}); });
}

QWidget *SubjectsPage::makeChooser()
{
    auto *chooser = new QWidget(this);
    chooser->setObjectName(u"paneChooser"_s);
    auto *layout = new QHBoxLayout(chooser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *group = new QButtonGroup(chooser);
    // Buttons are appended in Pane's order because showCounts turns a button's index back into a
    // Pane. They get no text here: showCounts writes each label together with its count.
    for (const Pane pane : { Pane::Directory, Pane::Allocations, Pane::Mine }) {
        auto *button = new QPushButton(chooser);
        button->setObjectName(u"paneButton"_s);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // A button group is exclusive by default, so checking one button unchecks the previous
        // one. The group does not own the buttons; the chooser does.
        group->addButton(button);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, pane] { setPane(pane); });
        m_chooser.append(button);
    }
    layout->addStretch();
    return chooser;
}

QWidget *SubjectsPage::makeDirectoryPane()
{
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"subjectSearch"_s);
    m_search->setPlaceholderText(u"Search subject or code..."_s);
    m_search->setClearButtonEnabled(true);
    m_showing = new QLabel(this);
    m_showing->setObjectName(u"mutedText"_s);
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(m_search, 1);
    barLayout->addWidget(m_showing);
    m_subjectsWaiting = new WaitingStrip(queue(), SubjectsRules::subjectsListName, this);
    m_subjectsTable
        = new RecordTable({ u"Loading curriculum data…"_s, u"No subjects yet"_s,
                            u"Add your first subject to the curriculum."_s },
                          SubjectsCells::subjectColumns(
                              [this](const QJsonObject &subject) { m_subjectDialog->openFor(subject); },
                              [this](const QJsonObject &subject) { toggleStatus(subject); }),
                          this);
    m_subjectsTable->setPageSize(10);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The matcher copies the text, because the table keeps it after this signal's argument has
        // gone.
        m_subjectsTable->setMatcher(
            [text](const QJsonObject &subject) { return SubjectsRules::matches(subject, text); });
        // The "Showing" label counts matches itself with the same rule as the table, so it has to
        // be refreshed on each keystroke.
        showCounts();
    });
    return stacked(m_panes, { bar, m_subjectsWaiting, m_subjectsTable });
}

QWidget *SubjectsPage::makeAllocationsPane()
{
    m_allocationsHeading = new QLabel(this);
    m_allocationsHeading->setObjectName(u"cardTitle"_s);
    auto *assignNew = Buttons::secondary(u"Assign New Class"_s, this);
    assignNew->setObjectName(u"assignNewClass"_s);
    // Follows the header's assign button, so the role rule stands in one place. isVisible would be
    // false here, as the page is not on screen yet; isVisibleTo the parent tells whether the
    // button itself was hidden.
    assignNew->setVisible(m_assign->isVisibleTo(m_assign->parentWidget()));
    connect(assignNew, &QPushButton::clicked, this, [this] { m_allocationDialog->open(); });
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(m_allocationsHeading, 1);
    barLayout->addWidget(assignNew);
    m_allocationsWaiting = new WaitingStrip(queue(), SubjectsRules::allocationsListName, this);
    m_allocationsTable
        = new RecordTable({ u"Loading curriculum data…"_s, u"No subject allocations yet"_s,
                            u"Assign a subject to a class arm and its teacher."_s },
                          SubjectsCells::allocationColumns(
                              [this](const QJsonObject &allocation) { openScoreSheet(allocation); }),
                          this);
    m_allocationsTable->setPageSize(10);
    return stacked(m_panes, { bar, m_allocationsWaiting, m_allocationsTable });
}

QWidget *SubjectsPage::makeMinePane()
{
    m_teachingCards = new CardGrid(
        { u"Loading curriculum data…"_s, u"No teaching assignments yet"_s,
          u"Subjects allocated to you appear here, each with its score sheet."_s },
        [this](const QJsonObject &allocation, QWidget *parent) {
            return SubjectsCells::teachingCard(
                allocation, [this](const QJsonObject &chosen) { openScoreSheet(chosen); }, parent);
        },
        3, m_panes);
    m_teachingCards->setPageSize(60);
    return stacked(m_panes, { m_teachingCards });
}

// Switches between lists already held and reads nothing from the server. The call to showCounts
// also moves the checked state to the right button.
void SubjectsPage::setPane(Pane pane)
{
    m_pane = pane;
    m_panes->setCurrentIndex(int(pane));
    showCounts();
}

// Derives the labels and checked state from the members, so it can be called after any change to a
// list, the pane or the search text. It needs the chooser and the pane widgets to exist.
void SubjectsPage::showCounts()
{
    // One count for each chooser button, in Pane's order. Allocations are counted after
    // flattening, so the numbers agree with the rows and cards given to the lists.
    const QList<qsizetype> counts { m_subjectsLoad.records.size(), m_allocations.size(), m_mine.size() };
    for (qsizetype index = 0; index < m_chooser.size(); ++index) {
        m_chooser.at(index)->setText(SubjectsRules::paneLabel(Pane(index), counts.at(index)));
        // An exclusive group ignores unchecking its checked button. Going from pane 0 to pane 2,
        // the call for 0 has no effect, and checking 2 then unchecks 0.
        m_chooser.at(index)->setChecked(index == int(m_pane));
    }
    qsizetype matching = 0;
    // Goes over all the subjects, not the table's current page: with 37 subjects of which 12
    // match, the label reads "Showing 12 of 37 Subjects" although a page holds ten.
    for (const QJsonValue &subject : std::as_const(m_subjectsLoad.records))
        matching += SubjectsRules::matches(subject.toObject(), m_search->text()) ? 1 : 0;
    m_showing->setText(u"Showing %1 of %2 Subjects"_s.arg(matching).arg(m_subjectsLoad.records.size()));
    m_allocationsHeading->setText(u"Allocated Subject Teachers (%1)"_s.arg(m_allocations.size()));
}

// Called after each list's answer is stored, so banner and notice reflect the lists together and
// one good answer does not wipe out another list's error.
void SubjectsPage::showLoads()
{
    errorBanner()->setMessage(firstError({ &m_subjectsLoad, &m_allocationsLoad }));
    const ListLoad *cached = firstFromOfflineCache({ &m_subjectsLoad, &m_allocationsLoad, &m_mineLoad });
    // Without a cached list there is no time to show, so the notice gets an empty one.
    offlineNotice()->showFor(cached != nullptr, cached ? cached->cachedAt : std::nullopt);
    showCounts();
}

// Hands the dialogs what is held at this moment. The subjects may not have arrived yet;
// loadSubjects passes them to the allocation dialog again when they do, so either load may finish
// first.
void SubjectsPage::offerChoices()
{
    m_subjectDialog->setSections(m_sectionsLoad.records);
    m_importDialog->setSections(m_sectionsLoad.records);
    m_allocationDialog->setSubjects(m_subjectsLoad.records);
    m_allocationDialog->setClasses(m_classes);
    // The error of the staff read goes along, as the reason the form gives when teachers cannot be
    // listed.
    m_allocationDialog->setTeachers(m_teachers, m_teachersLoad.error);
    m_allocationDialog->setPeriods(m_sessionsLoad.records, m_termsLoad.records);
}

void SubjectsPage::openScoreSheet(const QJsonObject &allocation)
{
    m_workspace.openTabShowing(SubjectsRules::scoreSheetTab(), SubjectsRules::scoreSheetOptions(allocation));
}

// Writes all the subjects last read, whatever the search box holds. Returns the problem's text, or
// nothing when the workbook was written. It opens no file dialog, so a caller can supply any path.
std::optional<QString> SubjectsPage::exportTo(const QString &path)
{
    return Spreadsheet::writeWorkbook(path, SubjectsRules::exportSheetName,
                                      SubjectsRules::exportRows(m_subjectsLoad.records));
}

void SubjectsPage::onExportClicked()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path = QFileDialog::getSaveFileName(this, u"Export the curriculum"_s,
                                                      folder + u'/' + SubjectsRules::exportFileName,
                                                      u"Excel workbook (*.xlsx)"_s);
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    if (const std::optional<QString> problem = exportTo(path))
        reportRefusal(*problem, u"Export XLSX"_s);
    else
        writeNotice()->showSent(
            u"%1 subjects exported to %2."_s.arg(m_subjectsLoad.records.size()).arg(path));
}

// Tasks start running when they are called, so all four loads are under way before the first
// co_await, and the whole reload takes about as long as its slowest part. The page may be
// destroyed during a wait; the guarded pointer then turns null and the refresh mark is left alone.
QCoro::Task<> SubjectsPage::reloadAll(bool showLoading)
{
    QPointer<SubjectsPage> self(this);
    showRefreshing(true);
    auto subjects = loadSubjects(showLoading);
    auto allocations = loadAllocations(showLoading);
    auto mine = loadMine(showLoading);
    auto choices = loadChoices();
    co_await subjects;
    co_await allocations;
    co_await mine;
    co_await choices;
    if (!self)
        co_return;
    showRefreshing(false);
}

// Stores the answer only if the page still exists and no newer read has begun. With reads 4 and 5
// both under way, the answer to 4 finds the counter at 5 and is dropped, even if it arrives last.
QCoro::Task<> SubjectsPage::loadSubjects(bool showLoading)
{
    const LoadRunning running(this);
    // Clears the old error now, so that showLoads, run by another list finishing first, does not
    // put it back in the banner.
    m_subjectsLoad.error.clear();
    if (showLoading)
        m_subjectsTable->showLoading();
    const int read = ++m_subjectsReads;
    auto reading = loadList(api(), SubjectsRules::subjectsList());
    ListLoad load = co_await reading;
    // A later read of the list is under way when read is not the last; its answer is the newer one.
    if (running.screenGone() || read != m_subjectsReads)
        co_return;
    m_subjectsLoad = std::move(load);
    m_subjectsTable->setRecords(m_subjectsLoad.records);
    m_allocationDialog->setSubjects(m_subjectsLoad.records);
    showLoads();
}

// Works as loadSubjects does, with its own counter, so overlapping reads of one list do not
// discard answers for the other.
QCoro::Task<> SubjectsPage::loadAllocations(bool showLoading)
{
    const LoadRunning running(this);
    m_allocationsLoad.error.clear();
    if (showLoading)
        m_allocationsTable->showLoading();
    const int read = ++m_allocationsReads;
    auto reading = loadList(api(), SubjectsRules::allocationsList());
    ListLoad load = co_await reading;
    // The test for a vanished screen must come first: it stops the counter, a member of the page,
    // from being read after the page is gone.
    if (running.screenGone() || read != m_allocationsReads)
        co_return;
    m_allocationsLoad = std::move(load);
    // Table and counts use the flattened list; the load keeps the records as they were read.
    m_allocations = SubjectsRules::flattened(m_allocationsLoad.records);
    m_allocationsTable->setRecords(m_allocations);
    showLoads();
}

QCoro::Task<> SubjectsPage::loadMine(bool showLoading)
{
    // Without a user id there is no list to ask for, so the grid is set to no records and no
    // request is sent.
    if (m_userId.isEmpty()) {
        m_teachingCards->setRecords({});
        co_return;
    }
    const LoadRunning running(this);
    if (showLoading)
        m_teachingCards->showLoading();
    const int read = ++m_mineReads;
    auto reading = loadList(api(), SubjectsRules::myAllocationsList(m_userId));
    ListLoad load = co_await reading;
    if (running.screenGone() || read != m_mineReads)
        co_return;
    m_mineLoad = std::move(load);
    m_mine = SubjectsRules::flattened(m_mineLoad.records);
    // Offline, the cache may answer with another query's list (everyone's allocations): only this
    // teacher's own are kept, which is exact, since each allocation names its teacher.
    if (m_mineLoad.offlineApproximate)
        m_mine = SubjectsRules::allocationsOf(m_mine, m_userId);
    m_teachingCards->setRecords(m_mine);
    showLoads();
}

// Starts all five reads before waiting for the first. The answers stay in locals until the check
// that the screen still exists; after that the members are set with no further wait, so the
// dialogs get one complete set.
QCoro::Task<> SubjectsPage::loadChoices()
{
    const LoadRunning running(this);
    auto sections = loadList(api(), AcademicPeriodRules::sectionsList());
    auto sessions = loadList(api(), AcademicPeriodRules::sessionsList());
    auto terms = loadList(api(), AcademicPeriodRules::termsList());
    auto classes = loadList(api(), SubjectsRules::classesList());
    auto teachers = loadList(api(), SubjectsRules::teachersList());
    ListLoad sectionsLoad = co_await sections;
    ListLoad sessionsLoad = co_await sessions;
    ListLoad termsLoad = co_await terms;
    ListLoad classesLoad = co_await classes;
    ListLoad teachersLoad = co_await teachers;
    if (running.screenGone())
        co_return;
    m_sectionsLoad = std::move(sectionsLoad);
    m_sessionsLoad = std::move(sessionsLoad);
    m_termsLoad = std::move(termsLoad);
    m_classesLoad = std::move(classesLoad);
    m_teachersLoad = std::move(teachersLoad);
    m_classes = SubjectsRules::flattened(m_classesLoad.records);
    // The cached staff list of another query holds every kind of staff: its teachers are exactly the answer.
    m_teachers = m_teachersLoad.offlineApproximate ? SubjectsRules::teachersAmong(m_teachersLoad.records)
                                                   : m_teachersLoad.records;
    offerChoices();
}

QCoro::Task<> SubjectsPage::saveSubject()
{
    // Id and fields are taken from the dialog before the first wait, while it still holds what was
    // submitted. An empty id means a new subject, any other an update of that subject.
    const QString editedId = m_subjectDialog->editedId();
    const SubjectsRules::SubjectFields fields = m_subjectDialog->values();
    auto sending = sendFormWrite(m_subjectDialog,
                                 editedId.isEmpty() ? SubjectsRules::createSubjectWrite(fields)
                                                    : SubjectsRules::updateSubjectWrite(editedId, fields),
                                 u"Could not save subject."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    // No outcome means there is nothing new to read, so the table stays as it is.
    if (outcome)
        co_await loadSubjects(false);
}

// Reads both allocation lists again, since the new allocation may belong to this user. Both reads
// are started before either is awaited.
QCoro::Task<> SubjectsPage::saveAllocation()
{
    auto sending
        = sendFormWrite(m_allocationDialog, SubjectsRules::allocationWrite(m_allocationDialog->values()),
                        u"Could not assign subject to class."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    auto allocations = loadAllocations(false);
    auto mine = loadMine(false);
    co_await allocations;
    co_await mine;
}

QCoro::Task<> SubjectsPage::saveImport()
{
    // The count is taken before sending, as the texts below need it after the wait, when the
    // dialog may no longer hold the plan. It covers the rows kept, not those left out.
    const qsizetype sent = m_importDialog->plan().kept.size();
    auto sending = sendFormWrite(
        m_importDialog, SubjectsRules::importWrite(m_importDialog->plan().kept), u"Bulk import failed."_s,
        u"Import of %1 subjects saved on this computer. It will run when you are back online."_s.arg(sent));
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // The reply's own message is preferred; when it is absent or not a string, the count stands
    // in, as in "42 subjects imported." An outcome without a reply shows no notice from here.
    if (outcome->reply)
        writeNotice()->showSent(
            outcome->reply->payload()["message"_L1].toString(u"%1 subjects imported."_s.arg(sent)));
    co_await loadSubjects(false);
}

// Takes the record by value: the copy lives in the coroutine, so reloading the table during the
// wait cannot pull it away. The row is not altered in place; the new status appears when the list
// is read again.
QCoro::Task<> SubjectsPage::toggleStatus(QJsonObject subject)
{
    auto sending = runRowWrite(SubjectsRules::statusWrite(subject), u"Could not update subject status."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await loadSubjects(false);
}
