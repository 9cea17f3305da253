// The student directory against a scripted server: an edit and its refusal in the form, the status
// toggle and its refusal, graduation with its question and its notice, the profile with its
// fallbacks and the password reset it leads to, and a search whose rows act on the students they
// come to show.
#include "core/schoolstore.h"
#include "kit/confirmdialog.h"
#include "kit/recordtable.h"
#include "kit/signindetailsdialog.h"
#include "kit/statuspill.h"
#include "kit/writenotice.h"
#include "people/students/classmovedialog.h"
#include "people/students/studentformdialog.h"
#include "people/students/studentprofiledialog.h"
#include "people/students/studentspage.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One group with two classes. The first has an arm, "A", and the second has none; they lie in
// different sections, so a move between them must change the section as well.
const QByteArray classes = R"({"data":[{"_id":"g1","classes":[
  {"_id":"c1","code":"JSS 1","subclass":"A","section":{"_id":"sec1","name":"Junior"}},
  {"_id":"c2","code":"JSS 2","section":{"_id":"sec2","name":"Senior"}}]}]})";
// Each student stands for a case: s1 has everything, s2 is a graduate without gender or guardian,
// s3 has markup in the name and a class without arms, s4 is the second active student of c1, and
// s5 has no class. Tests count on these numbers, so a new student here changes the size openPage()
// expects and perhaps the graduation checklist.
const QByteArray students = R"({"total":5,"students":[
  {"_id":"s1","firstName":"Ada","middleName":"Chioma","lastName":"Obi","registrationNumber":"R/001",
   "gender":"female","status":"active","class":{"_id":"c1","code":"JSS 1","subclass":"A"},
   "nextOfKin":{"fullName":"Ngozi Obi","phoneNumber":"08031234567","relationship":"Mother"}},
  {"_id":"s2","firstName":"Bola","lastName":"Ade","registrationNumber":"R/002","status":"graduated",
   "class":{"_id":"c1","code":"JSS 1","subclass":"A"}},
  {"_id":"s3","firstName":"<b>Chi</b>","lastName":"Eze","registrationNumber":"R/003","gender":"male",
   "status":"inactive","class":{"_id":"c2","code":"JSS 2"}},
  {"_id":"s4","firstName":"Dayo","lastName":"Musa","registrationNumber":"R/004","gender":"male",
   "status":"active","class":{"_id":"c1","code":"JSS 1","subclass":"A"}},
  {"_id":"s5","firstName":"Efe","lastName":"Uche","registrationNumber":"R/005","status":"active"}]})";

// Gives false when a load is still running after 15 seconds.
bool settle(const StudentsPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

// Looks among the rows now on show, so the answer holds only until the next search or reload.
// Gives -1 for a student who is not shown.
int rowOf(const StudentsPage &page, const QString &studentId)
{
    for (int row = 0; row < page.table()->rowsShown(); ++row) {
        if (page.table()->recordShown(row).value("_id"_L1).toString() == studentId)
            return row;
    }
    return -1;
}

// Finds a button by its object name among the widgets in column 6, where each row keeps its
// actions. The result is null when the student isn't shown or the row has no such button.
QPushButton *rowAction(const StudentsPage &page, const QString &studentId, const QString &action)
{
    const int row = rowOf(page, studentId);
    QWidget *actions = row < 0 ? nullptr : page.table()->widgetShown(row, 6);
    return actions ? actions->findChild<QPushButton *>(action) : nullptr;
}

// The one message box the page has open, if any.
QMessageBox *messageBox(const StudentsPage &page)
{
    const QList<QMessageBox *> boxes = page.findChildren<QMessageBox *>();
    // Two boxes give null just as none does. A test that expects a box therefore fails if an
    // answered one is still around, and has to wait for the first to go before it opens another.
    return boxes.size() == 1 ? boxes.first() : nullptr;
}

// A body that isn't a JSON object comes out as an empty one, so the checks on its fields fail
// instead of crashing.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// Server, stores and folder are new for every test and every data row, so routes, recorded
// requests and queued writes never carry over and can be counted from zero.
class TestStudentsPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void editSendsWhatMayChangeAndKeepsARefusalInTheForm();
    void statusToggles_data();
    void statusToggles();
    void refusedStatusChangeIsShownInABox();
    void graduationAsksThenSendsOrKeeps_data();
    void graduationAsksThenSendsOrKeeps();
    void profileShowsTheStudent_data();
    void profileShowsTheStudent();
    void profileLeadsToAPasswordReset();
    void searchedRowsActOnTheStudentsTheyShow();

private:
    std::unique_ptr<StudentsPage> openPage();

    // Declared so that the stores, which use both the folder and the server's address, are
    // destroyed first. cleanup() keeps to the same order.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestStudentsPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // These three answers are there for the directory to load. A test adds the route for its own
    // write, and may set a route again to change the answer.
    m_server->route("GET", "/student", ScriptedResponse { 200, students });
    m_server->route("GET", "/class", ScriptedResponse { 200, classes });
    m_server->route("GET", "/session", ScriptedResponse { 200, R"({"sessions":[]})" });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    // Without the student writes in its catalogue the queue would not know the edits, status
    // changes and graduations that the page hands it.
    for (const WriteKind &kind : StudentsRules::writeKinds())
        m_stores->queue.catalog().add(kind);
}

