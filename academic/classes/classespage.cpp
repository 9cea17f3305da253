/*
 * Shows the school's class arms as cards and runs the dialogs that change them. Reads and writes
 * are coroutines on the page: a read fills a member list and passes it to the grid or the dialogs,
 * and a write that gets an outcome is followed by a fresh read of the classes. Searching and
 * filtering never go to the server; they only swap the grid's matcher. Because the page can be
 * closed during a wait, each coroutine holds a QPointer to it and stops after a wait if it has
 * become null. Members must not be touched before that check.
 */
#include "academic/classes/classespage.h"

#include "academic/classes/addclassdialog.h"
#include "academic/classes/bulkarmsdialog.h"
#include "academic/classes/classcells.h"
#include "academic/classes/classesrules.h"
#include "academic/classes/editclassdialog.h"
#include "academic/classes/formmasterdialog.h"
#include "academic/period/academicperiodrules.h"
#include "assets/assets.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/cardgrid.h"
#include "kit/colors.h"
#include "kit/errorbanner.h"
#include "kit/formwrite.h"
#include "kit/icontint.h"
#include "kit/listrefresh.h"
#include "kit/messagebox.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the page header and the refusal box, so both carry the same title.
const QString screenTitle = QStringLiteral("Classes, Arms & Streams");

} // namespace

ClassesPage::ClassesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
{
    setObjectName(u"classesPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    auto *header
        = new PageHeader(u"▦"_s, screenTitle,
                         u"Academic divisions, classroom allocations, and designated form masters"_s, this);
    m_refresh = Buttons::secondary({}, header);
    m_refresh->setObjectName(u"refreshClasses"_s);
    m_refresh->setIcon(IconTint::icon(Assets::icon(u"refresh"_s), Colors::indigo));
    m_refresh->setToolTip(u"Refresh Classes"_s);
    m_refresh->setAccessibleName(u"Refresh Classes"_s);
    m_refreshSpinner = new ButtonSpinner(m_refresh);
    m_bulk = Buttons::secondary(u"Generate Bulk Arms"_s, header);
    m_bulk->setObjectName(u"generateBulkArms"_s);
    m_add = Buttons::primary(u"Add Class Arm"_s, header);
    m_add->setObjectName(u"addClassArm"_s);
    m_add->setIcon(IconTint::icon(Assets::icon(u"plus"_s), Colors::surface));
    header->addAction(m_refresh);
    header->addAction(m_bulk);
    header->addAction(m_add);
    shell->addWidget(header);
    shell->addWidget(makeFilterBar());

    m_error = new ErrorBanner(this);
    shell->addWidget(m_error);
    m_offline = new OfflineNotice(this);
    shell->addWidget(m_offline);
    m_written = new WriteNotice(this);
    shell->addWidget(m_written);
    m_waiting = new WaitingStrip(m_queue, ClassesRules::classesListName, this);
    shell->addWidget(m_waiting);

    // The callbacks are matched by position and have identical types, so swapping two would still
    // compile and connect the buttons to the wrong actions.
    const ClassCells::Actions actions { [this](const QJsonObject &record) { openFormMaster(record); },
                                        [this](const QJsonObject &record) { openEdit(record); },
                                        [this](const QJsonObject &record) { askToDelete(record); } };
    // The builder keeps its own copy of the actions, as it is called for records that arrive long
    // after the constructor has ended.
    m_grid = new CardGrid(
        { u"Loading classes…"_s, u"No classes found"_s,
          u"Try adjusting your search criteria or create a new class arm."_s },
        [actions](const QJsonObject &record, QWidget *parent) {
            return ClassCells::card(record, actions, parent);
        },
        3, this);
    // Whole rows of three cards on every page.
    m_grid->setPageSize(9, { 9, 18, 45, 90 });
    shell->addWidget(m_grid);
    shell->contentLayout()->addStretch();

    m_addDialog = new AddClassDialog(this);
    m_bulkDialog = new BulkArmsDialog(this);
    m_editDialog = new EditClassDialog(this);
    m_formMasterDialog = new FormMasterDialog(this);

    connect(m_refresh, &QPushButton::clicked, this, [this] { reloadAll(false); });
    // The add and bulk forms open directly from their buttons. The edit and form-master forms need
    // a record first, so they are opened from a card.
    connect(m_add, &QPushButton::clicked, m_addDialog, &FormDialog::open);
    connect(m_bulk, &QPushButton::clicked, m_bulkDialog, &FormDialog::open);
    connect(m_addDialog, &FormDialog::submitted, this, [this] { saveClass(); });
    connect(m_bulkDialog, &FormDialog::submitted, this, [this] { saveBulk(); });
    connect(m_editDialog, &FormDialog::submitted, this, [this] { saveEdit(); });
    connect(m_formMasterDialog, &FormDialog::submitted, this, [this] { saveFormMaster(); });
    // Watches the paths of the two lists that make up the cards. A change to either reloads only
    // the classes, without the loading text, so the cards stay visible and the choice lists are
    // not read again.
    auto *refresh = new ListRefresh(
        m_queue, school, { ClassesRules::classesList().path, ClassesRules::formMasterHistory().path }, this);
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { loadClasses(false); });

    // Has to come last: a QCoro task starts running at once, and the loads use the grid, the
    // banner and the dialogs created above.
    reloadAll(true);
}

