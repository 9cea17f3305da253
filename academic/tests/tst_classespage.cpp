// The classes screen against a scripted server: the cards for the replies it gets, the search
// and the section filter, and what each form sends or keeps to itself.
#include "academic/classes/addclassdialog.h"
#include "academic/classes/bulkarmsdialog.h"
#include "academic/classes/classespage.h"
#include "academic/classes/formmasterdialog.h"
#include "academic/tests/classesdriver.h"
#include "kit/cardgrid.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/paginationbar.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds one class arm as the server sends it. The section name follows from the id: x1 is Junior
// Secondary and anything else Senior Secondary. The values go into the JSON unescaped, so they
// must not contain quotes or backslashes.
QByteArray arm(const QString &id, const QString &code, const QString &subclass, const QString &section)
{
    return u"{\"_id\":\"%1\",\"code\":\"%2\",\"subclass\":\"%3\",\"section\":{\"_id\":\"%4\",\"name\":\"%5\"}"
           u","
           "\"createdBy\":{\"firstName\":\"Ada\",\"surname\":\"Obi\"}}"_s
               .arg(id, code, subclass, section,
                    section == u"x1"_s ? u"Junior Secondary"_s : u"Senior Secondary"_s)
               .toUtf8();
}

// Two groups: JSS 1 Gold and Ruby, then SSS 1 Science, Arts and Commercial.
QByteArray classesBody()
{
    return "{\"data\":[{\"classes\":[" + arm(u"c1"_s, u"JSS 1"_s, u"Gold"_s, u"x1"_s) + ","
        + arm(u"c2"_s, u"JSS 1"_s, u"Ruby"_s, u"x1"_s) + "]},{\"classes\":["
        + arm(u"c3"_s, u"SSS 1"_s, u"Science"_s, u"x2"_s) + "," + arm(u"c4"_s, u"SSS 1"_s, u"Arts"_s, u"x2"_s)
        + "," + arm(u"c5"_s, u"SSS 1"_s, u"Commercial"_s, u"x2"_s) + "]}]}";
}

// Puts count arms in one group, four to a class and all in section x1. Index 13 is the only Ruby:
// 13 / 4 + 1 makes it Primary 4, where the pattern would have given Arm 1. With 20 arms the
// classes run from Primary 1 to Primary 5.
QByteArray manyArmsBody(int count)
{
    QByteArray arms;
    for (int index = 0; index < count; ++index)
        arms += (index ? "," : "")
            + arm(u"m%1"_s.arg(index), u"Primary %1"_s.arg(index / 4 + 1),
                  index == 13 ? u"Ruby"_s : u"Arm %1"_s.arg(index % 4), u"x1"_s);
    return "{\"data\":[{\"classes\":[" + arms + "]}]}";
}

// Class c3 has two current records on purpose, to settle which one the card shows. The others, c2,
// c4 and c5, have none.
const QByteArray historyBody = R"({"data":[
    {"class":{"_id":"c1"},"teacher":{"firstName":"Ngozi","surname":"Okafor"},"isCurrent":true},
    {"class":{"_id":"c3"},"teacher":{"firstName":"Old","surname":"Master"},"isCurrent":true},
    {"class":{"_id":"c3"},"teacher":{"firstName":"Tunde","otherName":"A.","surname":"Bello"},"isCurrent":true}]})";
const QByteArray sectionsBody
    = R"({"sections":[{"_id":"x1","name":"Junior Secondary"},{"_id":"x2","name":"Senior Secondary"}]})";
// Only s2 is active, and it is listed second, so a form that simply took the first session would
// be caught.
const QByteArray sessionsBody = R"({"sessions":[{"_id":"s1","session":"2024/2025","status":"inactive"},
    {"_id":"s2","session":"2025/2026","status":"active"}]})";
// Each term names its session by text and not by id. The active term t3 comes after t2 of the same
// session, so taking the first term would be caught as well.
const QByteArray termsBody = R"({"terms":[{"_id":"t1","term":"1st","session":"2024/2025","status":"inactive"},
    {"_id":"t2","term":"1st","session":"2025/2026","status":"inactive"},
    {"_id":"t3","term":"2nd","session":"2025/2026","status":"active"}]})";
