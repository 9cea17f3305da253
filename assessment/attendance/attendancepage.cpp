/*
 * Shows one class's attendance either as a daily register that can be marked and saved, or as a
 * summary over a range of dates. The constructor builds the bar and a stack of faces, then loads
 * the classes; each later change of class, day, range or mode ends in reload(), which starts the
 * load for the current mode. The fields m_classId, m_date, m_from, m_to and m_mode hold the
 * accepted choice, and showChoice() writes them back into the controls. Loads and saves are
 * coroutines, so after each wait they check that the page still exists and that their answer is
 * still wanted.
 */
#include "assessment/attendance/attendancepage.h"

#include "assessment/attendance/attendancecells.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/datefield.h"
#include "kit/emptystate.h"
#include "kit/errorbanner.h"
#include "kit/listload.h"
#include "kit/loadingindicator.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordchooser.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int RegisterPageSize = 100;
const DiscardQuestion discardMarks {
    u"Unsaved marks"_s, u"The marks you made on this register have not been saved. Discard them?"_s,
    u"discardMarksQuestion"_s
};

// If the resource cannot be opened the result is an empty style sheet, and the page works without
// its own styling.
QString screenStyle()
{
    QFile file(u":/assessment/attendance.qss"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString saveText(bool taken)
{
    return taken ? u"Update register"_s : u"Save register"_s;
}

// The name serves both as the object name and as the accessible name of the inner editor, so
// changing the wording changes both.
DateField *namedDateField(const QString &name, QWidget *parent)
{
    auto *field = new DateField(parent);
    field->setObjectName(name);
    field->editor()->setAccessibleName(name);
    field->setFixedWidth(190);
    return field;
}

// The list must hold at least one widget, since first() becomes the label's buddy. The Maximum
// policy keeps the box from growing beyond its size hint, which leaves spare width to the stretch
// at the end of the bar.
QWidget *captioned(const QString &caption, const QList<QWidget *> &widgets, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *label = new QLabel(caption, box);
    label->setBuddy(widgets.first());
    layout->addWidget(label);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

} // namespace

// The order matters. m_faces must exist before makeRegisterFace(), which uses it as parent, and
// the bar, banners and faces must exist before loadClasses(), which runs at once up to its first
// wait and later writes to them.
AttendancePage::AttendancePage(ApiClient &api, MutationQueue &queue, const QJsonObject &user,
                               const QDate &today, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
    , m_allClasses(AttendanceRules::seesAllClasses(user))
    , m_today(today)
    , m_date(today)
{
    setObjectName(u"attendancePage"_s);
    std::tie(m_from, m_to) = AttendanceRules::defaultRange(today);
    setStyleSheet(screenStyle());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);
    shell->addWidget(new PageHeader(u"✓"_s, u"Attendance"_s,
                                    u"Take the daily class register and see attendance over time"_s, this));
    m_error = new ErrorBanner(this);
    shell->addWidget(m_error);
    m_success = new WriteNotice(this);
    shell->addWidget(m_success);
    shell->addWidget(makeBar());
    m_offline = new OfflineNotice(this);
    shell->addWidget(m_offline);

    m_faces = new QStackedWidget(this);
    m_loadingClasses = new LoadingIndicator(u"Loading classes…"_s, m_faces);
    m_loadingClasses->setObjectName(u"loadingClasses"_s);
    // An empty class list means different things: someone who sees all classes has to create one,
    // while anyone else has to be assigned one.
    m_noClasses = m_allClasses
        ? new EmptyState(u"No classes yet"_s, u"Create classes first."_s, {}, m_faces)
        : new EmptyState(
            u"No class assigned"_s,
            u"Only class teachers take attendance. Ask your admin officer to assign you a class."_s, {},
            m_faces);
    m_noClasses->setObjectName(u"noClasses"_s);
    m_selectClass
        = new EmptyState(u"Select a class"_s, u"Choose a class to take or view its register."_s, {}, m_faces);
    m_selectClass->setObjectName(u"selectClass"_s);
    m_registerFace = makeRegisterFace();
    m_summaryTable = new RecordTable(
        { u"Loading summary…"_s, u"No attendance yet"_s,
          u"Summaries appear once registers have been taken (needs to have been viewed online once to work "
          u"offline)."_s },
        AttendanceCells::summaryColumns(), m_faces);
    m_summaryTable->setObjectName(u"summaryFace"_s);
    m_summaryTable->setPageSize(RegisterPageSize);
    for (QWidget *face :
         { static_cast<QWidget *>(m_loadingClasses), static_cast<QWidget *>(m_noClasses),
           static_cast<QWidget *>(m_selectClass), m_registerFace, static_cast<QWidget *>(m_summaryTable) })
        m_faces->addWidget(face);
    shell->addWidget(m_faces);
    shell->contentLayout()->addStretch();

    // Puts the starting choice into the controls: register mode, today and the default range, with
    // no class chosen.
    showChoice();
    showFace(m_loadingClasses);
    loadClasses();
}

QWidget *AttendancePage::makeBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"attendanceBar"_s);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_classes = new QComboBox(bar);
    m_classes->setObjectName(u"attendanceClass"_s);
    m_classes->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_classes->setMinimumContentsLength(12);
    layout->addWidget(captioned(u"Class"_s, { m_classes }, bar));

    m_registerMode = new QPushButton(u"Daily register"_s, bar);
    m_summaryMode = new QPushButton(u"Summary"_s, bar);
    // The group is exclusive by default, so checking one mode button unchecks the other.
    auto *modes = new QButtonGroup(bar);
    for (QPushButton *button : { m_registerMode, m_summaryMode }) {
        button->setObjectName(u"modeButton"_s);
        button->setCheckable(true);
        modes->addButton(button);
        layout->addWidget(button);
    }
    m_registerMode->setChecked(true);

    m_dateField = namedDateField(u"Date"_s, bar);
    m_dateBox = captioned(u"Date"_s, { m_dateField }, bar);
    layout->addWidget(m_dateBox);
    m_fromField = namedDateField(u"From"_s, bar);
    m_toField = namedDateField(u"To"_s, bar);
    auto *toCaption = new QLabel(u"To"_s, bar);
    toCaption->setBuddy(m_toField);
    m_rangeBox = captioned(u"From"_s, { m_fromField, toCaption, m_toField }, bar);
    layout->addWidget(m_rangeBox);
    layout->addStretch();

    // activated and clicked come only from the user, not from setting a choice or check in code,
    // so showChoice() can reset these controls without starting another change.
    connect(m_classes, &QComboBox::activated, this, &AttendancePage::onClassActivated);
    connect(m_registerMode, &QPushButton::clicked, this, [this] { setMode(Mode::Register); });
    connect(m_summaryMode, &QPushButton::clicked, this, [this] { setMode(Mode::Summary); });
    connect(m_dateField, &DateField::edited, this, &AttendancePage::onDateEdited);
    connect(m_fromField, &DateField::edited, this, &AttendancePage::onRangeEdited);
    connect(m_toField, &DateField::edited, this, &AttendancePage::onRangeEdited);
    return bar;
}

