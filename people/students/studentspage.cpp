/*
 * Lists the school's students with search and filters, and runs the directory's writes from its
 * dialogs. Three loaders fill m_students, m_classes and m_sessions independently; each ends in
 * showLists, which passes whatever has arrived to the badge and the class-move dialogs. A dialog's
 * submission starts a coroutine that reads the form, sends the write and, given an outcome,
 * reloads the students, so the table follows the server and not a local edit. The page can be
 * destroyed during a load, so the loaders ask whether it is still there before touching a member.
 */
#include "people/students/studentspage.h"

#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/confirmdialog.h"
#include "kit/errorbanner.h"
#include "kit/listrefresh.h"
#include "kit/messagebox.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/signindetailsdialog.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"
#include "people/students/allstudents.h"
#include "people/students/classmovedialog.h"
#include "people/students/enrolmentoutcome.h"
#include "people/students/studentcells.h"
#include "people/students/studentformdialog.h"
#include "people/students/studentimportdialog.h"
#include "people/students/studentprofiledialog.h"
#include "spreadsheet/xlsxwriting.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

StudentsPage::StudentsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"☺"_s, u"Student Directory"_s,
                   u"Comprehensive student profiles, admissions, and academic placements"_s },
                 parent)
    , m_school(school)
{
    setObjectName(u"studentsPage"_s);
    const QList<std::pair<QString, QString>> actions {
        { u"exportRoster"_s, u"Export XLSX"_s },        { u"bulkUpload"_s, u"Bulk Upload"_s },
        { u"promote"_s, u"Promote / Demote"_s },        { u"graduate"_s, u"Graduate"_s },
        { u"enrolStudent"_s, u"Enroll New Student"_s },
    };
    for (const auto &[name, text] : actions) {
        QPushButton *button = name == u"enrolStudent"_s ? Buttons::primary(text, header())
                                                        : Buttons::secondary(text, header());
        // The name is also the key by which headerButton finds the button when the signals are
        // connected further down.
        button->setObjectName(name);
        // Six actions share the header: each keeps its whole label, however narrow the window.
        button->setMinimumWidth(button->sizeHint().width());
        header()->addAction(button);
    }
    shell()->addWidget(makeFilters());

    addErrorBanner();
    addOfflineNotice();
    m_partial = new QLabel(this);
    m_partial->setObjectName(u"partialNotice"_s);
    m_partial->setWordWrap(true);
    m_partial->hide();
    shell()->addWidget(m_partial);
    addWriteNotice();
    m_waiting = new WaitingStrip(queue, StudentsRules::studentsListName, this);
    shell()->addWidget(m_waiting);

    // The dialogs these actions use are created only after the table. That works because the
    // lambdas capture this and read m_profile and m_studentDialog when an action is used, not
    // here.
    m_table = new RecordTable(
        { u"Loading student directory…"_s, u"No students match your query. Try resetting filters."_s, {} },
        StudentCells::columns({ [this](const QJsonObject &s) { m_profile->showFor(s); },
                                [this](const QJsonObject &s) { m_studentDialog->openFor(s); },
                                [this](const QJsonObject &s) { askReset(s); },
                                [this](const QJsonObject &s) { toggleStatus(s); } }),
        this);
    m_table->setPageSize(10, { 10, 25, 50, 100 });
    m_table->setSearchTexts(StudentsRules::searchTexts);
    shell()->addWidget(m_table);
    shell()->contentLayout()->addStretch();

    m_studentDialog = new StudentFormDialog(this);
    m_promotionDialog = new ClassMoveDialog(ClassMoveDialog::Kind::Promotion, this);
    m_graduationDialog = new ClassMoveDialog(ClassMoveDialog::Kind::Graduation, this);
    m_importDialog = new StudentImportDialog(this);
    m_profile = new StudentProfileDialog(this);
    m_resetDialog = new ConfirmDialog(this, u"Reset Portal Password"_s, u"Reset Password"_s);
    m_signInDetails = new SignInDetailsDialog(this, this);

    // A row opens its student's profile, by the mouse or by Return on the row.
    const auto openProfile
        = [this](const QModelIndex &index) { m_profile->showFor(m_table->recordShown(index.row())); };
    connect(m_table->view(), &QTableView::clicked, this, openProfile);
    connect(m_table->view(), &QTableView::activated, this, openProfile);
    connect(m_profile, &StudentProfileDialog::resetWanted, this, &StudentsPage::askReset);
    connect(m_resetDialog, &FormDialog::submitted, this, [this] { resetPassword(); });

    connect(headerButton(u"enrolStudent"_s), &QPushButton::clicked, this,
            [this] { m_studentDialog->openForNew(); });
    connect(headerButton(u"promote"_s), &QPushButton::clicked, this,
            [this] { m_promotionDialog->openForClass(); });
    connect(headerButton(u"graduate"_s), &QPushButton::clicked, this,
            [this] { m_graduationDialog->openForClass(); });
    connect(headerButton(u"bulkUpload"_s), &QPushButton::clicked, this, [this] { m_importDialog->open(); });
    connect(headerButton(u"exportRoster"_s), &QPushButton::clicked, this, &StudentsPage::onExportClicked);
    connect(m_studentDialog, &FormDialog::submitted, this, [this] { saveStudent(); });
    connect(m_importDialog, &FormDialog::submitted, this, [this] { saveImport(); });
    connect(m_promotionDialog, &FormDialog::submitted, this, [this] { promote(); });
    connect(m_graduationDialog, &FormDialog::submitted, this, &StudentsPage::askGraduation);
    // A wanted reload reads only the students again, without the loading state; classes and
    // sessions are read again only through reloadAll.
    auto *refresh = new ListRefresh(queue, m_school, { u"/student"_s }, this);
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { loadStudents(false); });

    // Has to come last: the coroutine runs at once up to its first wait, and loadStudents already
    // uses the banner and the table in that stretch.
    reloadAll(true);
}

