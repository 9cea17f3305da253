/*
 * Shows the weekly periods of one class arm for a term and lets the user change them in memory,
 * save them or print them. The choosers write their ids into m_choice, loadWeek turns that choice
 * into m_slots and m_version, and showWeek rebuilds the day cards from m_slots. Adding or removing
 * a period changes m_slots and sets m_unsaved, which stands behind the question asked before
 * another week replaces the grid. Loading and saving are coroutines, so an answer can arrive after
 * the page has closed or the choice has moved on, and the code checks for this before using one.
 */
#include "academic/timetable/timetablepage.h"

#include "academic/classes/classesrules.h"
#include "academic/period/academicperiodrules.h"
#include "academic/timetable/addslotdialog.h"
#include "academic/timetable/timetablecells.h"
#include "assets/assets.h"
#include "core/errortext.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/errorbanner.h"
#include "kit/icontint.h"
#include "kit/loadingindicator.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordchooser.h"
#include "kit/writenotice.h"
#include "workspace/printhost.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the constructor and the timer in save, which puts this text back after "Saved!".
const QString saveText = QStringLiteral("Save Timetable");
constexpr int SavedShownMs = 3000;
const DiscardQuestion discardPeriods { QStringLiteral("Unsaved periods"),
                                       QStringLiteral("The periods you added or removed have not been saved. "
                                                      "Discard them?"),
                                       QStringLiteral("discardPeriodsQuestion") };

QString sessionText(const QJsonObject &session)
{
    return session.value("session"_L1).toString();
}

QString termText(const QJsonObject &term)
{
    return term.value("term"_L1).toString();
}

// The section's subjects and those taught in every section, whatever the reply held.
QJsonArray subjectsOf(const QJsonArray &subjects, const QString &sectionId)
{
    QJsonArray kept;
    for (const QJsonValue &subject : subjects) {
        const QJsonValue section = subject.toObject().value("section"_L1);
        // A subject's section arrives either as an embedded record or as a plain id, and a missing
        // one reads as an empty string. For section "s1", subjects with {"_id": "s1"}, "s1" or no
        // section are kept, and one with "s2" is dropped.
        const QString id
            = section.isObject() ? section.toObject().value("_id"_L1).toString() : section.toString();
        if (id.isEmpty() || id == sectionId)
            kept.append(subject);
    }
    return kept;
}

} // namespace

TimetablePage::TimetablePage(ApiClient &api, MutationQueue &queue, SchoolStore &school, PrintHost &printHost,
                             QWidget *parent)
    : ScreenPage(
        api, queue,
        { u"◷"_s, u"Class Timetable & Daily Schedule"_s, u"Weekly class routines and period breakdown"_s },
        parent)
    , m_school(school)
    , m_printHost(printHost)
{
    setObjectName(u"timetablePage"_s);
    QPushButton *refresh = addRefreshAction(u"refreshTimetable"_s, {}, u"Refresh timetable"_s);
    m_print = Buttons::secondary(u"Print Schedule"_s, header());
    m_print->setObjectName(u"printSchedule"_s);
    m_add = Buttons::secondary(u"Add Period Slot"_s, header());
    m_add->setObjectName(u"addPeriodSlot"_s);
    m_add->setIcon(IconTint::icon(Assets::icon(u"plus"_s), Colors::indigo));
    m_save = Buttons::primary(saveText, header());
    m_save->setObjectName(u"saveTimetable"_s);
    for (QPushButton *button : { m_print, m_add, m_save })
        header()->addAction(button);
    shell()->addWidget(makeChoosers());

    addErrorBanner();
    m_unavailable = new ErrorBanner(this);
    m_unavailable->setObjectName(u"timetableUnavailable"_s);
    shell()->addWidget(m_unavailable);
    addOfflineNotice();
    addWriteNotice();

    m_faces = new QStackedWidget(this);
    // The loading indicator has to be the first page of the stack, since loadWeek brings it up by
    // index 0.
    m_faces->addWidget(new LoadingIndicator(u"Loading timetable…"_s, m_faces));
    m_week = new QWidget(m_faces);
    m_days = new QHBoxLayout(m_week);
    m_days->setContentsMargins(0, 0, 0, 0);
    m_days->setSpacing(12);
    m_faces->addWidget(m_week);
    m_faces->setCurrentWidget(m_week);
    shell()->addWidget(m_faces);
    shell()->contentLayout()->addStretch();

    m_addDialog = new AddSlotDialog(this);

    // A refresh reads the week again and so replaces the periods on the grid, which is why it asks
    // first just as a chooser does.
    connect(refresh, &QPushButton::clicked, this, [this] { askBeforeLeaving([this] { loadWeek(true); }); });
    connect(m_add, &QPushButton::clicked, m_addDialog, &FormDialog::open);
    connect(m_addDialog, &FormDialog::submitted, this, &TimetablePage::addSlot);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_print, &QPushButton::clicked, this, &TimetablePage::print);

    showWeek();
    showButtons();
    // Comes last because a coroutine's body runs up to its first wait within this call, and its
    // later steps use the choosers, the dialog and the stack built above. Until the lists arrive,
    // the page shows the day cards drawn by showWeek.
    loadChoices();
}