void TestStudentsPage::cleanup()
{
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// Builds a page on the current stores and waits for its first load. The caller owns it as a local,
// so it is gone before cleanup() takes the stores away.
std::unique_ptr<StudentsPage> TestStudentsPage::openPage()
{
    auto page = std::make_unique<StudentsPage>(m_stores->api, m_stores->queue, m_stores->school);
    page->resize(1366, 768);
    page->show();
    // QVERIFY contains a plain "return;" and can't be used in a function that returns a value. A
    // failed load is reported as a warning here, and the test's own checks then fail.
    if (!settle(*page) || page->students().size() != 5)
        qWarning("the directory did not load");
    return page;
}

void TestStudentsPage::editSendsWhatMayChangeAndKeepsARefusalInTheForm()
{
    m_server->route("PUT", "/student/update/s1",
                    ScriptedResponse { 422, R"({"message":"08039 is not a phone number."})" });
    const auto page = openPage();
    rowAction(*page, u"s1"_s, u"editStudent"_s)->click();
    StudentFormDialog *dialog = page->studentDialog();
    QVERIFY(dialog->isOpen());
    QCOMPARE(dialog->modal()->findChild<QLabel *>(u"studentFormSubtitle"_s)->text(), u"R/001"_s);
    QCOMPARE(dialog->field(u"middleName"_s)->text(), u"Chioma"_s);
    // The choosers are checked by the data behind the entry, which is what the server understands,
    // and not by the caption.
    QCOMPARE(dialog->genderChooser()->currentData().toString(), u"female"_s);
    QCOMPARE(dialog->classChooser()->currentData().toString(), u"c1"_s);
    // The number can't be changed in an edit, so its field is hidden; the subtitle shows it
    // instead.
    QVERIFY(!dialog->field(u"registrationNumber"_s)->isVisible());
    dialog->field(u"guardianPhone"_s)->setText(u" 08039 "_s);
    // Only the class is chosen here. The section has to follow from it, which the body of the
    // second request shows.
    dialog->classChooser()->setCurrentIndex(dialog->classChooser()->findData(u"c2"_s));
    dialog->saveButton()->click();
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->error().isEmpty(); }, 15000));
    QCOMPARE(dialog->error(), u"08039 is not a phone number."_s);
    QVERIFY(dialog->isOpen());
    // The field keeps exactly what was typed, spaces included, so the user corrects their own
    // text.
    QCOMPARE(dialog->field(u"guardianPhone"_s)->text(), u" 08039 "_s);

    // The same route now accepts the edit. The form is not opened afresh: Save is pressed again in
    // the one that was refused.
    m_server->route("PUT", "/student/update/s1", ScriptedResponse { 200, R"({"message":"Updated."})" });
    dialog->field(u"guardianPhone"_s)->setText(u"08039876543"_s);
    dialog->saveButton()->click();
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isOpen(); }, 15000));
    QVERIFY(settle(*page));
    // One request was refused and one accepted. The last is the one to look at, as it holds the
    // corrected phone number.
    const QList<RecordedRequest> sent = m_server->requestsTo("/student/update/s1");
    QCOMPARE(sent.size(), 2);
    const QJsonObject body = bodyOf(sent.last());
    QCOMPARE(body.value(u"nextOfKinPhoneNumber"_s).toString(), u"08039876543"_s);
    QCOMPARE(body.value(u"class"_s).toString(), u"c2"_s);
    // The class list says that c2 belongs to sec2, while the student came from c1 in sec1.
    QCOMPARE(body.value(u"section"_s).toString(), u"sec2"_s);
    // Fields that were not touched are sent along with their old values.
    QCOMPARE(body.value(u"firstName"_s).toString(), u"Ada"_s);
    QCOMPARE(body.value(u"nextOfKinRelationship"_s).toString(), u"Mother"_s);
    // What an edit may not change must be absent altogether: even an empty value in the body would
    // be a value sent.
    for (const QString &fixed : { u"registrationNumber"_s, u"address"_s, u"email"_s, u"nextOfKinEmail"_s })
        QVERIFY2(!body.contains(fixed), qPrintable(fixed));
    // The closed form is sign enough that the edit went through; the notice stays away.
    QVERIFY(!page->writeNotice()->isVisible());
}

