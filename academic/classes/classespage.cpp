/*
 * Shows class arms as a grid of cards under a search field and a section filter, and runs the
 * forms that add, edit, delete and assign them. The constructor builds the widgets, connects them
 * and then calls reloadAll, which starts five reads side by side. loadClasses fills the grid from
 * two replies, while loadChoices and loadTeachers keep the lists the forms choose from. Card
 * actions and submitted forms end in a write, and a write with an outcome reads the classes again.
 * The load methods resume after a wait, so they ask whether the screen is gone before touching a
 * member.
 */
#include "academic/classes/classespage.h"

#include "academic/classes/addclassdialog.h"
#include "academic/classes/bulkarmsdialog.h"
#include "academic/classes/classcells.h"
#include "academic/classes/classesrules.h"
#include "academic/classes/editclassdialog.h"
#include "academic/classes/formmasterdialog.h"
#include "academic/period/academicperiodrules.h"
#include "kit/buttons.h"
#include "kit/cardgrid.h"
#include "kit/errorbanner.h"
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

ClassesPage::ClassesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"▦"_s, u"Classes, Arms & Streams"_s,
                   u"Academic divisions, classroom allocations, and designated form masters"_s },
                 parent)
{
    setObjectName(u"classesPage"_s);
    QPushButton *refresh = addRefreshAction(u"refreshClasses"_s, {}, u"Refresh Classes"_s);
    m_bulk = Buttons::secondary(u"Generate Bulk Arms"_s, header());
    m_bulk->setObjectName(u"generateBulkArms"_s);
    header()->addAction(m_bulk);
    m_add = addCreateAction(u"addClassArm"_s, u"Add Class Arm"_s);
    // The order of these calls to the shell is the order from top to bottom on the screen.
    shell()->addWidget(makeFilterBar());

    addErrorBanner();
    addOfflineNotice();
    addWriteNotice();
    m_waiting = new WaitingStrip(queue, ClassesRules::classesListName, this);
    shell()->addWidget(m_waiting);

    const ClassCells::Actions actions { [this](const QJsonObject &record) { openFormMaster(record); },
                                        [this](const QJsonObject &record) { openEdit(record); },
                                        [this](const QJsonObject &record) { askToDelete(record); } };
    // The card factory keeps its own copy of the actions, because the local one ends with the
    // constructor while cards are still made after later reloads.
    m_grid = new CardGrid(
        { u"Loading classes…"_s, u"No classes found"_s,
          u"Try adjusting your search criteria or create a new class arm."_s },
        [actions](const QJsonObject &record, QWidget *parent) {
            return ClassCells::card(record, actions, parent);
        },
        3, this);
    // Whole rows of three cards on every page.
    m_grid->setPageSize(9, { 9, 18, 45, 90 });
    shell()->addWidget(m_grid);
    shell()->contentLayout()->addStretch();

    m_addDialog = new AddClassDialog(this);
    m_bulkDialog = new BulkArmsDialog(this);
    m_editDialog = new EditClassDialog(this);
    m_formMasterDialog = new FormMasterDialog(this);

    connect(refresh, &QPushButton::clicked, this, [this] { reloadAll(false); });
    connect(m_add, &QPushButton::clicked, m_addDialog, &FormDialog::open);
    connect(m_bulk, &QPushButton::clicked, m_bulkDialog, &FormDialog::open);
    // The task each save returns is dropped here. A QCoro task starts at once and runs to its end
    // without anyone holding it.
    connect(m_addDialog, &FormDialog::submitted, this, [this] { saveClass(); });
    connect(m_bulkDialog, &FormDialog::submitted, this, [this] { saveBulk(); });
    connect(m_editDialog, &FormDialog::submitted, this, [this] { saveEdit(); });
    connect(m_formMasterDialog, &FormDialog::submitted, this, [this] { saveFormMaster(); });
    // loadClasses reads both of these paths, so one reload serves a change to either. The choice
    // lists are not read again here.
    auto *refreshing = new ListRefresh(
        queue, school, { ClassesRules::classesList().path, ClassesRules::formMasterHistory().path }, this);
    connect(refreshing, &ListRefresh::reloadWanted, this, [this] { loadClasses(false); });

    // Comes last because the reads run at once up to their first wait, and that part already uses
    // the error banner and the grid.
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
    m_sectionFilter->addItem(u"All Sections"_s, ClassesRules::allSections);
    auto *label = new QLabel(u"Section:"_s, bar);
    label->setBuddy(m_sectionFilter);
    layout->addWidget(m_search, 1);
    layout->addWidget(label);
    layout->addWidget(m_sectionFilter);
    // Connected after the first item is added. Adding to an empty combo box changes its current
    // index, which would call applyFilter before the constructor has made m_grid.
    connect(m_search, &QLineEdit::textChanged, this, &ClassesPage::applyFilter);
    connect(m_sectionFilter, &QComboBox::currentIndexChanged, this, &ClassesPage::applyFilter);
    return bar;
}