QWidget *TimetablePage::makeChoosers()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_section = addChooser(layout, u"Section:"_s, u"timetableSection"_s);
    m_class = addChooser(layout, u"Class Arm:"_s, u"timetableClass"_s);
    m_session = addChooser(layout, u"Session:"_s, u"timetableSession"_s);
    m_term = addChooser(layout, u"Term:"_s, u"timetableTerm"_s);
    layout->addStretch();
    return bar;
}

QComboBox *TimetablePage::addChooser(QHBoxLayout *layout, const QString &label, const QString &name)
{
    auto *chooser = new QComboBox(layout->parentWidget());
    chooser->setObjectName(name);
    chooser->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    chooser->setMinimumContentsLength(8);
    auto *caption = new QLabel(label, layout->parentWidget());
    caption->setBuddy(chooser);
    layout->addWidget(caption);
    layout->addWidget(chooser);
    // The activated signal comes from the user's picks only, not from changes made in code, so
    // showChoice and the fill calls can move a chooser without starting another load.
    connect(chooser, &QComboBox::activated, this, [this, chooser] { onChooserActivated(chooser); });
    return chooser;
}

QList<QWidget *> TimetablePage::dayCards() const
{
    QList<QWidget *> cards;
    // While the loading indicator is up, the cards in the layout belong to the week being
    // replaced, so none are reported.
    if (m_faces->currentWidget() != m_week)
        return cards;
    for (int index = 0; index < m_days->count(); ++index)
        cards.append(m_days->itemAt(index)->widget());
    return cards;
}

void TimetablePage::askBeforeLeaving(std::function<void()> leave)
{
    askToDiscard(this, m_unsaved, discardPeriods, [this, leave = std::move(leave)] {
        // Cleared before leave runs, as the edits are given up at this point whatever leave goes
        // on to load.
        m_unsaved = false;
        leave();
    });
}

void TimetablePage::onChooserActivated(QComboBox *chooser)
{
    // Must be read before showChoice, which moves the chooser back to the stored id. With A on the
    // grid and B picked, wanted holds B, the chooser returns to A, and B is set again only once
    // leaving is agreed.
    const QString wanted = RecordChooser::chosenId(chooser);
    // Until the user agrees, the choosers show the week whose periods are on the grid.
    showChoice();
    askBeforeLeaving([this, chooser, wanted] {
        RecordChooser::choose(chooser, wanted);
        applyChooser(chooser);
    });
}

// Stores the new id and refreshes the choosers that depend on it before reading the week. A new
// section drops the class arm, which belonged to the old one, and brings other subjects; a new
// session replaces the term with that session's default. The field in m_choice is set first
// because offerClasses, loadSubjects and offerTerms read it from there.
void TimetablePage::applyChooser(QComboBox *chooser)
{
    const QString id = RecordChooser::chosenId(chooser);
    if (chooser == m_section) {
        m_choice.section = id;
        m_choice.schoolClass.clear();
        offerClasses();
        loadSubjects();
    } else if (chooser == m_class) {
        m_choice.schoolClass = id;
    } else if (chooser == m_session) {
        m_choice.session = id;
        offerTerms(TimetableRules::defaultTerm(TimetableRules::termsOfSession(m_terms, m_sessions, id),
                                               m_school.currentTerm()));
    } else {
        m_choice.term = id;
    }
    loadWeek(true);
}

void TimetablePage::showChoice()
{
    RecordChooser::choose(m_section, m_choice.section);
    RecordChooser::choose(m_class, m_choice.schoolClass);
    RecordChooser::choose(m_session, m_choice.session);
    RecordChooser::choose(m_term, m_choice.term);
}

void TimetablePage::offerClasses()
{
    const QJsonArray offered = TimetableRules::classesOfSection(m_classes, m_choice.section);
    RecordChooser::fill(m_class, u"Select class arm"_s, offered, ClassesRules::classLabel,
                        m_choice.schoolClass);
    // When the remembered class arm is not among those offered, as after a change of section, the
    // first one offered is taken.
    if (RecordChooser::chosenId(m_class).isEmpty() && !offered.isEmpty())
        RecordChooser::choose(m_class, offered.first().toObject().value("_id"_L1).toString());
    // Read back from the chooser so that m_choice matches what is shown; with no class arms to
    // offer it becomes empty, and showButtons then disables adding and saving.
    m_choice.schoolClass = RecordChooser::chosenId(m_class);
    showButtons();
}