void TestStudentsPage::statusToggles_data()
{
    QTest::addColumn<QString>("studentId");
    QTest::addColumn<QString>("caption");
    // The whole target is compared, since the path is the same in both directions and only the
    // query says which status is wanted.
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("active becomes inactive")
        << u"s1"_s << u"Deactivate"_s << QByteArray("/api/v1/student/deactivate/s1?status=inactive");
    // Anything but "active" is switched to active, so a graduate is offered "Activate" just like
    // an inactive student.
    QTest::newRow("a graduate becomes active")
        << u"s2"_s << u"Activate"_s << QByteArray("/api/v1/student/deactivate/s2?status=active");
    QTest::newRow("inactive becomes active")
        << u"s3"_s << u"Activate"_s << QByteArray("/api/v1/student/deactivate/s3?status=active");
}

void TestStudentsPage::statusToggles()
{
    QFETCH(QString, studentId);
    QFETCH(QString, caption);
    QFETCH(QByteArray, target);
    // Routes and recorded requests are looked up by the path without its query; the query is
    // checked in the target.
    const QByteArray path = "/student/deactivate/" + studentId.toUtf8();
    m_server->route("PATCH", path, ScriptedResponse { 200, R"({"message":"Status updated."})" });
    const auto page = openPage();
    QPushButton *toggle = rowAction(*page, studentId, u"toggleStudentStatus"_s);
    QCOMPARE(toggle->text(), caption);
    toggle->click();
    // Once the server has it, the list is read again.
    QVERIFY(QTest::qWaitFor([&] { return m_server->requestsTo("/student").size() > 1; }, 15000));
    // The second request for the list may only just have arrived, so its answer is awaited before
    // the page is looked at.
    QVERIFY(settle(*page));
    QCOMPARE(m_server->requestsTo(path).size(), 1);
    QCOMPARE(m_server->requestsTo(path).first().target, target);
    QVERIFY(!messageBox(*page));
}