QWidget *AttendancePage::makeRegisterFace()
{
    auto *face = new QWidget(m_faces);
    face->setObjectName(u"registerFace"_s);
    auto *layout = new QVBoxLayout(face);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_registerTools = new QWidget(face);
    auto *tools = new QHBoxLayout(m_registerTools);
    tools->setContentsMargins(0, 0, 0, 0);
    m_statusLine = new QLabel(m_registerTools);
    m_statusLine->setObjectName(u"registerStatus"_s);
    m_statusLine->setTextFormat(Qt::PlainText);
    m_reload = Buttons::secondary(u"Reload"_s, m_registerTools);
    m_reload->setObjectName(u"reloadRegister"_s);
    m_markAll = Buttons::secondary(u"Mark all present"_s, m_registerTools);
    m_markAll->setObjectName(u"markAllPresent"_s);
    tools->addWidget(m_statusLine, 1);
    tools->addWidget(m_reload);
    tools->addWidget(m_markAll);
    layout->addWidget(m_registerTools);

    // The table keeps no marks of its own. Its buttons read and write m_marks through these two
    // functions, which capture the page; the table is a descendant of the page and so does not
    // outlive it.
    const AttendanceCells::Marking marking {
        [this](const QString &studentId) { return m_marks.value(studentId); },
        [this](const QString &studentId, const QString &status) { setMark(studentId, status); },
    };
    m_registerTable = new RecordTable(
        { u"Loading register…"_s, u"No students"_s,
          u"There are no active students in this class (or none saved for offline use)."_s },
        AttendanceCells::registerColumns(marking), face);
    m_registerTable->setObjectName(u"registerTable"_s);
    m_registerTable->setPageSize(RegisterPageSize);
    layout->addWidget(m_registerTable);

    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    m_save = Buttons::primary(saveText(false), face);
    m_save->setObjectName(u"saveRegister"_s);
    saveRow->addWidget(m_save);
    layout->addLayout(saveRow);

    // Reloading throws away the marks on screen, so it asks first, as a change of class or day
    // does.
    connect(m_reload, &QPushButton::clicked, this, [this] { askBeforeLeaving([this] { reload(); }); });
    connect(m_markAll, &QPushButton::clicked, this, &AttendancePage::markAllPresent);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    return face;
}