QWidget *ClassesPage::makeFilterBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(u"classSearch"_s);
    m_search->setPlaceholderText(u"Search class, arm, section, teacher..."_s);
    m_search->setClearButtonEnabled(true);
    m_sectionFilter = new QComboBox(bar);
    m_sectionFilter->setObjectName(u"classSectionFilter"_s);
    m_sectionFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The item data holds the filter value, separate from the visible text; applyFilter() reads
    // only the data.
    m_sectionFilter->addItem(u"All Sections"_s, ClassesRules::allSections);
    auto *label = new QLabel(u"Section:"_s, bar);
    label->setBuddy(m_sectionFilter);
    layout->addWidget(m_search, 1);
    layout->addWidget(label);
    layout->addWidget(m_sectionFilter);
    // Connected only after the first item is added. Adding it changes the current index from -1 to
    // 0, and applyFilter() would then use m_grid, which the constructor creates later.
    connect(m_search, &QLineEdit::textChanged, this, &ClassesPage::applyFilter);
    connect(m_sectionFilter, &QComboBox::currentIndexChanged, this, &ClassesPage::applyFilter);
    return bar;
}

void ClassesPage::applyFilter()
{
    // The matcher gets copies of the search text and section as they are now, so it does not read
    // the widgets for each record. Every change in either field installs a new one.
    m_grid->setMatcher([search = m_search->text().trimmed(),
                        section = m_sectionFilter->currentData().toString()](const QJsonObject &record) {
        return ClassesRules::matches(record, search, section);
    });
}

// Rebuilds the filter from m_sections and passes the same list to the two dialogs that keep their
// own section box. The edit dialog is given the list each time it opens instead.
void ClassesPage::offerSections()
{
    const QString chosen = m_sectionFilter->currentData().toString();
    {
        // Clearing and refilling would emit currentIndexChanged several times, and each would
        // filter the grid by a half-built list.
        const QSignalBlocker quiet(m_sectionFilter);
        m_sectionFilter->clear();
        m_sectionFilter->addItem(u"All Sections"_s, ClassesRules::allSections);
        for (const QJsonValue &section : m_sections) {
            const QString name = ClassesRules::sectionName(section);
            // The name is used as the data too, so sections are filtered by name and not by id.
            m_sectionFilter->addItem(name, name);
        }
        // Finds the earlier choice again by its value. If that section is gone, findData() returns
        // -1 and max(0, -1) selects entry 0, "All Sections".
        m_sectionFilter->setCurrentIndex(std::max(0, m_sectionFilter->findData(chosen)));
    }
    // The signals were blocked, so the filter has to be applied by hand; the selection may have
    // fallen back to all sections.
    applyFilter();
    m_addDialog->setSections(m_sections);
    m_bulkDialog->setSections(m_sections);
}

void ClassesPage::showErrorAndNotice()
{
    m_error->setMessage(m_classesLoad.error);
    m_offline->showFor(m_classesLoad.fromOfflineCache, m_classesLoad.cachedAt);
}