void TimetablePage::offerTerms(const QString &wanted)
{
    RecordChooser::fill(m_term, u"Select term"_s,
                        TimetableRules::termsOfSession(m_terms, m_sessions, m_choice.session), termText,
                        wanted);
    m_choice.term = RecordChooser::chosenId(m_term);
}

// Fills only the empty parts of the choice with defaults, then reads each part back from its
// chooser. The session must be settled before the terms and the section before the class arms,
// since each second list is filtered by the first.
void TimetablePage::applyDefaults()
{
    if (m_choice.session.isEmpty())
        m_choice.session = TimetableRules::defaultSession(m_sessions, m_school.currentSession());
    RecordChooser::fill(m_session, u"Select session"_s, m_sessions, sessionText, m_choice.session);
    m_choice.session = RecordChooser::chosenId(m_session);
    offerTerms(
        m_choice.term.isEmpty() ? TimetableRules::defaultTerm(
            TimetableRules::termsOfSession(m_terms, m_sessions, m_choice.session), m_school.currentTerm())
                                : m_choice.term);
    if (m_choice.section.isEmpty() && !m_sections.isEmpty())
        m_choice.section = m_sections.first().toObject().value("_id"_L1).toString();
    RecordChooser::fill(m_section, u"Select section"_s, m_sections, ClassesRules::sectionName,
                        m_choice.section);
    m_choice.section = RecordChooser::chosenId(m_section);
    offerClasses();
}

void TimetablePage::showWeek()
{
    while (QLayoutItem *item = m_days->takeAt(0)) {
        // takeAt hands the layout item over, and deleting the item does not delete its widget, so
        // both have to go.
        delete item->widget();
        delete item;
    }
    const TimetableCells::Remove remove = m_weekAvailable
        ? TimetableCells::Remove([this](qsizetype position) { removeSlot(position); })
        : nullptr;
    for (const QString &day : TimetableRules::schoolDays())
        m_days->addWidget(TimetableCells::dayCard(day, m_slots, remove, m_week), 1);
}

// Has to be called after each change to the class arm, m_weekAvailable or m_saving, as nothing
// else updates these two buttons.
void TimetablePage::showButtons()
{
    const bool classChosen = !m_choice.schoolClass.isEmpty();
    m_add->setEnabled(classChosen && m_weekAvailable);
    m_save->setEnabled(classChosen && m_weekAvailable && !m_saving);
}

void TimetablePage::addSlot()
{
    // The dialog's values are read before closeAndClear, which empties its subject.
    m_slots.append(TimetableRules::newSlot(m_addDialog->day(), m_addDialog->start(), m_addDialog->end(),
                                           m_addDialog->subjectName()));
    m_unsaved = true;
    m_addDialog->closeAndClear();
    showWeek();
}

void TimetablePage::removeSlot(qsizetype position)
{
    m_slots = TimetableRules::withoutSlot(m_slots, position);
    m_unsaved = true;
    // The remove buttons carry positions in m_slots, so the cards are rebuilt after a removal:
    // once position 2 is gone, the period that was at 3 is at 2.
    showWeek();
}

QString TimetablePage::classLabel() const
{
    // Index 0 is the "Select class arm" prompt and an empty chooser has index -1, so neither is
    // taken for a class name.
    return m_class->currentIndex() > 0 ? m_class->currentText() : QString();
}

// Prints m_slots as they stand on the grid, including changes not yet saved.
void TimetablePage::print()
{
    auto document = std::make_shared<QTextDocument>();
    document->setHtml(TimetableRules::printHtml(u"Class Timetable: "_s + classLabel(),
                                                m_session->currentText() + u" • "_s + m_term->currentText()
                                                    + u" term • "_s + m_section->currentText(),
                                                m_slots));
    m_printHost.print({ PrintHost::documentPage(document) }, u"Timetable "_s + classLabel());
}

QCoro::Task<> TimetablePage::loadChoices()
{
    const LoadRunning running(this);
    // These three loads are started before the first wait, so none has to wait for another to
    // finish before it begins.
    auto sessions = loadList(api(), AcademicPeriodRules::sessionsList());
    auto terms = loadList(api(), AcademicPeriodRules::termsList());
    auto sections = loadList(api(), AcademicPeriodRules::sectionsList());
    const ListLoad sessionsLoad = co_await sessions;
    const ListLoad termsLoad = co_await terms;
    const ListLoad sectionsLoad = co_await sections;
    auto classes = loadList(api(), ClassesRules::classesList());
    const ListLoad classesLoad = co_await classes;
    if (running.screenGone())
        co_return;
    m_sessions = sessionsLoad.records;
    m_terms = termsLoad.records;
    m_sections = sectionsLoad.records;
    m_classes = ClassesRules::flattenGroups(classesLoad.records);
    // Sets m_choice from the four lists just stored, so it has to run before the two loads below,
    // which read the choice.
    applyDefaults();
    loadSubjects();
    loadWeek(true);
}