// Gives the object name of the current face, one of loadingClasses, noClasses, selectClass,
// registerFace and summaryFace. Those names must stay in step with the ones set while building.
QString AttendancePage::faceShown() const
{
    return m_faces->currentWidget()->objectName();
}

void AttendancePage::showFace(QWidget *face)
{
    m_faces->setCurrentWidget(face);
}

// The step that loses marks runs only inside the callback, so a refusal leaves marks and m_unsaved
// as they were. The function is moved into the lambda so that it is still there if the answer
// comes after this method has returned.
void AttendancePage::askBeforeLeaving(std::function<void()> leave)
{
    askToDiscard(this, m_unsaved, discardMarks, [this, leave = std::move(leave)] {
        m_unsaved = false;
        leave();
    });
}

void AttendancePage::afterDiscardQuestion(const std::function<void()> &change)
{
    // Until the user agrees, the bar shows what the marks on screen belong to.
    showChoice();
    askBeforeLeaving(change);
}

// Copies the accepted choice into every control of the bar. The limits of the range fields depend
// on each other: with 3 to 10 May chosen and today 20 May, From takes days up to 10 May and To
// takes 3 to 20 May. Call it after changing any of these fields, or the bar shows an old choice.
void AttendancePage::showChoice()
{
    RecordChooser::choose(m_classes, m_classId);
    m_registerMode->setChecked(m_mode == Mode::Register);
    m_summaryMode->setChecked(m_mode == Mode::Summary);
    m_dateBox->setVisible(m_mode == Mode::Register);
    m_rangeBox->setVisible(m_mode == Mode::Summary);
    m_dateField->setRange(DateField::defaultEarliest, m_today);
    m_dateField->setDate(m_date);
    m_fromField->setRange(DateField::defaultEarliest, m_to);
    m_fromField->setDate(m_from);
    m_toField->setRange(m_from, m_today);
    m_toField->setDate(m_to);
}

void AttendancePage::onClassActivated()
{
    const QString wanted = RecordChooser::chosenId(m_classes);
    // activated also fires when the same class is picked again; returning here keeps the marks and
    // avoids a needless read.
    if (wanted == m_classId)
        return;
    // The id is captured because showChoice() puts the combo box back to the old class before the
    // question, so it could no longer be read from there.
    afterDiscardQuestion([this, wanted] {
        m_classId = wanted;
        showChoice();
        reload();
    });
}

void AttendancePage::onDateEdited()
{
    if (m_dateField->isUnreadable())
        return;
    // An emptied field goes back to today.
    const QDate wanted = m_dateField->date().value_or(m_today);
    // Writing the day back fills in an emptied field when today is already the day shown, without
    // a reload.
    if (wanted == m_date) {
        m_dateField->setDate(m_date);
        return;
    }
    afterDiscardQuestion([this, wanted] {
        m_date = wanted;
        showChoice();
        reload();
    });
}

// No question is asked here: the range fields show only in summary mode, and entering it has
// already asked about unsaved marks and cleared the flag.
void AttendancePage::onRangeEdited()
{
    // An emptied or unreadable field leaves the range as it was.
    const QDate from = m_fromField->date().value_or(m_from);
    const QDate to = m_toField->date().value_or(m_to);
    if (m_fromField->isUnreadable() || m_toField->isUnreadable())
        return;
    // Has to be worked out before the assignments below, which would make both sides equal.
    const bool changed = from != m_from || to != m_to;
    // A range is accepted only if it is in order and does not reach past today; otherwise
    // showChoice() puts the old days back.
    if (from <= to && to <= m_today) {
        m_from = from;
        m_to = to;
    }
    showChoice();
    if (changed)
        reload();
}

void AttendancePage::setMode(Mode mode)
{
    if (mode == m_mode) {
        showChoice();
        return;
    }
    afterDiscardQuestion([this, mode] {
        m_mode = mode;
        showChoice();
        reload();
    });
}

void AttendancePage::reload()
{
    if (m_mode == Mode::Register)
        loadRegister();
    else
        loadSummary();
}