// Builds the row of filters. Each chooser item carries a value beside its label, such as "male"
// for "Male", and it is this value that goes into the filter, so labels can be reworded freely.
QWidget *StudentsPage::makeFilters()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_search = new QLineEdit(row);
    m_search->setObjectName(u"studentSearch"_s);
    m_search->setPlaceholderText(u"Search by student name or reg #..."_s);
    m_search->setClearButtonEnabled(true);
    m_classFilter = new QComboBox(row);
    m_classFilter->setObjectName(u"studentClassFilter"_s);
    m_classFilter->addItem(u"All Classes"_s, u"ALL"_s);
    m_genderFilter = new QComboBox(row);
    m_genderFilter->setObjectName(u"studentGenderFilter"_s);
    m_genderFilter->addItem(u"All Genders"_s, u"ALL"_s);
    m_genderFilter->addItem(u"Male"_s, u"male"_s);
    m_genderFilter->addItem(u"Female"_s, u"female"_s);
    layout->addWidget(m_search, 1);
    layout->addWidget(new QLabel(u"Class:"_s, row));
    layout->addWidget(m_classFilter);
    layout->addWidget(m_genderFilter);
    // Beside the filters: the header's row is full with the directory's five actions.
    QPushButton *refresh = makeRefreshAction(u"refreshStudents"_s, u"Refresh"_s, u"Refresh Directory"_s, row);
    layout->addWidget(refresh);
    connect(refresh, &QPushButton::clicked, this, [this] { reloadAll(false); });
    // Connected only after the choosers have their first items. Adding an item to an empty
    // QComboBox changes its current index from -1 to 0, and the signal would run applyFilter while
    // m_table does not exist yet.
    connect(m_search, &QLineEdit::textChanged, this, &StudentsPage::applyFilter);
    connect(m_classFilter, &QComboBox::currentIndexChanged, this, &StudentsPage::applyFilter);
    connect(m_genderFilter, &QComboBox::currentIndexChanged, this, &StudentsPage::applyFilter);
    return row;
}