// The principal is there to be filtered out of the teacher choosers.
const QByteArray staffBody = R"({"staffMembers":[
    {"_id":"p1","firstName":"Grace","surname":"Eze","email":"grace@school.ng","staffType":"teacher"},
    {"_id":"p2","firstName":"Head","surname":"Master","staffType":"principal"}]})";

// A body that is not a JSON object gives an empty object, which then fails the comparison in the
// test.
QJsonObject sentBody(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// Each test gets a new server, stores and folder from init, scripts any replies that differ from
// the usual ones, and then opens the page. Replies for the page's first load must therefore be
// routed before openPage is called.
class TestClassesPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsArmsInGroupOrderWithTheirFormMasters();
    void withoutTheHistoryTheServersFormMastersShow();
    void searchAndSectionFilterGoBackToPageOne();
    void bulkSendsDistinctArmsWithTheSectionId();
    void badFormsAreNeverSent();
    void formMasterFormPresetsTheActivePeriodAndItsTerms();
    void deleteAsksThenShowsTheRefusal();
    void refusedCreateStaysInTheDialog();
    void offlineTeacherChooserKeepsOnlyTeachers();
    void failedLoadShowsTheFallback();

private:
    std::unique_ptr<ClassesPage> openPage();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestClassesPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // The server must be listening before the stores are made, because they are given its address.
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // The usual replies. A test that needs another one routes the same method and path again, and
    // the later reply takes over.
    m_server->route("GET", "/class", ScriptedResponse { 200, classesBody() });
    m_server->route("GET", "/teacherClass/history", ScriptedResponse { 200, historyBody });
    m_server->route("GET", "/section", ScriptedResponse { 200, sectionsBody });
    m_server->route("GET", "/session", ScriptedResponse { 200, sessionsBody });
    m_server->route("GET", "/term", ScriptedResponse { 200, termsBody });
    m_server->route("GET", "/staff", ScriptedResponse { 200, staffBody });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
}

void TestClassesPage::cleanup()
{
    // Taken down in the reverse of the order in init, so the stores go while their server and
    // folder still exist.
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// Opens the page and waits for its lists. A time-out only warns, because QVERIFY returns without a
// value and cannot be used in a function that returns one; the checks in the test then fail on the
// missing content.
std::unique_ptr<ClassesPage> TestClassesPage::openPage()
{
    auto page = std::make_unique<ClassesPage>(m_stores->api, m_stores->queue, m_stores->school);
    page->resize(1280, 900);
    // The page has to be shown, since isVisible is false for the banner inside a hidden window.
    page->show();
    if (!ClassesDriver::settle(*page))
        qWarning("the lists did not load");
    return page;
}

void TestClassesPage::showsArmsInGroupOrderWithTheirFormMasters()
{
    const auto page = openPage();
    QCOMPARE(ClassesDriver::cardTitles(*page),
             (QStringList { u"JSS 1 (Gold)"_s, u"JSS 1 (Ruby)"_s, u"SSS 1 (Science)"_s, u"SSS 1 (Arts)"_s,
                            u"SSS 1 (Commercial)"_s }));
    // The names follow the card order. For c3 the later of its two current records wins, so Tunde
    // A. Bello shows and Old Master does not; arms without a record read Unassigned.
    QCOMPARE(ClassesDriver::cardTexts(*page, u"classFormMaster"_s),
             (QStringList { u"Ngozi Okafor"_s, u"Unassigned"_s, u"Tunde A. Bello"_s, u"Unassigned"_s,
                            u"Unassigned"_s }));
    QCOMPARE(ClassesDriver::cardTexts(*page, u"classSectionName"_s).first(), u"Junior Secondary"_s);
    QCOMPARE(ClassesDriver::cardTexts(*page, u"classCreator"_s).first(), u"Ada Obi"_s);
    QVERIFY(ClassesDriver::cardButton(*page, u"JSS 1 (Gold)"_s, u"assignFormMaster"_s));
    QVERIFY(!page->errorBanner()->isVisible());
}

void TestClassesPage::withoutTheHistoryTheServersFormMastersShow()
{
    // With the history failing, the card falls back to the formMaster text in the class list
    // itself, and c2, which has none, reads Unassigned.
    m_server->route("GET", "/teacherClass/history", ScriptedResponse { 500, R"({"message":"down"})" });
    m_server->route(
        "GET", "/class",
        ScriptedResponse { 200, R"({"data":[{"classes":[{"_id":"c1","code":"JSS 1","formMaster":"Mrs Ade"},
                                                {"_id":"c2","code":"JSS 2"}]}]})" });
    const auto page = openPage();
    QCOMPARE(ClassesDriver::cardTexts(*page, u"classFormMaster"_s),
             (QStringList { u"Mrs Ade"_s, u"Unassigned"_s }));
    // These arms carry no section, so the card shows a general name in its place.
    QCOMPARE(ClassesDriver::cardTexts(*page, u"classSectionName"_s).first(), u"General Section"_s);
    QVERIFY2(!page->errorBanner()->isVisible(), "a failed history is no failed class list");
}