void AttendancePage::setMark(const QString &studentId, const QString &status)
{
    // A student with no mark yet reads as an empty string, so a first mark always passes this
    // check. Pressing the button already chosen does not make the register unsaved.
    if (m_marks.value(studentId) == status)
        return;
    m_marks.insert(studentId, status);
    m_unsaved = true;
    m_statusLine->setText(AttendanceRules::statusLine(m_register.taken, m_marks));
}

// Overwrites marks already made, absences included, and counts as unsaved even if everyone was
// present before. The records are set again through showRegister(), since many rows may have
// changed at once.
void AttendancePage::markAllPresent()
{
    for (const QJsonValue &line : std::as_const(m_register.lines))
        m_marks.insert(line.toObject().value("studentId"_L1).toString(), u"present"_s);
    m_unsaved = !m_register.lines.isEmpty();
    showRegister();
}

// Brings the register face in line with m_register, m_marks and m_saving, and so runs after a load
// and at both ends of a save. With no lines, the tools and the save button stay hidden.
void AttendancePage::showRegister()
{
    m_registerTable->setRecords(m_register.lines);
    m_registerTools->setVisible(!m_register.lines.isEmpty());
    m_save->setVisible(!m_register.lines.isEmpty());
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? u"Saving…"_s : saveText(m_register.taken));
    m_statusLine->setText(AttendanceRules::statusLine(m_register.taken, m_marks));
    // A register built from the student list was never read as a register, so no time of reading
    // is passed for it.
    m_offline->showFor(m_register.fromOfflineCache,
                       m_register.builtOffline ? std::nullopt : m_register.cachedAt);
}

QCoro::Task<> AttendancePage::loadClasses()
{
    // The page can be closed while the request runs. The guarded pointer turns null then, and the
    // coroutine must end before touching a member.
    QPointer<AttendancePage> self(this);
    ++m_loadsRunning;
    auto reading = loadList(m_api, AttendanceRules::classesList(m_allClasses));
    const ListLoad load = co_await reading;
    if (!self)
        co_return;
    --m_loadsRunning;
    m_classList = load.error.isEmpty() ? AttendanceRules::classesOf(load.records) : QJsonArray();
    m_classesLoaded = true;
    m_error->setMessage(load.error);
    // Someone limited to their own classes who has just one gets it chosen at once. This comes
    // before fill(), which receives the id to select.
    if (!m_allClasses && m_classList.size() == 1)
        m_classId = m_classList.first().toObject().value("_id"_L1).toString();
    RecordChooser::fill(
        m_classes, u"Select a class"_s, m_classList,
        [](const QJsonObject &schoolClass) { return AttendanceRules::classLabel(schoolClass); }, m_classId);
    if (m_classList.isEmpty()) {
        showFace(m_noClasses);
        co_return;
    }
    showChoice();
    reload();
}

// Prepares either kind of load and returns false, with a fitting face shown, when no class is
// chosen. It drops the unsaved flag without asking, so the question has to come before reload().
bool AttendancePage::startLoading()
{
    m_error->setMessage({});
    m_success->clear();
    m_unsaved = false;
    m_offline->showFor(false);
    if (!m_classId.isEmpty())
        return true;
    showFace(m_classesLoaded && m_classList.isEmpty() ? static_cast<QWidget *>(m_noClasses) : m_selectClass);
    return false;
}

QCoro::Task<> AttendancePage::loadRegister()
{
    QPointer<AttendancePage> self(this);
    // Each load takes a new number and also advances the other mode's counter, so any older answer
    // is dropped. If Monday is read as 4 and the user moves to Tuesday, the counter is 5 and
    // Monday's answer no longer matches. This happens before startLoading(), so it holds even with
    // no class chosen.
    const int read = ++m_registerRead;
    ++m_summaryRead;
    m_marks.clear();
    m_register = {};
    if (!startLoading())
        co_return;
    // Copies, because the user may change the class or day during the wait while the answer must
    // be checked against what was asked.
    const QString classId = m_classId;
    const QDate date = m_date;
    showFace(m_registerFace);
    m_registerTools->hide();
    m_save->hide();
    m_registerTable->showLoading();
    ++m_loadsRunning;
    auto reading = m_api.get(u"/attendance/register"_s, { AttendanceRules::registerParams(classId, date) });
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    std::optional<AttendanceRules::Register> read_;
    QString error;
    if (result)
        read_ = AttendanceRules::registerFrom(result.value(), classId, date);
    // Offline covers a reply from the cache as well as a request that failed on the network. A
    // cached reply that does not fit this class and day therefore leads to the student list, while
    // an unfit reply from the server gives the error below.
    const bool offline
        = result ? result.value().fromOfflineCache : result.error().kind == FailureKind::Network;
    if (!read_ && offline) {
        // Never read for this class and day: its active students from the cached list, none marked.
        auto students = loadList(m_api, AttendanceRules::studentsList());
        const ListLoad load = co_await students;
        if (!self)
            co_return;
        read_ = AttendanceRules::offlineRegister(load.records, classId);
    } else if (!read_) {
        error = result ? u"Could not load the register."_s
                       : errorText(result.error(), u"Could not load the register."_s);
    }
    // Counted down after the possible second wait and before the check for an older read, so a
    // dropped answer also leaves the count right.
    --m_loadsRunning;
    if (read != m_registerRead)
        co_return;
    // After a failure this is an empty register, which clears the table and hides the save button
    // under the error message.
    m_register = read_.value_or(AttendanceRules::Register());
    m_marks = AttendanceRules::marksOf(m_register.lines);
    m_error->setMessage(error);
    showRegister();
}