// Gives null for a name that is not among the header's buttons, so the names used in the
// constructor must match its list of actions.
QPushButton *StudentsPage::headerButton(const QString &objectName) const
{
    return header()->findChild<QPushButton *>(objectName);
}

void StudentsPage::applyFilter()
{
    // A copy of the three choices, captured by value below. The matcher does not follow the
    // widgets by itself, so each change of a filter has to come through here and set a new one.
    const StudentsRules::Filter filter { m_search->text(), m_classFilter->currentData().toString(),
                                         m_genderFilter->currentData().toString() };
    m_table->setTextMatcher([filter](const QJsonObject &student, const QStringList &texts) {
        return StudentsRules::matches(student, texts, filter);
    });
}

// Applies the same three choices as applyFilter, but to the whole of m_students, so an export
// holds each matching student and not just the page of the table on show.
QJsonArray StudentsPage::filteredStudents() const
{
    return StudentsRules::filtered(m_students,
                                   { m_search->text(), m_classFilter->currentData().toString(),
                                     m_genderFilter->currentData().toString() });
}

QCoro::Task<> StudentsPage::reloadAll(bool showLoading)
{
    // Watches for the page being destroyed while the loads are awaited; showRefreshing is a member
    // call and must not follow that.
    QPointer<StudentsPage> self(this);
    showRefreshing(true);
    // Calling a loader already starts it, so all three reads are under way before the first
    // co_await. The refresh takes about as long as the slowest of them, not as long as their sum.
    auto students = loadStudents(showLoading);
    auto classes = loadClasses();
    auto sessions = loadSessions();
    co_await students;
    co_await classes;
    co_await sessions;
    if (!self)
        co_return;
    showRefreshing(false);
}

QCoro::Task<> StudentsPage::loadStudents(bool showLoading)
{
    // Lives through the whole load. After the wait it tells whether the page is gone, and no
    // member may be used before it has been asked.
    const LoadRunning running(this);
    errorBanner()->setMessage({});
    if (showLoading)
        m_table->showLoading();
    auto reading = loadAllStudents(api());
    AllStudents all = co_await reading;
    if (running.screenGone())
        co_return;
    // Only firstPage is moved out of all; the students and the missing text are still read from it
    // below.
    m_firstPage = std::move(all.firstPage);
    m_students = all.students;
    // Text about missing students appears together with those that did arrive: the notice is shown
    // just when there is such a text, and the table is filled either way.
    m_partial->setText(all.missing);
    m_partial->setVisible(!all.missing.isEmpty());
    errorBanner()->setMessage(m_firstPage.error);
    offlineNotice()->showFor(m_firstPage.fromOfflineCache, m_firstPage.cachedAt);
    m_table->setRecords(m_students);
    showLists();
}

QCoro::Task<> StudentsPage::loadClasses()
{
    const LoadRunning running(this);
    auto reading = loadList(api(), StudentsRules::classesList());
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    // A class list that fails leaves the choosers empty; the directory still works.
    m_classes = StudentsRules::flatClasses(load.records);
    // Remembered by class id, not by position, since the new list may have its classes in another
    // order.
    const QString chosen = m_classFilter->currentData().toString();
    {
        // Without the blocker, clear() and the first addItem would each signal a changed index and
        // run applyFilter on a half-built chooser.
        const QSignalBlocker blocking(m_classFilter);
        m_classFilter->clear();
        m_classFilter->addItem(u"All Classes"_s, u"ALL"_s);
        for (const QJsonValue &schoolClass : std::as_const(m_classes))
            m_classFilter->addItem(StudentsRules::classLabel(schoolClass.toObject()),
                                   schoolClass.toObject().value("_id"_L1).toString());
        // findData gives -1 for an id that is no longer in the list, and qMax turns that into 0,
        // the "All Classes" item; a class found at 3 stays 3.
        m_classFilter->setCurrentIndex(qMax(0, m_classFilter->findData(chosen)));
    }
    m_studentDialog->setClasses(m_classes);
    m_importDialog->setClasses(m_classes);
    showLists();
}

QCoro::Task<> StudentsPage::loadSessions()
{
    const LoadRunning running(this);
    auto reading = loadList(api(), StudentsRules::sessionsList());
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    m_sessions = load.records;
    showLists();
}