void TestClassesPage::searchAndSectionFilterGoBackToPageOne()
{
    m_server->route("GET", "/class", ScriptedResponse { 200, manyArmsBody(20) });
    const auto page = openPage();
    // Twenty arms at nine to a page make three pages.
    QCOMPARE(page->grid()->cards().size(), 9);
    // Emits the bar's signal directly, as pressing its second page would.
    Q_EMIT page->grid()->paginationBar()->pageChanged(2);
    QCOMPARE(page->grid()->page(), 2);

    // Ruby is the fourteenth arm and so stands on page two of the full list. The odd capitals
    // check that case is ignored, and the page must go back to one because a single match leaves
    // page two empty.
    QTest::keyClicks(page->searchField(), u"rUBY"_s);
    QCOMPARE(page->grid()->page(), 1);
    QCOMPARE(ClassesDriver::cardTitles(*page), QStringList { u"Primary 4 (Ruby)"_s });

    // Cleared first, so that the section filter alone decides what is left.
    page->searchField()->clear();
    // The server's two sections and one entry more.
    QCOMPARE(page->sectionFilter()->count(), 3);
    page->sectionFilter()->setCurrentIndex(page->sectionFilter()->findText(u"Senior Secondary"_s));
    // All twenty arms are in Junior Secondary, so this filter leaves nothing and the grid shows
    // its empty message.
    QVERIFY(page->grid()->cards().isEmpty());
    QVERIFY(page->grid()->isEmptyShown());
    QCOMPARE(page->grid()->findChild<QLabel *>(u"emptyTitle"_s)->text(), u"No classes found"_s);
}

void TestClassesPage::bulkSendsDistinctArmsWithTheSectionId()
{
    m_server->route("POST", "/class/bulk",
                    ScriptedResponse { 201, R"({"message":"2 class arms created."})" });
    const auto page = openPage();
    page->bulkButton()->click();
    QLineEdit *names = page->bulkDialog()->modal()->findChild<QLineEdit *>(u"bulkArmNames"_s);
    // Of the four parts the blank one is dropped and gold counts as Gold again, which leaves two
    // arms in the spelling typed first.
    QTest::keyClicks(names, u"Gold, ,Diamond, gold"_s);
    QCOMPARE(page->bulkDialog()->countText(), u"Creates 2 distinct arms automatically"_s);
    // The spaces around the level must be gone from the request, as the expected body below shows.
    page->bulkDialog()->modal()->findChild<QLineEdit *>(u"bulkLevel"_s)->setText(u" JSS 2 "_s);
    page->bulkDialog()->modal()->findChild<QPushButton *>(u"generateArms"_s)->click();
    // The dialog stays open until the reply is in, so its closing marks the write as done.
    QTRY_VERIFY_WITH_TIMEOUT(!page->bulkDialog()->isOpen(), 10000);
    QVERIFY(ClassesDriver::settle(*page));

    const QList<RecordedRequest> sent = m_server->requestsTo("/class/bulk");
    QCOMPARE(sent.size(), 1);
    // Compared as JSON objects, so the order of keys does not matter but the order of the arms
    // does. The test chose no section, so x1, the first one listed, is what the form sends.
    QCOMPARE(sentBody(sent.first()),
             QJsonDocument::fromJson(R"({"classes":[
                 {"sectionId":"x1","section":"Junior Secondary","code":"JSS 2","subclass":"Gold"},
                 {"sectionId":"x1","section":"Junior Secondary","code":"JSS 2","subclass":"Diamond"}]})")
                 .object());
    // The level and section stay for the next use; the names go.
    page->bulkButton()->click();
    QCOMPARE(page->bulkDialog()->code(), u"JSS 2"_s);
    QVERIFY(page->bulkDialog()->arms().isEmpty());
}