QCoro::Task<> AttendancePage::loadSummary()
{
    QPointer<AttendancePage> self(this);
    const int read = ++m_summaryRead;
    // Makes a register answer still on its way count as old, so that it cannot fill the page after
    // the switch to the summary.
    ++m_registerRead;
    if (!startLoading())
        co_return;
    const QString classId = m_classId;
    const QDate from = m_from;
    const QDate to = m_to;
    showFace(m_summaryTable);
    m_summaryTable->showLoading();
    ++m_loadsRunning;
    auto reading = m_api.get(u"/attendance/summary"_s, { AttendanceRules::summaryParams(classId, from, to) });
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    --m_loadsRunning;
    if (read != m_summaryRead)
        co_return;
    std::optional<QJsonArray> lines;
    if (result) {
        // Gives no lines when the reply is for another class or range; the table is then emptied
        // and the offline notice stays off.
        lines = AttendanceRules::summaryFrom(result.value(), classId, from, to);
        // Another class's or range's figures kept for another request are never shown as these.
        m_error->setMessage(lines ? QString() : notAvailableOfflineText());
        m_offline->showFor(lines && result.value().fromOfflineCache, result.value().cachedAt);
    } else {
        m_error->setMessage(errorText(result.error(), u"Could not load the summary."_s));
    }
    m_summary = lines.value_or(QJsonArray());
    m_summaryTable->setRecords(m_summary);
}

// Sends the marks through the queue, which either delivers them or keeps them for later. A second
// call during a save returns at once, and marks that saveProblem() objects to are not sent.
QCoro::Task<> AttendancePage::save()
{
    if (m_saving || m_classId.isEmpty())
        co_return;
    m_success->clear();
    const QString problem = AttendanceRules::saveProblem(m_register.lines, m_marks);
    m_error->setMessage(problem);
    if (!problem.isEmpty())
        co_return;
    QPointer<AttendancePage> self(this);
    const QString classId = m_classId;
    const QDate date = m_date;
    // Not advanced here, only remembered, to tell after the wait whether the page still shows the
    // register being saved.
    const int read = m_registerRead;
    m_saving = true;
    showRegister();
    auto sending
        = m_queue.run(m_api,
                      AttendanceRules::saveWrite(classId, m_classes->currentText(), date, m_register.lines,
                                                 m_marks, m_register.taken, m_register.updatedAt));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    m_saving = false;
    // Another load has begun since, so neither the message nor the saved state belongs to what is
    // shown now. m_saving is already cleared, so the button can be used again.
    if (read != m_registerRead) {
        showRegister();
        co_return;
    }
    // The marks and m_unsaved are left alone, so the user can try again and is still asked before
    // leaving.
    if (!result) {
        m_error->setMessage(errorText(result.error(), u"Could not save attendance."_s));
        showRegister();
        co_return;
    }
    m_unsaved = false;
    m_register.taken = true;
    // The reply is read only in the other branch; a queued write keeps the old updatedAt.
    if (result.value().pending) {
        m_success->showQueued(u"Saved on this computer. It will sync when you are back online."_s);
    } else {
        // What the next save builds on: the register as this save left it.
        const std::optional<AttendanceRules::Register> saved
            = AttendanceRules::registerFrom(*result.value().reply, classId, date);
        // If the reply does not give a register for this class and day, the earlier updatedAt
        // stays.
        if (saved)
            m_register.updatedAt = saved->updatedAt;
        m_success->showSent(u"Attendance saved."_s);
    }
    showRegister();
}