void ClassesPage::applyFilter()
{
    // The matcher holds copies of both filter values, so it never reads the widgets later. Each
    // change of text or section therefore has to set a new matcher.
    m_grid->setMatcher([search = m_search->text().trimmed(),
                        section = m_sectionFilter->currentData().toString()](const QJsonObject &record) {
        return ClassesRules::matches(record, search, section);
    });
}

// Rebuilds the filter from m_sections and hands the same list to the add and bulk forms. The edit
// form gets its sections in openEdit instead.
void ClassesPage::offerSections()
{
    // Read before clear() drops the items, so the user's choice outlives a reload.
    const QString chosen = m_sectionFilter->currentData().toString();
    {
        // Clearing and refilling would signal index changes and filter on half-built choices. The
        // blocker ends with this scope, and applyFilter then runs once below.
        const QSignalBlocker quiet(m_sectionFilter);
        m_sectionFilter->clear();
        m_sectionFilter->addItem(u"All Sections"_s, ClassesRules::allSections);
        for (const QJsonValue &section : m_sections) {
            const QString name = ClassesRules::sectionName(section);
            m_sectionFilter->addItem(name, name);
        }
        // findData gives -1 when the chosen section is no longer in the list, and max(0, -1)
        // selects item 0, "All Sections". A section now at index 2 stays chosen at 2.
        m_sectionFilter->setCurrentIndex(std::max(0, m_sectionFilter->findData(chosen)));
    }
    applyFilter();
    m_addDialog->setSections(m_sections);
    m_bulkDialog->setSections(m_sections);
}

// Speaks for the class list alone: the result of the history read does not reach the banner or the
// notice.
void ClassesPage::showErrorAndNotice()
{
    errorBanner()->setMessage(m_classesLoad.error);
    offlineNotice()->showFor(m_classesLoad.fromOfflineCache, m_classesLoad.cachedAt);
}

QCoro::Task<> ClassesPage::reloadAll(bool showLoading)
{
    // The page may be destroyed during the waits below. The guard lives in the coroutine and tells
    // whether members may still be used.
    QPointer<ClassesPage> self(this);
    showRefreshing(true);
    auto classes = loadClasses(showLoading);
    auto sections = loadChoices(AcademicPeriodRules::sectionsList(), &ClassesPage::m_sections);
    auto teachers = loadTeachers();
    auto sessions = loadChoices(AcademicPeriodRules::sessionsList(), &ClassesPage::m_sessions);
    auto terms = loadChoices(AcademicPeriodRules::termsList(), &ClassesPage::m_terms);
    // All five reads are already running, so the order of these waits does not matter. The
    // refreshing sign goes off when the slowest has ended.
    co_await classes;
    co_await sections;
    co_await teachers;
    co_await sessions;
    co_await terms;
    if (!self)
        co_return;
    showRefreshing(false);
}

QCoro::Task<> ClassesPage::loadClasses(bool showLoading)
{
    const LoadRunning running(this);
    errorBanner()->setMessage({});
    if (showLoading)
        m_grid->showLoading();
    auto reading = loadList(api(), ClassesRules::classesList());
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    m_classesLoad = std::move(load);
    // The reply holds groups, while the grid, its matcher and the card actions work on one record
    // per arm.
    const QJsonArray classes = ClassesRules::flattenGroups(m_classesLoad.records);
    // The grid is left alone until this second read ends, so new cards appear together with their
    // form masters.
    auto history = loadList(api(), ClassesRules::formMasterHistory());
    const ListLoad masters = co_await history;
    if (running.screenGone())
        co_return;
    // No value means the history could not be read. An empty hash means it was read and names
    // nobody, so the two must stay apart.
    m_classes = ClassesRules::withFormMasters(
        classes,
        masters.error.isEmpty() ? std::optional(ClassesRules::formMasters(masters.records)) : std::nullopt);
    m_grid->setRecords(m_classes);
    showErrorAndNotice();
}