// Checks both ways a bad form could slip out: as a request to the server, or as a write kept in
// the queue for later.
void TestClassesPage::badFormsAreNeverSent()
{
    const auto page = openPage();
    // Spaces alone count as no code.
    ClassesDriver::saveClass(*page, u"   "_s, u"Gold"_s);
    QVERIFY(page->addDialog()->isOpen());
    QCOMPARE(ClassesDriver::dialogError(*page), u"Enter the class code, e.g. JSS 1."_s);
    page->addDialog()->closeAndClear();
    ClassesDriver::saveBulk(*page, u"JSS 3"_s, u" , ,"_s);
    QCOMPARE(ClassesDriver::dialogError(*page), u"Enter at least one arm name."_s);
    // Gives a request sent by mistake time to arrive before the counts are taken.
    QTest::qWait(50);
    // The one request is the page's own reading of the list; a POST to the same path would make it
    // two.
    QVERIFY(m_server->requestsTo("/class").size() == 1);
    QVERIFY(m_server->requestsTo("/class/bulk").isEmpty());
    QVERIFY(m_stores->queue.mutations().isEmpty());
}

void TestClassesPage::formMasterFormPresetsTheActivePeriodAndItsTerms()
{
    m_server->route("POST", "/teacherClass/assign", ScriptedResponse { 201, R"({"message":"Assigned."})" });
    const auto page = openPage();
    ClassesDriver::cardButton(*page, u"JSS 1 (Ruby)"_s, u"assignFormMaster"_s)->click();
    FormMasterDialog *dialog = page->formMasterDialog();
    QVERIFY(dialog->isOpen());
    QCOMPARE(dialog->modal()->findChild<QLabel *>(u"formMasterTarget"_s)->text(), u"JSS 1 (Ruby)"_s);
    // The form opens on the active session s2, offers only the two terms of 2025/2026, and picks
    // t3 because it is the active one.
    QCOMPARE(dialog->sessionId(), u"s2"_s);
    QCOMPARE(dialog->termsOffered(), (QStringList { u"1st"_s, u"2nd"_s }));
    QCOMPARE(dialog->termId(), u"t3"_s);

    auto *teacher = dialog->modal()->findChild<QComboBox *>(u"formMasterTeacher"_s);
    // The first teacher stands at index 1, since index 0 is the entry that means none is chosen
    // yet.
    QCOMPARE(teacher->itemText(1), u"Grace Eze (grace@school.ng)"_s);
    auto *session = dialog->modal()->findChild<QComboBox *>(u"formMasterSession"_s);
    // Changing the session replaces the terms. 2024/2025 has only t1, which is inactive, so the
    // form falls back to the first term there is.
    session->setCurrentIndex(session->findData(u"s1"_s));
    QCOMPARE(dialog->termsOffered(), QStringList { u"1st"_s });
    QCOMPARE(dialog->termId(), u"t1"_s);

    // Saved without a teacher first: the form must name the problem, and the single request
    // counted below shows that this attempt was not sent.
    dialog->saveButton()->click();
    QCOMPARE(ClassesDriver::dialogError(*page), u"Select a teacher."_s);
    teacher->setCurrentIndex(1);
    dialog->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isOpen(), 10000);
    const QList<RecordedRequest> sent = m_server->requestsTo("/teacherClass/assign");
    QCOMPARE(sent.size(), 1);
    // The body holds ids only, with c2 for the Ruby arm whose button was pressed.
    QCOMPARE(sentBody(sent.first()),
             QJsonDocument::fromJson(R"({"classId":"c2","teacherId":"p1","sessionId":"s1","termId":"t1"})")
                 .object());
}