void TestStudentsPage::refusedStatusChangeIsShownInABox()
{
    m_server->route("PATCH", "/student/deactivate/s1",
                    ScriptedResponse { 403, R"({"message":"Only a head may change a student's status."})" });
    const auto page = openPage();
    rowAction(*page, u"s1"_s, u"toggleStudentStatus"_s)->click();
    // The refusal arrives after the click has returned, so the box has to be waited for.
    QVERIFY(QTest::qWaitFor([&page] { return messageBox(*page) != nullptr; }, 15000));
    QCOMPARE(messageBox(*page)->text(), u"Only a head may change a student's status."_s);
    // The text comes from the server. As plain text, any markup in it is shown as written and not
    // interpreted.
    QCOMPARE(messageBox(*page)->textFormat(), Qt::PlainText);
}

void TestStudentsPage::graduationAsksThenSendsOrKeeps_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("notice");
    QTest::newRow("sent") << true << u"1 student(s) graduated."_s;
    QTest::newRow("kept on this computer")
        << false << u"Graduation saved on this computer; it will sync when online."_s;
}

// Walks through the question twice in both cases, first answered No and then Yes. The only
// difference is that in the second case the server is closed in between, so the write has to end
// up in the queue.
void TestStudentsPage::graduationAsksThenSendsOrKeeps()
{
    QFETCH(bool, online);
    QFETCH(QString, notice);
    m_server->route("POST", "/student/graduate", ScriptedResponse { 200, R"({"message":"Graduated."})" });
    const auto page = openPage();
    page->headerButton(u"graduate"_s)->click();
    ClassMoveDialog *dialog = page->graduationDialog();
    QVERIFY(dialog->isOpen());
    // Nothing can be saved until a class is chosen, as there is nobody to graduate.
    QVERIFY(!dialog->saveButton()->isEnabled());
    dialog->fromChooser()->setCurrentIndex(dialog->fromChooser()->findData(u"c1"_s));
    // The class's active students, every one ticked; the graduate is not offered again.
    QCOMPARE(dialog->checklist()->count(), 2);
    QCOMPARE(dialog->saveButton()->text(), u"Graduate 2"_s);
    // c1 holds s1, s2 and s4, and the list offers s1 and s4. Item 1 is s4, so with it unticked
    // only s1 is left, which is what the request or the queued write must hold.
    dialog->checklist()->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(dialog->saveButton()->text(), u"Graduate 1"_s);

    dialog->saveButton()->click();
    // The box can be looked up straight after the click because it opens without blocking. If it
    // ran a loop of its own, the click would not return until somebody answered.
    QMessageBox *question = messageBox(*page);
    QVERIFY(question);
    QCOMPARE(question->text(), u"Mark 1 student(s) as graduated? They will leave the active roll."_s);
    // No leads back to the dialog, with the choice of students as it was, so the next Save asks
    // about the same one student.
    question->button(QMessageBox::No)->click();
    QVERIFY(dialog->isOpen());

    // Closed only now, since the directory had to load from the server first.
    if (!online)
        m_server->close();
    QTRY_VERIFY(!messageBox(*page)); // the first box is gone once answered
    dialog->saveButton()->click();
    messageBox(*page)->button(QMessageBox::Yes)->click();
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isOpen(); }, 15000));
    QVERIFY(settle(*page));
    QCOMPARE(page->writeNotice()->text(), notice);
    QCOMPARE(page->writeNotice()->isQueuedShown(), !online);
    // Takes the list of students from wherever the write went: the body of the request when
    // online, the payload of the queued write otherwise. value(0) yields an empty entry if there
    // is none, so the comparison fails without reading past the end.
    const QJsonArray graduated = online
        ? bodyOf(m_server->requestsTo("/student/graduate").value(0)).value(u"studentIds"_s).toArray()
        : m_stores->queue.mutations().value(0).payload[u"studentIds"_s].toArray();
    QCOMPARE(graduated, QJsonArray { u"s1"_s });
    // With the server closed no request may have been recorded; the write exists in the queue
    // alone.
    QCOMPARE(m_server->requestsTo("/student/graduate").size(), online ? 1 : 0);
}