QCoro::Task<> ClassesPage::reloadAll(bool showLoading)
{
    QPointer<ClassesPage> self(this);
    // Disabled until all lists are in, so a second click cannot start another full reload on top
    // of this one.
    m_refresh->setEnabled(false);
    m_refreshSpinner->start({});
    // All five reads are started before the first wait, so they overlap. If the classes take two
    // seconds and the others one, the whole reload takes about two seconds and not six.
    auto classes = loadClasses(showLoading);
    auto sections = loadChoices(AcademicPeriodRules::sectionsList(), &ClassesPage::m_sections);
    auto teachers = loadTeachers();
    auto sessions = loadChoices(AcademicPeriodRules::sessionsList(), &ClassesPage::m_sessions);
    auto terms = loadChoices(AcademicPeriodRules::termsList(), &ClassesPage::m_terms);
    // The order of the waits does not matter: a task that has already finished continues at once.
    co_await classes;
    co_await sections;
    co_await teachers;
    co_await sessions;
    co_await terms;
    if (!self)
        co_return;
    m_refreshSpinner->stop();
    m_refresh->setEnabled(true);
}

QCoro::Task<> ClassesPage::loadClasses(bool showLoading)
{
    QPointer<ClassesPage> self(this);
    // Counts reads in progress. It is lowered at the end of each load, and not at all when the
    // page is gone, since the member no longer exists then.
    ++m_loadsRunning;
    // An earlier error is removed as soon as a new attempt begins. Without showLoading the present
    // cards stay up until the new ones are ready.
    m_error->setMessage({});
    if (showLoading)
        m_grid->showLoading();
    auto reading = loadList(m_api, ClassesRules::classesList());
    ListLoad load = co_await reading;
    if (!self)
        co_return;
    m_classesLoad = std::move(load);
    // The class list comes in groups, while the grid needs one record per arm.
    const QJsonArray classes = ClassesRules::flattenGroups(m_classesLoad.records);
    // The form masters come from a separate list, so the cards wait for both reads and are drawn
    // once, with the names already in place.
    auto history = loadList(m_api, ClassesRules::formMasterHistory());
    const ListLoad masters = co_await history;
    if (!self)
        co_return;
    // A failed history read is passed on as nullopt, which keeps "not known" apart from a history
    // that was read and names nobody. Its error does not reach the banner, which reports the class
    // list alone.
    m_classes = ClassesRules::withFormMasters(
        classes,
        masters.error.isEmpty() ? std::optional(ClassesRules::formMasters(masters.records)) : std::nullopt);
    m_grid->setRecords(m_classes);
    showErrorAndNotice();
    --m_loadsRunning;
}

// One coroutine serves sections, sessions and terms; the member pointer says which list to
// replace. The request is taken by value because callers pass a temporary that would be gone while
// the coroutine waits.
QCoro::Task<> ClassesPage::loadChoices(ListRequest request, QJsonArray ClassesPage::*target)
{
    QPointer<ClassesPage> self(this);
    ++m_loadsRunning;
    auto reading = loadList(m_api, request);
    const ListLoad load = co_await reading;
    if (!self)
        co_return;
    if (load.error.isEmpty())
        this->*target = load.records;
    // Only the sections feed the filter and the other dialogs. This also runs after a failed read
    // and then offers the kept list again.
    if (target == &ClassesPage::m_sections)
        offerSections();
    // The dialog takes all three lists together, so each load passes on whatever has arrived so
    // far. A list still being read goes in as it was, and its own load repeats the call.
    m_formMasterDialog->setChoices(m_teachers, m_sessions, m_terms);
    --m_loadsRunning;
}

// Kept apart from loadChoices() because the records have to be reduced to teachers before they are
// stored.
QCoro::Task<> ClassesPage::loadTeachers()
{
    QPointer<ClassesPage> self(this);
    ++m_loadsRunning;
    auto reading = loadList(m_api, ClassesRules::teachersList());
    const ListLoad load = co_await reading;
    if (!self)
        co_return;
    if (load.error.isEmpty())
        m_teachers = ClassesRules::teachersOnly(load);
    m_formMasterDialog->setChoices(m_teachers, m_sessions, m_terms);
    --m_loadsRunning;
}

void ClassesPage::openEdit(const QJsonObject &schoolClass)
{
    // The record and the current sections go in before the dialog is shown. Sections that arrive
    // later are not passed to this dialog by the page.
    m_editDialog->edit(schoolClass, m_sections);
    m_editDialog->open();
}

void ClassesPage::openFormMaster(const QJsonObject &schoolClass)
{
    m_formMasterDialog->openFor(schoolClass);
}