void TestClassesPage::deleteAsksThenShowsTheRefusal()
{
    m_server->route(
        "DELETE", "/class/c1",
        ScriptedResponse { 409,
                           R"({"message":"JSS 1 Gold cannot be deleted while 18 students refer to it."})" });
    const auto page = openPage();
    // The question is looked up straight after the click, so the page must open it without
    // blocking; a box run with exec would hold up the click and the test with it.
    ClassesDriver::cardButton(*page, u"JSS 1 (Gold)"_s, u"deleteClass"_s)->click();
    auto *question = page->findChild<QMessageBox *>(u"deleteClassQuestion"_s);
    QVERIFY(question);
    QCOMPARE(question->text(), u"Delete class arm JSS 1 \"Gold\"? This cannot be undone."_s);
    question->button(QMessageBox::Yes)->click();
    QMessageBox *refused = nullptr;
    // The pointer is assigned inside the retried check, so it is set as soon as the box exists and
    // can be used on the next line.
    QTRY_VERIFY_WITH_TIMEOUT((refused = page->findChild<QMessageBox *>(u"actionRefused"_s)), 10000);
    QCOMPARE(refused->text(), u"JSS 1 Gold cannot be deleted while 18 students refer to it."_s);
    QCOMPARE(m_server->requestsTo("/class/c1").size(), 1);
    // A refused deletion is over: it must not stay in the queue to be tried again.
    QVERIFY(m_stores->queue.mutations().isEmpty());
}

void TestClassesPage::refusedCreateStaysInTheDialog()
{
    // Only POST is refused; the GET route from init on the same path still serves the list.
    m_server->route("POST", "/class",
                    ScriptedResponse {
                        409, R"({"message":"The class arm JSS 1 Gold already exists in this section."})" });
    const auto page = openPage();
    // Sent as typed, in small letters. Whether the arm already exists is for the server to say,
    // and its own message must appear in the form.
    ClassesDriver::saveClass(*page, u"JSS 1"_s, u"gold"_s);
    QTRY_COMPARE_WITH_TIMEOUT(ClassesDriver::dialogError(*page),
                              u"The class arm JSS 1 Gold already exists in this section."_s, 10000);
    QVERIFY(page->addDialog()->isOpen());
    // The last request is the POST, as the first one to this path was the page reading its list.
    QCOMPARE(sentBody(m_server->requestsTo("/class").last()),
             QJsonDocument::fromJson(R"({"sectionId":"x1","code":"JSS 1","subclass":"gold"})").object());
}

// With no connection the teachers come from an earlier reply for all staff, so the page itself has
// to leave out those who are not teachers.
void TestClassesPage::offlineTeacherChooserKeepsOnlyTeachers()
{
    // Only the whole staff list was read before the connection went.
    auto reading = m_stores->api.get(u"/staff"_s, { { { u"limit"_s, 300 } } });
    // The reply must have arrived in full before the server closes, or nothing would be stored for
    // the page to fall back on.
    QVERIFY(QuilloryTest::waitFor(std::move(reading)).ok());
    m_server->close();
    const auto page = openPage();
    // The stored reply held two people; p2 is the principal, which leaves p1.
    QCOMPARE(page->teachers().size(), 1);
    QCOMPARE(page->teachers().first()[u"_id"_s].toString(), u"p1"_s);
}

void TestClassesPage::failedLoadShowsTheFallback()
{
    // The failing reply carries no message, so the page has to show its own text.
    m_server->route("GET", "/class", ScriptedResponse { 500, "{}" });
    const auto page = openPage();
    QVERIFY(page->errorBanner()->isVisible());
    QCOMPARE(page->errorBanner()->message(), u"Failed to load classes."_s);
    QVERIFY(page->grid()->cards().isEmpty());
}

// Because the program uses Qt Widgets, this main creates a QApplication, which the page needs
// before any widget is made.
QTEST_MAIN(TestClassesPage)
#include "tst_classespage.moc"