// Called at the end of each loader, as the three lists can arrive in any order. A list not yet
// read is passed on empty and replaced by a later call. The badge counts all students loaded,
// whatever the filters hide.
void StudentsPage::showLists()
{
    header()->setBadge(u"%1 Total"_s.arg(m_students.size()));
    m_promotionDialog->setLists(m_students, m_classes, m_sessions);
    m_graduationDialog->setLists(m_students, m_classes, m_sessions);
}

QCoro::Task<> StudentsPage::saveStudent()
{
    // Values and id are copied before the wait, so what is reported afterwards is what was sent,
    // even if the form has been changed or opened for another student by then.
    const StudentsRules::Enrolment values = m_studentDialog->values();
    const QString studentId = m_studentDialog->studentId();
    // The dialog has no student id on enrolment; this alone decides between a new record and an
    // edit, here and after the wait.
    const bool enrolling = studentId.isEmpty();
    WriteDescriptor write = enrolling ? StudentsRules::enrolWrite(values, m_classes)
                                      : StudentsRules::editWrite(studentId, values, m_classes);
    auto sending
        = sendFormWrite(m_studentDialog, std::move(write),
                        enrolling ? u"Could not enroll student."_s : u"Could not update student record."_s,
                        enrolling ? EnrolmentOutcome::queuedText : QString());
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // Only an enrolment has an outcome of its own to show; an edit goes straight on to the reload.
    if (enrolling)
        EnrolmentOutcome::show(*outcome, values, m_school, *m_signInDetails);
    co_await loadStudents(false);
}