void TestStudentsPage::profileShowsTheStudent_data()
{
    QTest::addColumn<QString>("studentId");
    QTest::addColumn<QStringList>("shown"); // name, registration number, class arm, gender, guardian, phone
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tone");
    // The name is put together as last name, then first and middle: "Obi, Ada Chioma". The student
    // in the next row has no middle name and gets "Ade, Bola" with nothing after it.
    QTest::newRow("everything on record")
        << u"s1"_s << QStringList { u"Obi, Ada Chioma"_s, u"R/001"_s,     u"JSS 1 (A)"_s,
                                    u"female"_s,          u"Ngozi Obi"_s, u"08031234567"_s }
        << u"active"_s << u"positive"_s;
    QTest::newRow("a graduate without gender or guardian")
        << u"s2"_s << QStringList { u"Ade, Bola"_s, u"R/002"_s, u"JSS 1 (A)"_s, u"N/A"_s, u"N/A"_s, u"N/A"_s }
        << u"graduated"_s << u"negative"_s;
    // The markup in the first name must appear letter for letter. The class has no arm, which is
    // shown as "(General)".
    QTest::newRow("a class without arms") << u"s3"_s << QStringList { u"Eze, <b>Chi</b>"_s,
                                                                      u"R/003"_s,
                                                                      u"JSS 2 (General)"_s,
                                                                      u"male"_s,
                                                                      u"N/A"_s,
                                                                      u"N/A"_s }
                                          << u"inactive"_s << u"negative"_s;
    // Having no class is not the same as having a class without arms: here the whole entry is
    // "N/A".
    QTest::newRow("no class") << u"s5"_s << QStringList { u"Uche, Efe"_s, u"R/005"_s, u"N/A"_s,
                                                          u"N/A"_s,       u"N/A"_s,   u"N/A"_s }
                              << u"active"_s << u"positive"_s;
}

void TestStudentsPage::profileShowsTheStudent()
{
    QFETCH(QString, studentId);
    QFETCH(QStringList, shown);
    QFETCH(QString, status);
    QFETCH(QString, tone);
    const auto page = openPage();
    // A click on the row opens it, as "View" does.
    QTableView *view = page->table()->view();
    // Column 1 is an ordinary cell. Column 6 holds the row's buttons, and a click there could land
    // on one of them.
    const QModelIndex cell = view->model()->index(rowOf(*page, studentId), 1);
    // The click goes to the viewport, because that is the widget which receives mouse events in a
    // table view and whose coordinates visualRect() uses.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    StudentProfileDialog *profile = page->profileDialog();
    QVERIFY(profile->isOpen());
    QCOMPARE(profile->modal()->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"Student Profile"_s);
    // These labels stand in the same order as the texts in the data rows; the loop pairs them by
    // index, so both lists have to change together.
    const QStringList fields { u"profileName"_s,   u"profileSubtitle"_s,     u"profileClass"_s,
                               u"profileGender"_s, u"profileGuardianName"_s, u"profileGuardianPhone"_s };
    for (qsizetype index = 0; index < fields.size(); ++index) {
        const QLabel *label = profile->modal()->findChild<QLabel *>(fields.at(index));
        QCOMPARE(label->text(), shown.at(index));
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(profile->statusPill()->text(), status);
    // The tone is a property on the pill, set apart from its text: "active" is positive, while
    // "inactive" and "graduated" are both negative.
    QCOMPARE(profile->statusPill()->property("tone").toString(), tone);
    profile->closeButton()->click();
    QVERIFY(!profile->isOpen());

    // The second way in, by the button. The id shows that it opens the record of this row.
    rowAction(*page, studentId, u"viewStudentProfile"_s)->click();
    QCOMPARE(profile->record().value("_id"_L1).toString(), studentId);
}

void TestStudentsPage::profileLeadsToAPasswordReset()
{
    // The reply carries the new password and says that no e-mail was sent, so showing it on screen
    // is the way it reaches anyone.
    m_server->route(
        "POST", "/student/s1/reset-password",
        ScriptedResponse { 200, R"({"message":"Password reset.","temporaryPassword":"Tq4mZp8wLr2x",
                        "emailSent":false,"student":{"firstName":"Ada","lastName":"Obi","registrationNumber":"R/001"}})" });
    const auto page = openPage();
    StudentProfileDialog *profile = page->profileDialog();
    rowAction(*page, u"s1"_s, u"viewStudentProfile"_s)->click();

    // Without a connection nothing is asked or sent.
    m_stores->school.setOfflineMode(true);
    profile->resetButton()->click();
    // The profile closes before the connection is looked at, so it is gone even when the reset
    // goes no further.
    QVERIFY(!profile->isOpen());
    QVERIFY(!page->resetDialog()->isOpen());
    QVERIFY(messageBox(*page));
    QCOMPARE(messageBox(*page)->text(), u"Resetting a password needs an internet connection."_s);
    messageBox(*page)->button(QMessageBox::Ok)->click();
    // The answered box has to disappear first, or messageBox() could find the old one in later
    // checks.
    QTRY_VERIFY(!messageBox(*page));

    // Back online, the same steps lead to the question. The profile must be opened again, as the
    // first attempt closed it.
    m_stores->school.setOfflineMode(false);
    rowAction(*page, u"s1"_s, u"viewStudentProfile"_s)->click();
    profile->resetButton()->click();
    QVERIFY(!profile->isOpen());
    QVERIFY(page->resetDialog()->isOpen());
    QCOMPARE(page->resetDialog()->question(), u"Reset the portal password for Ada Obi?"_s);
    // The button that confirms the reset; nothing has been sent before it is pressed.
    page->resetDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([&page] { return page->signInDetailsDialog()->isOpen(); }, 15000));
    QVERIFY(!page->resetDialog()->isOpen());
    const QList<RecordedRequest> sent = m_server->requestsTo("/student/s1/reset-password");
    QCOMPARE(sent.size(), 1);
    // The path already names the student, so the request has no body.
    QVERIFY(sent.first().body.isEmpty());
    const QList<SignInDetails> details = page->signInDetailsDialog()->details();
    QCOMPARE(details.size(), 1);
    QCOMPARE(details.first().name, u"Ada Obi"_s);
    QCOMPARE(details.first().login, u"R/001"_s);
    // The password is the very one from the server's reply, not something made up by the client.
    QCOMPARE(details.first().temporaryPassword, u"Tq4mZp8wLr2x"_s);
}