QCoro::Task<> TimetablePage::loadSubjects()
{
    const LoadRunning running(this);
    const QString section = m_choice.section;
    auto reading = loadList(api(), TimetableRules::subjectsList(section));
    const ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    // An answer for a section the user has since left is dropped; otherwise a slow reply could put
    // the old section's subjects in the dialog.
    if (section == m_choice.section)
        m_addDialog->setSubjects(subjectsOf(load.records, section));
}

QCoro::Task<> TimetablePage::loadWeek(bool showLoading)
{
    // Numbers the reads so that only the latest may fill the grid: if read 4 is still waiting when
    // a new term starts read 5, the answer to 4 is ignored. The count rises before the
    // completeness check, so an older answer cannot fill a grid that was just emptied.
    const int read = ++m_weekRead;
    errorBanner()->setMessage({});
    m_unavailable->setMessage({});
    m_unsaved = false;
    // Without a complete choice there is nothing to ask the server for, so the grid is emptied,
    // the version goes back to 0 and no request is made.
    if (!m_choice.isComplete()) {
        m_slots = {};
        m_version = 0;
        m_weekAvailable = true;
        m_faces->setCurrentWidget(m_week);
        showWeek();
        showButtons();
        co_return;
    }
    const LoadRunning running(this);
    showRefreshing(true);
    // The reload after a save passes false, which leaves the week visible while it is read again.
    if (showLoading)
        m_faces->setCurrentIndex(0);
    auto reading = loadList(api(), TimetableRules::timetableList(m_choice));
    const ListLoad load = co_await reading;
    if (running.screenGone() || read != m_weekRead)
        co_return;
    showRefreshing(false);
    // Another class's or term's week, kept for another query, is never shown as this one.
    m_weekAvailable = !load.offlineApproximate;
    // An unavailable week is shown as an empty one, and save refuses to run in that state, so the
    // blank grid cannot overwrite the real timetable.
    const TimetableRules::Week week
        = m_weekAvailable ? TimetableRules::weekFrom(load.records) : TimetableRules::Week();
    m_slots = week.slots;
    m_version = week.version;
    errorBanner()->setMessage(load.error);
    if (!m_weekAvailable)
        m_unavailable->setMessage(
            u"This class's timetable for this term is not on this computer. Connect to the "
            u"internet to see or change it."_s);
    // The offline notice is for a cached copy of this very week; when the week is unavailable, the
    // banner above explains that instead.
    offlineNotice()->showFor(load.fromOfflineCache && m_weekAvailable, load.cachedAt);
    m_faces->setCurrentWidget(m_week);
    showWeek();
    showButtons();
}

QCoro::Task<> TimetablePage::save()
{
    if (!m_choice.isComplete() || !m_weekAvailable || m_saving)
        co_return;
    // The page may be deleted while the write is under way, so self is tested before any member is
    // touched again.
    QPointer<TimetablePage> self(this);
    m_saving = true;
    errorBanner()->setMessage({});
    writeNotice()->clear();
    showButtons();
    // A copy, because the user may choose another week during the wait; it is compared with
    // m_choice afterwards.
    const TimetableRules::Choice saved = m_choice;
    auto sending = queue().run(api(), TimetableRules::saveWrite(saved, m_version, m_slots, classLabel()));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    // Reset before the result is looked at, so that a failed save can be tried again. On failure
    // m_slots and m_unsaved are left alone.
    m_saving = false;
    showButtons();
    if (!result) {
        errorBanner()->setMessage(errorText(result.error(), u"Could not save timetable."_s));
        co_return;
    }
    // From here on the version, the unsaved mark and the messages concern the week on screen, so a
    // save that finishes after the user moved to another week must not change them.
    if (saved != m_choice)
        co_return;
    m_unsaved = false;
    // If the week was read at version 3, the queued save carries 3 and the next one 4. There is no
    // reload here, since the server does not have the change yet.
    if (result.value().pending) {
        // The next save builds on this one, which the server will have applied by then.
        ++m_version;
        writeNotice()->showQueued(
            u"Saved on this computer. The timetable will be sent when the connection returns."_s);
        co_return;
    }
    m_save->setText(u"Saved!"_s);
    // With the button as the timer's context, the call is dropped if the button is deleted within
    // the three seconds.
    QTimer::singleShot(SavedShownMs, m_save, [button = m_save] { button->setText(saveText); });
    // Reads the saved week back so that the next save starts from the version the server now
    // reports.
    auto reloading = loadWeek(false);
    co_await reloading;
}