QCoro::Task<> StudentsPage::saveImport()
{
    const WriteDescriptor write = StudentsRules::importWrite(m_importDialog->rows());
    // Counted from the payload and not from rows(), which also lists the rows left out.
    const qsizetype sent = write.payload.toArray().size();
    auto sending = sendFormWrite(m_importDialog, write, u"Bulk admission failed."_s,
                                 u"Import saved on this computer. It will run when you are back online; the "
                                 "sign-in details will then be shown here, once."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // The reply is read only when the write is not pending; for a queued import the text passed
    // above tells the user when the sign-in details will come.
    if (!outcome->pending) {
        const QJsonValue reply = outcome->reply->data;
        const QJsonObject body = reply.toObject();
        // The count is looked for at the top of the reply, then inside "data", and last the number
        // sent is used. With 20 sent, a reply of data.createdCount 18 reports 18, and a reply
        // without any count reports 20.
        const qint64 created
            = body.value("createdCount"_L1)
                  .toInteger(body.value("data"_L1).toObject().value("createdCount"_L1).toInteger(sent));
        writeNotice()->showSent(u"%1 students admitted."_s.arg(created));
        m_signInDetails->show(SignInDetails::fromReply(reply), u"New sign-in details"_s,
                              EnrolmentOutcome::loginLabel);
    }
    co_await loadStudents(false);
}

QCoro::Task<> StudentsPage::promote()
{
    auto sending = sendFormWrite(
        m_promotionDialog,
        StudentsRules::promoteWrite(m_promotionDialog->sessionId(), m_promotionDialog->fromClassId(),
                                    m_promotionDialog->toClassId(), m_promotionDialog->excluded()),
        u"Promotion failed."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    // The students are reloaded for a queued promotion as well as for a sent one; without an
    // outcome the table is left as it is.
    if (outcome)
        co_await loadStudents(false);
}

// Stands between the form's submission and the write: nothing is sent until Yes is pressed.
// graduate() then reads the class and the students from the form again, so the form has to keep
// its choices while the question is open.
void StudentsPage::askGraduation()
{
    QMessageBox *box
        = MessageBox::make(QMessageBox::Question, u"Graduate students"_s,
                           u"Mark %1 student(s) as graduated? They will leave the active roll."_s.arg(
                               m_graduationDialog->movedCount()),
                           QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(u"graduationQuestion"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton *button) {
        if (box->standardButton(button) == QMessageBox::Yes)
            graduate();
    });
    // open() returns at once, so the answer arrives through buttonClicked; the box deletes itself
    // on closing.
    box->open();
}

QCoro::Task<> StudentsPage::graduate()
{
    // Taken before the wait and used for both the write and the notice, so the number reported is
    // the number sent.
    const QStringList ids = m_graduationDialog->included();
    auto sending = sendFormWrite(
        m_graduationDialog, StudentsRules::graduateWrite(m_graduationDialog->fromClassId(), ids),
        u"Could not graduate students."_s, u"Graduation saved on this computer; it will sync when online."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    if (!outcome->pending)
        writeNotice()->showSent(u"%1 student(s) graduated."_s.arg(ids.size()));
    co_await loadStudents(false);
}

// The record is taken by value, so the coroutine owns it and does not depend on the table's row,
// which a reload may replace.
QCoro::Task<> StudentsPage::toggleStatus(QJsonObject student)
{
    auto sending = runRowWrite(StudentsRules::statusWrite(student), u"Could not update student status."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (outcome)
        co_await loadStudents(false);
}

// Reached from a row's action and from the profile's button. The student travels with the
// question: the dialog keeps the record, and resetPassword takes it back from there once the user
// agrees.
void StudentsPage::askReset(const QJsonObject &student)
{
    // A temporary password is of use only when the server issues it now.
    if (m_school.isOfflineMode()) {
        reportRefusal(u"Resetting a password needs an internet connection."_s);
        return;
    }
    // Both names go into a single arg call, which fills the places in one pass, so a "%2" inside a
    // first name is not taken for a place to fill.
    m_resetDialog->ask(u"Reset the portal password for %1 %2?"_s.arg(student.value("firstName"_L1).toString(),
                                                                     student.value("lastName"_L1).toString()),
                       student);
}

QCoro::Task<> StudentsPage::resetPassword()
{
    // Copied before the wait, because the reply is matched with this student even if the dialog
    // has been asked about another one since.
    const QJsonObject student = m_resetDialog->record();
    auto sending
        = postFromForm(m_resetDialog, u"/student/%1/reset-password"_s.arg(student.value("_id"_L1).toString()),
                       u"Could not reset the password."_s);
    const std::optional<QJsonValue> reply = co_await sending;
    if (!reply)
        co_return;
    const QList<SignInDetails> details = StudentsRules::signInDetails(*reply, student);
    // A reply without sign-in details still counts as success: the server's own message is shown,
    // or a plain "Password reset." when it has none.
    if (details.isEmpty()) {
        const QString message = reply->toObject().value("message"_L1).toString();
        writeNotice()->showSent(message.isEmpty() ? u"Password reset."_s : message);
        co_return;
    }
    m_signInDetails->show(details, u"New sign-in details"_s, EnrolmentOutcome::loginLabel);
}

void StudentsPage::onExportClicked()
{
    auto *dialog = new QFileDialog(this, u"Export XLSX"_s, u"Quillory_Students_Roster.xlsx"_s,
                                   u"Excel workbooks (*.xlsx)"_s);
    dialog->setObjectName(u"exportFileDialog"_s);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an ending gets one: "roster" is saved as "roster.xlsx".
    dialog->setDefaultSuffix(u"xlsx"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // fileSelected comes only when a file is accepted, so cancelling writes nothing. The filters
    // are applied at this moment, not when the dialog was opened, and the count in the notice is
    // taken from the same filters right after the write.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (const std::optional<QString> problem = exportRoster(path))
            reportRefusal(*problem, u"Export XLSX"_s);
        else
            writeNotice()->showSent(u"Roster of %1 students saved."_s.arg(filteredStudents().size()));
    });
    dialog->open();
}

// Gives no value on success and the text of the problem on failure, so the caller's "if" branch is
// the failing one.
std::optional<QString> StudentsPage::exportRoster(const QString &path) const
{
    return Spreadsheet::writeWorkbook(path, u"Students"_s, StudentsRules::rosterRows(filteredStudents()));
}