void TestStudentsPage::searchedRowsActOnTheStudentsTheyShow()
{
    const QByteArray path = "/student/deactivate/s3";
    m_server->route("PATCH", path, ScriptedResponse { 200, R"({"message":"Status updated."})" });
    const auto page = openPage();
    RecordTable *table = page->table();
    // Kept to compare with after the search: row 0 belongs to Ada Obi at this point.
    QWidget *firstActions = table->widgetShown(0, 6);

    // The first row comes to show Chi Eze, inactive, in the widgets it had for Ada Obi.
    QTest::keyClicks(page->searchField(), u"EZE"_s);
    // Typed in capitals, "EZE" finds the last name Eze and nobody else. The rows change at once,
    // without a new request to wait for.
    QCOMPARE(table->rowsShown(), 1);
    QCOMPARE(table->recordShown(0).value("_id"_L1).toString(), u"s3"_s);
    // The table reuses the widgets of a row for whichever student it comes to show. A button must
    // therefore act on the student now in the row, not on the one it was first made for.
    QCOMPARE(table->widgetShown(0, 6), firstActions);
    QCOMPARE(table->widgetShown(0, 5)->findChild<QLabel *>(u"statusPill"_s)->text(), u"inactive"_s);
    QPushButton *toggle = rowAction(*page, u"s3"_s, u"toggleStudentStatus"_s);
    QCOMPARE(toggle->text(), u"Activate"_s);
    toggle->click();
    QVERIFY(QTest::qWaitFor([&] { return m_server->requestsTo(path).size() == 1; }, 15000));
    // A button still tied to Ada Obi would have asked for s1 to become inactive. The request must
    // name s3 and ask for active, as the new caption says.
    QCOMPARE(m_server->requestsTo(path).first().target,
             QByteArray("/api/v1/student/deactivate/s3?status=active"));
    QVERIFY(settle(*page));

    // The registration number is searched too, in any letter case.
    page->searchField()->setText(u"r/004"_s);
    // Set in one go this time, replacing the earlier search. "r/004" matches R/004, so Dayo Musa
    // is the only one left.
    QCOMPARE(table->rowsShown(), 1);
    QCOMPARE(table->recordShown(0).value("_id"_L1).toString(), u"s4"_s);
}

QTEST_MAIN(TestStudentsPage)
#include "tst_studentspage.moc"