// The target member pointer lets one coroutine fill sections, sessions or terms, as with
// &ClassesPage::m_terms.
QCoro::Task<> ClassesPage::loadChoices(ListRequest request, QJsonArray ClassesPage::*target)
{
    const LoadRunning running(this);
    auto reading = loadList(api(), request);
    const ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    if (load.error.isEmpty())
        this->*target = load.records;
    if (target == &ClassesPage::m_sections)
        offerSections();
    // The lists arrive in any order, so the form gets all three each time. Those still on their
    // way are passed as they stand, empty on the first load.
    m_formMasterDialog->setChoices(m_teachers, m_sessions, m_terms);
}

// Separate from loadChoices because teachersOnly needs the whole load, not just its records.
QCoro::Task<> ClassesPage::loadTeachers()
{
    const LoadRunning running(this);
    auto reading = loadList(api(), ClassesRules::teachersList());
    const ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    if (load.error.isEmpty())
        m_teachers = ClassesRules::teachersOnly(load);
    m_formMasterDialog->setChoices(m_teachers, m_sessions, m_terms);
}

void ClassesPage::openEdit(const QJsonObject &schoolClass)
{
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
    box->setDefaultButton(QMessageBox::No);
    // open() returns at once and the answer comes later, so the record is captured by copy. Any
    // result but Yes leaves the class alone.
    connect(box, &QMessageBox::finished, this, [this, schoolClass](int answer) {
        if (answer == QMessageBox::Yes)
            deleteClass(schoolClass);
    });
    box->open();
}

// The write and the fallback text are taken by value, so the coroutine owns them after the caller
// has returned. Without an outcome nothing is read again.
QCoro::Task<> ClassesPage::sendClassForm(FormDialog *form, WriteDescriptor write, QString refusalFallback)
{
    auto sending = sendFormWrite(form, std::move(write), std::move(refusalFallback));
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await loadClasses(false);
}

// Not a coroutine itself: it reads the form's fields at once, before sending starts, and passes on
// the task of sendClassForm. The other form saves work the same way.
QCoro::Task<> ClassesPage::saveClass()
{
    return sendClassForm(m_addDialog,
                         ClassesRules::createClassWrite(m_addDialog->sectionId(), m_addDialog->code(),
                                                        m_addDialog->subclass()),
                         u"Could not create class arm."_s);
}

QCoro::Task<> ClassesPage::saveBulk()
{
    return sendClassForm(
        m_bulkDialog,
        ClassesRules::bulkArmsWrite(m_bulkDialog->section(), m_bulkDialog->code(), m_bulkDialog->arms()),
        u"Could not generate bulk class arms."_s);
}

QCoro::Task<> ClassesPage::saveEdit()
{
    return sendClassForm(m_editDialog,
                         ClassesRules::editClassWrite(m_editDialog->classId(), m_editDialog->section(),
                                                      m_editDialog->code(), m_editDialog->subclass(),
                                                      m_editDialog->label()),
                         u"Could not update class arm."_s);
}

QCoro::Task<> ClassesPage::saveFormMaster()
{
    return sendClassForm(
        m_formMasterDialog,
        ClassesRules::assignFormMasterWrite(m_formMasterDialog->classId(), m_formMasterDialog->teacherId(),
                                            m_formMasterDialog->sessionId(), m_formMasterDialog->termId(),
                                            m_formMasterDialog->label(), m_formMasterDialog->teacherName()),
        u"Could not assign form master."_s);
}

// Takes its own copy of the record, as the caller's may end while the write is under way.
QCoro::Task<> ClassesPage::deleteClass(QJsonObject schoolClass)
{
    auto sending = runRowWrite(ClassesRules::deleteClassWrite(schoolClass.value("_id"_L1).toString(),
                                                              ClassesRules::classLabel(schoolClass)),
                               u"Could not delete class arm."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await loadClasses(false);
}