void ClassesPage::askToDelete(const QJsonObject &schoolClass)
{
    QMessageBox *box = MessageBox::make(QMessageBox::Question, u"Delete Class Arm"_s,
                                        ClassesRules::deleteQuestion(schoolClass),
                                        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(u"deleteClassQuestion"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Pressing Enter at once answers No, so a deletion has to be chosen deliberately.
    box->setDefaultButton(QMessageBox::No);
    // open() returns immediately and the answer comes later, so the record is captured by value. A
    // reference could outlive the card that supplied it.
    connect(box, &QMessageBox::finished, this, [this, schoolClass](int answer) {
        if (answer == QMessageBox::Yes)
            deleteClass(schoolClass);
    });
    box->open();
}

void ClassesPage::reportRefusal(const QString &text)
{
    // Not exec(): the screen may be closed while the box is up.
    QMessageBox *box = MessageBox::make(QMessageBox::Warning, screenTitle, text, QMessageBox::Ok, this);
    box->setObjectName(u"classActionRefused"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ClassesPage::showWritten(const WriteOutcome &outcome)
{
    // Only a write still waiting in the queue gets a notice; a completed one shows through the
    // reloaded cards.
    if (outcome.pending)
        m_written->showQueued();
}

QCoro::Task<> ClassesPage::saveClass()
{
    QPointer<ClassesPage> self(this);
    // The notice about the previous write is removed first, so it cannot be taken for the result
    // of this one.
    m_written->clear();
    auto sending = sendForm(m_addDialog, m_queue, m_api,
                            ClassesRules::createClassWrite(m_addDialog->sectionId(), m_addDialog->code(),
                                                           m_addDialog->subclass()),
                            u"Could not create class arm."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    // Without an outcome there is nothing to show and no reason to reload. The page is checked
    // first, because showWritten() uses its members.
    if (!self || !outcome)
        co_return;
    showWritten(*outcome);
    co_await loadClasses(false);
}

QCoro::Task<> ClassesPage::saveBulk()
{
    QPointer<ClassesPage> self(this);
    m_written->clear();
    auto sending = sendForm(
        m_bulkDialog, m_queue, m_api,
        ClassesRules::bulkArmsWrite(m_bulkDialog->section(), m_bulkDialog->code(), m_bulkDialog->arms()),
        u"Could not generate bulk class arms."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self || !outcome)
        co_return;
    showWritten(*outcome);
    co_await loadClasses(false);
}

QCoro::Task<> ClassesPage::saveEdit()
{
    QPointer<ClassesPage> self(this);
    m_written->clear();
    auto sending = sendForm(m_editDialog, m_queue, m_api,
                            ClassesRules::editClassWrite(m_editDialog->classId(), m_editDialog->section(),
                                                         m_editDialog->code(), m_editDialog->subclass(),
                                                         m_editDialog->label()),
                            u"Could not update class arm."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self || !outcome)
        co_return;
    showWritten(*outcome);
    co_await loadClasses(false);
}

QCoro::Task<> ClassesPage::saveFormMaster()
{
    QPointer<ClassesPage> self(this);
    m_written->clear();
    auto sending = sendForm(
        m_formMasterDialog, m_queue, m_api,
        ClassesRules::assignFormMasterWrite(m_formMasterDialog->classId(), m_formMasterDialog->teacherId(),
                                            m_formMasterDialog->sessionId(), m_formMasterDialog->termId(),
                                            m_formMasterDialog->label(), m_formMasterDialog->teacherName()),
        u"Could not assign form master."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self || !outcome)
        co_return;
    showWritten(*outcome);
    co_await loadClasses(false);
}

// Takes the record by value so the coroutine owns it: the copy held by the question box's handler
// disappears together with the box.
QCoro::Task<> ClassesPage::deleteClass(QJsonObject schoolClass)
{
    QPointer<ClassesPage> self(this);
    m_written->clear();
    // There is no form to send from, so the write goes straight to the queue, and a refusal is
    // shown in a message box instead of in a dialog.
    auto sending = m_queue.run(m_api,
                               ClassesRules::deleteClassWrite(schoolClass.value("_id"_L1).toString(),
                                                              ClassesRules::classLabel(schoolClass)));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    // After a refusal the cards are left as they are, without a reload. The text given here goes
    // to errorText() together with the error.
    if (!result) {
        reportRefusal(errorText(result.error(), u"Could not delete class arm."_s));
        co_return;
    }
    showWritten(result.value());
    co_await loadClasses(false);
}
