// The subjects screen against a scripted server: what it shows for the replies it gets,
// what it sends, and what it refuses to show offline.
#include "academic/subjects/allocationdialog.h"
#include "academic/subjects/curriculumimportdialog.h"
#include "academic/subjects/subjectdialog.h"
#include "academic/subjects/subjectspage.h"
#include "kit/cardgrid.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"
#include "workspace/workspacestore.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using SubjectsRules::Pane;

namespace {

// The three subjects differ in what they lack: s1 is complete, s2 has neither code nor section,
// and s3 is inactive and has no creator. Tests address them by table row, so their order matters:
// row 1 is Moral Studies.
const QByteArray Subjects = R"({"data":[
 {"_id":"s1","subjectName":"Mathematics","subjectCode":"MTH","section":{"_id":"x1","name":"Junior Secondary"},"status":"active","createdBy":{"firstName":"Ada","surname":"Okafor"}},
 {"_id":"s2","subjectName":"Moral Studies","status":"active"},
 {"_id":"s3","subjectName":"Latin","subjectCode":"LAT","section":{"_id":"x2","name":"Senior Secondary"},"status":"inactive"}]})";

// Allocations of two teachers, grouped by section as the server sends them.
const QByteArray Allocations = R"({"data":[{"classes":[
 {"_id":"a1","subject":{"subjectName":"Mathematics","subjectCode":"MTH"},"class":{"code":"JSS 1","subclass":"A"},"teacher":{"_id":"t1","firstName":"Bola","surname":"Ade"},"session":{"session":"2025/2026"},"term":{"term":"1st"},"status":"active"},
 {"_id":"a2","subject":{"subjectName":"Latin"},"class":{"code":"JSS 1","subclass":"B"},"teacher":{"_id":"t2","firstName":"Chi","surname":"Eze"},"session":{"session":"2025/2026"},"term":{"term":"1st"},"status":"active"}]}]})";

// Both arms share the code JSS 1, so a test can tell whether the chosen arm's id is sent or merely
// the first with that code.
const QByteArray Classes
    = R"({"data":[{"classes":[{"_id":"c1","code":"JSS 1","subclass":"A"},{"_id":"c2","code":"JSS 1","subclass":"B"}]}]})";
const QByteArray Sections
    = R"({"sections":[{"_id":"x1","name":"Junior Secondary"},{"_id":"x2","name":"Senior Secondary"}]})";
// The active session is second in the list, so a form that simply took the first would show
// 2024/2025.
const QByteArray Sessions
    = R"({"sessions":[{"_id":"se0","session":"2024/2025","status":"inactive"},{"_id":"se1","session":"2025/2026","status":"active"}]})";
// The active term is not the first of its session, and 2024/2025 has one term, which is inactive.
// Together they cover a default taken from the status and a default without any active term.
const QByteArray Terms
    = R"({"terms":[{"_id":"te1","term":"1st","session":"2025/2026","status":"inactive"},{"_id":"te2","term":"2nd","session":"2025/2026","status":"active"},{"_id":"te0","term":"3rd","session":"2024/2025","status":"inactive"}]})";
// One teacher and one director, so a list that was not narrowed to teachers is one entry too long.
const QByteArray Staff
    = R"({"staffMembers":[{"_id":"t1","firstName":"Bola","surname":"Ade","email":"bola@school.ng","staffType":"teacher"},{"_id":"d1","firstName":"Dayo","surname":"Bello","email":"dayo@school.ng","staffType":"director"}]})";

QJsonObject user(const QString &id, const QString &role)
{
    return { { u"_id"_s, id }, { u"staffType"_s, role } };
}

QComboBox *combo(ModalDialog *modal, const QString &name)
{
    return modal->findChild<QComboBox *>(name);
}

void choose(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchStartsWith));
}

} // namespace

// Qt Test calls init() before and cleanup() after each test, so every test has its own server,
// folder, cache and workspace. Requests recorded or replies cached by one test therefore cannot
// satisfy a check in another. Tests act through the page's widgets, then look either at what is
// shown or at the requests the scripted server recorded.
class TestSubjectsPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsTheListsTheirCountsAndSearch();
    void missingAllocationsAreNone();
    void editingAnAllSectionsSubjectKeepsIt();
    void allocationSendsTheArmTheTeacherAndTheActiveTerm();
    void importListsWhatIsLeftOutBeforeSending();
    void unreadableWorkbookSaysWhy();
    void enterMarksShowsTheSheetOfTheSubjectChosen();
    void statusButtonFlipsTheStatus();
    void exportWritesEveryLoadedSubject();
    void offlineTeacherSeesOnlyOwnAllocations();
    void offlineTeacherChooserHoldsOnlyTeachers();

private:
    // A director is the default because the buttons for adding and assigning are hidden from a
    // teacher.
    std::unique_ptr<SubjectsPage> openPage(const QJsonObject &signedIn = user(u"d1"_s, u"director"_s));
    bool settle(const SubjectsPage &page);
    QJsonObject lastBodyTo(const QByteArray &method, const QByteArray &path);

    // Held by pointer so that init() can build a fresh set for each test; cleanup() releases them
    // in the reverse order.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<WorkspaceStore> m_workspace;
};

void TestSubjectsPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/subject", ScriptedResponse { 200, Subjects });
    // Unfiltered, the reply has one allocation for t1 and one for t2. With teacher=t1 in the query
    // both are relabelled as t1's, so the teacher's own list has 2 entries. Filtering the
    // unfiltered list would give 1, and that difference tells the tests which source the page
    // used. The constant is copied first because replace() changes the array in place.
    m_server->route("GET", "/subject-class/get", [](const RecordedRequest &request) {
        // The teacher's own list holds only theirs, as the server filters it.
        if (request.target.contains("teacher=t1"))
            return ScriptedResponse { 200,
                                      QByteArray(Allocations).replace(R"("_id":"t2")", R"("_id":"t1")") };
        return ScriptedResponse { 200, Allocations };
    });
    m_server->route("GET", "/class", ScriptedResponse { 200, Classes });
    m_server->route("GET", "/section", ScriptedResponse { 200, Sections });
    m_server->route("GET", "/session", ScriptedResponse { 200, Sessions });
    m_server->route("GET", "/term", ScriptedResponse { 200, Terms });
    // The answer depends on the query: one teacher when staffType=teacher is asked for, otherwise
    // the director as well.
    m_server->route("GET", "/staff", [](const RecordedRequest &request) {
        const QByteArray teachers
            = R"({"staffMembers":[{"_id":"t1","firstName":"Bola","surname":"Ade","email":"bola@school.ng","staffType":"teacher"}]})";
        return ScriptedResponse { 200, request.target.contains("staffType=teacher") ? teachers : Staff };
    });
    for (const QByteArray path : { "/subject", "/subject/bulk", "/subject-class/create" })
        m_server->route("POST", path, ScriptedResponse { 201, R"({"message":"Done."})" });
    // Updating is scripted for s2 alone and the status change for s1 alone, so a test that edits
    // another subject needs its own route.
    m_server->route("PUT", "/subject/update/s2", ScriptedResponse { 200, R"({"message":"Done."})" });
    m_server->route("PATCH", "/subject/s1/deactivate", ScriptedResponse { 200, R"({"message":"Done."})" });
    // The stores take the server's address and the folder's path, so both must exist by now, and
    // the workspace in turn takes the stores' settings.
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_workspace = std::make_unique<WorkspaceStore>(m_stores->settings);
}

void TestSubjectsPage::cleanup()
{
    m_workspace.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// qWaitFor() keeps the event loop running, which the replies need in order to be handled, and
// gives up after 15 seconds.
bool TestSubjectsPage::settle(const SubjectsPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

std::unique_ptr<SubjectsPage> TestSubjectsPage::openPage(const QJsonObject &signedIn)
{
    auto page = std::make_unique<SubjectsPage>(m_stores->api, m_stores->queue, m_stores->school, *m_workspace,
                                               signedIn);
    page->resize(1366, 768);
    // The page has to be shown, because isVisible() is false for any child of a window that is
    // not, and several tests ask it of a dialog or a notice.
    page->show();
    if (!settle(*page))
        qWarning("the lists did not load");
    return page;
}

// One path can be both read and written, as /subject is, so requests are picked by method. The
// last match wins, and an empty object is returned when there is none, which then fails the
// caller's comparison.
QJsonObject TestSubjectsPage::lastBodyTo(const QByteArray &method, const QByteArray &path)
{
    QJsonObject body;
    for (const RecordedRequest &request : m_server->requestsTo(path)) {
        if (request.method == method)
            body = QJsonDocument::fromJson(request.body).object();
    }
    return body;
}

void TestSubjectsPage::showsTheListsTheirCountsAndSearch()
{
    const auto page = openPage(user(u"t1"_s, u"teacher"_s));
    const QList<QPushButton *> panes = page->paneButtons();
    QCOMPARE(panes.at(0)->text(), u"Curriculum Directory (3)"_s);
    QCOMPARE(panes.at(1)->text(), u"Teacher Allocations (2)"_s);
    // Two, because this count comes from the list the server answers for teacher=t1. The pane
    // before it also shows 2, but from the unfiltered list.
    QCOMPARE(panes.at(2)->text(), u"My Teaching Subjects (2)"_s);
    QCOMPARE(page->showingLine()->text(), u"Showing 3 of 3 Subjects"_s);
    const RecordTable *table = page->subjectsTable();
    // The first part is the start of the code, MTH giving MT. Row 1 has no code and no section, so
    // it shows a dash and All Sections.
    QCOMPARE(table->textShown(0, 0), u"MT  ·  Mathematics"_s);
    QCOMPARE(table->textShown(1, 1), u"—"_s);
    QCOMPARE(table->textShown(1, 2), u"All Sections"_s);
    QCOMPARE(table->textShown(0, 4), u"Ada Okafor"_s);
    // The button names the action, not the state: Latin is inactive, so it offers Activate.
    QCOMPARE(table->widgetShown(2, 5)->findChild<QPushButton *>(u"toggleSubjectStatus"_s)->text(),
             u"Activate"_s);
    // A teacher is spared the buttons the server refuses them.
    QVERIFY(page->addSubjectButton()->isHidden());
    QVERIFY(page->assignButton()->isHidden());

    // Neither the name nor the code of Latin contains this text. Its section, Senior Secondary,
    // does once case is ignored. The total in the line below stays at 3 because the search narrows
    // what is shown, not what was loaded.
    QTest::keyClicks(page->searchField(), u"SENIOR"_s);
    QCOMPARE(table->rowsShown(), 1);
    QCOMPARE(table->textShown(0, 0), u"LA  ·  Latin"_s);
    QCOMPARE(page->showingLine()->text(), u"Showing 1 of 3 Subjects"_s);

    page->setPane(Pane::Allocations);
    QCOMPARE(page->allocationsTable()->textShown(0, 0), u"Mathematics (MTH)"_s);
    QCOMPARE(page->allocationsTable()->textShown(1, 1), u"JSS 1 B"_s);
    // Chi Eze is t2, so this pane lists other teachers' allocations even when a teacher is signed
    // in.
    QCOMPARE(page->allocationsTable()->textShown(1, 2), u"Chi Eze"_s);
    QCOMPARE(page->allocationsTable()->textShown(0, 3), u"2025/2026 / 1st"_s);
}

void TestSubjectsPage::missingAllocationsAreNone()
{
    // This has to take the place of the route from init() before the page opens, since the page
    // loads its lists while openPage() waits. The 404 must count as an empty list and not as a
    // failed load.
    m_server->route("GET", "/subject-class/get",
                    ScriptedResponse { 404, R"({"message":"No allocation found."})" });
    const auto page = openPage();
    QVERIFY(page->errorBanner()->isHidden());
    QVERIFY(page->allocationsTable()->isEmptyShown());
    QCOMPARE(page->paneButtons().at(1)->text(), u"Teacher Allocations (0)"_s);
}

void TestSubjectsPage::editingAnAllSectionsSubjectKeepsIt()
{
    const auto page = openPage();
    // Row 1 is Moral Studies and column 5 holds the row's buttons, which are told apart by object
    // name.
    page->subjectsTable()->widgetShown(1, 5)->findChild<QPushButton *>(u"editSubject"_s)->click();
    ModalDialog *modal = page->subjectDialog()->modal();
    QVERIFY(modal->isVisible());
    QCOMPARE(combo(modal, u"subjectSection"_s)->currentText(), u"All sections"_s);
    QCOMPARE(page->subjectDialog()->saveButton()->text(), u"Save Changes"_s);
    modal->findChild<QLineEdit *>(u"subjectName"_s)->setText(u"Moral Instruction"_s);
    page->subjectDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_server->requestsTo("/subject/update/s2").isEmpty(); }));
    // The whole object is compared, so a section or an empty code added to the body would fail.
    // Leaving the section out is how a subject stays open to all sections.
    QCOMPARE(lastBodyTo("PUT", "/subject/update/s2"),
             QJsonObject({ { u"subjectName"_s, u"Moral Instruction"_s } }));
    // The request is recorded before its reply has been handled, so the closing of the dialog
    // needs a wait of its own.
    QVERIFY(QTest::qWaitFor([&] { return !modal->isVisible(); }));
}

void TestSubjectsPage::allocationSendsTheArmTheTeacherAndTheActiveTerm()
{
    const auto page = openPage();
    page->assignButton()->click();
    ModalDialog *modal = page->allocationDialog()->modal();
    // The form starts on the active session and its active term, though neither comes first in its
    // list.
    QCOMPARE(combo(modal, u"allocationSession"_s)->currentText(), u"2025/2026"_s);
    QCOMPARE(combo(modal, u"allocationTerm"_s)->currentText(), u"2nd"_s);
    QCOMPARE(combo(modal, u"allocationTerm"_s)->count(), 3); // the placeholder and the session's two terms
    // One placeholder and Bola; the director is absent because the chooser asks for teachers.
    QCOMPARE(combo(modal, u"allocationTeacher"_s)->count(), 2);
    // Another session offers only its own terms.
    choose(combo(modal, u"allocationSession"_s), u"2024/2025"_s);
    // No term of 2024/2025 is active, so the form falls back to the one it has.
    QCOMPARE(combo(modal, u"allocationTerm"_s)->currentText(), u"3rd"_s);
    QCOMPARE(combo(modal, u"allocationTerm"_s)->count(), 2);
    // Going back must select the active term again, because the body expected below carries te2.
    choose(combo(modal, u"allocationSession"_s), u"2025/2026"_s);

    page->allocationDialog()->saveButton()->click();
    // Subject, class and teacher are all still unchosen, and the message shows that the subject is
    // checked first.
    QCOMPARE(page->allocationDialog()->error(), u"Select the subject."_s);
    choose(combo(modal, u"allocationSubject"_s), u"Mathematics"_s);
    choose(combo(modal, u"allocationClass"_s), u"JSS 1 B"_s);
    choose(combo(modal, u"allocationTeacher"_s), u"Bola Ade"_s);
    page->allocationDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_server->requestsTo("/subject-class/create").isEmpty(); }));
    // The chosen arm is sent by its id, c2, while classCode holds the code without the arm.
    // Session and term go as ids, not as the texts shown in the boxes.
    QCOMPARE(lastBodyTo("POST", "/subject-class/create"),
             QJsonDocument::fromJson(
                 R"({"classId":"c2","classCode":"JSS 1","subjectId":"s1","subjectName":"Mathematics",
                                         "teacherId":"t1","teacherEmail":"bola@school.ng","session":"se1","term":"te2"})")
                 .object());
}

void TestSubjectsPage::importListsWhatIsLeftOutBeforeSending()
{
    const QString path = m_folder->filePath(u"curriculum.xlsx"_s);
    // An empty result means the workbook was written. The headings take row 1, so Biology is row 2
    // and the nameless row is row 3, the numbers used in the report below.
    QCOMPARE(Spreadsheet::writeWorkbook(path, u"Sheet1"_s,
                                        { { u"Name"_s, u"Code"_s, u"Section"_s },
                                          { u"Biology"_s, u"007"_s, u"senior secondary"_s },
                                          { QString(), u"X"_s, u"Junior Secondary"_s },
                                          { u"Greek"_s, QString(), u"College"_s },
                                          { u"Moral Studies"_s, QString(), u"All Sections"_s } }),
             std::nullopt);
    const auto page = openPage();
    page->importButton()->click();
    CurriculumImportDialog *dialog = page->importDialog();
    dialog->loadFile(path);
    QCOMPARE(dialog->leftOutText(),
             u"2 of 4 rows will be left out:\n• Row 3: no subject name\n• Row 4: no section named College"_s);
    QCOMPARE(dialog->saveButton()->text(), u"Import 2 Subjects"_s);
    // Loading the file must only show the plan; nothing may be sent until the button is pressed.
    QVERIFY(m_server->requestsTo("/subject/bulk").isEmpty());
    dialog->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_server->requestsTo("/subject/bulk").isEmpty(); }));
    // The code 007 keeps its zeros because it travels as text, and the section takes the school's
    // spelling. Moral Studies has neither key: its code is blank, and All Sections is expressed by
    // leaving the section out.
    QCOMPARE(lastBodyTo("POST", "/subject/bulk"),
             QJsonDocument::fromJson(
                 R"({"subjects":[{"subjectName":"Biology","subjectCode":"007","section":"Senior Secondary"},
                                                     {"subjectName":"Moral Studies"}]})")
                 .object());
    // The text is the message scripted for the POST routes in init(), so the notice repeats the
    // server's words.
    QVERIFY(QTest::qWaitFor([&] { return page->writeNotice()->text() == u"Done."_s; }));
}

void TestSubjectsPage::unreadableWorkbookSaysWhy()
{
    const QString path = m_folder->filePath(u"subjects.xlsx"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Comma-separated text under an .xlsx name: the refusal has to come from the contents, since
    // the name alone would pass. The file is closed before it is loaded so that the bytes are on
    // disk.
    file.write("Subject Name,Section\nBiology,Senior\n");
    file.close();
    const auto page = openPage();
    page->importButton()->click();
    page->importDialog()->loadFile(path);
    QCOMPARE(page->importDialog()->error(), u"The file is not an Excel workbook (.xlsx or .xls)."_s);
    QVERIFY(page->importDialog()->plan().kept.isEmpty());
}

void TestSubjectsPage::enterMarksShowsTheSheetOfTheSubjectChosen()
{
    const auto page = openPage();
    page->setPane(Pane::Allocations);
    // The button is looked up anew on each call, so no pointer to a cell's widget is kept while
    // the screen changes.
    const auto enterMarks = [&page](int row) {
        page->allocationsTable()->widgetShown(row, 4)->findChild<QPushButton *>(u"enterMarks"_s)->click();
    };
    enterMarks(0);
    QCOMPARE(m_workspace->activeTabId(), u"results"_s);
    QCOMPARE(m_workspace->tab(u"results"_s)->title, u"Mathematics Sheet"_s);
    // Leaving the results tab first means the second click has to bring it back, which the next
    // check would otherwise not show.
    m_workspace->setActiveTab(u"subjects"_s);
    enterMarks(1);
    QCOMPARE(m_workspace->activeTabId(), u"results"_s);
    // Both sheets use the one tab with the id results. The second click must therefore replace its
    // title and its parameters, or it would still show the marks of allocation a1.
    QCOMPARE(m_workspace->tab(u"results"_s)->title, u"Latin Sheet"_s);
    QCOMPARE(m_workspace->tab(u"results"_s)->params,
             std::optional<QJsonObject>(QJsonObject { { u"subjectClassId"_s, u"a2"_s } }));
}

void TestSubjectsPage::statusButtonFlipsTheStatus()
{
    const auto page = openPage();
    page->subjectsTable()->widgetShown(0, 5)->findChild<QPushButton *>(u"toggleSubjectStatus"_s)->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_server->requestsTo("/subject/s1/deactivate").isEmpty(); }));
    // Requests are looked up by path without the query, but target holds the full text with it.
    // Mathematics is active, so the status asked for is inactive, although the path says
    // deactivate either way.
    QCOMPARE(m_server->requestsTo("/subject/s1/deactivate").first().target,
             QByteArray("/api/v1/subject/s1/deactivate?status=inactive"));
}

void TestSubjectsPage::exportWritesEveryLoadedSubject()
{
    const auto page = openPage();
    // The search leaves one row on screen, to show that the export does not depend on it.
    QTest::keyClicks(page->searchField(), u"latin"_s);
    const QString path = m_folder->filePath(u"Quillory_School_Subjects.xlsx"_s);
    QCOMPARE(page->exportTo(path), std::nullopt);
    const auto read = Spreadsheet::readFirstSheet(path);
    QVERIFY(read.ok());
    QCOMPARE(read.value().size(), 4); // the headings and all three subjects, not only those found
    // Index 0 holds the headings and 1 Mathematics. Moral Studies has no creator, and the empty
    // last cell does not come back on reading, so four cells are expected.
    QCOMPARE(read.value().at(2).cells,
             QStringList({ u"Moral Studies"_s, QString(), u"All Sections"_s, u"active"_s }));
}

void TestSubjectsPage::offlineTeacherSeesOnlyOwnAllocations()
{
    // A director's visit leaves everyone's allocations in the cache; the teacher's own list never was.
    openPage(user({}, u"director"_s));
    m_server->close();
    const auto page = openPage(user(u"t1"_s, u"teacher"_s));
    QVERIFY(page->offlineNotice()->isVisible());
    const QList<QWidget *> cards = page->teachingCards()->cards();
    // The cached list holds a1 for t1 and a2 for t2, so one card is left for this teacher. Two
    // would mean that the cached allocations were shown unfiltered.
    QCOMPARE(cards.size(), 1);
    QVERIFY(cards.first()->findChild<QLabel *>(u"cardTitle"_s)->text() == u"Mathematics"_s);
    QCOMPARE(page->paneButtons().at(2)->text(), u"My Teaching Subjects (1)"_s);
}

void TestSubjectsPage::offlineTeacherChooserHoldsOnlyTeachers()
{
    // The cache holds the whole staff list, not the teachers' query the chooser asks.
    RequestOptions everyone;
    // Without staffType the scripted server answers with Bola and Dayo, so the cache gets a list
    // that still needs narrowing.
    everyone.params = { { u"limit"_s, 300 } };
    auto reading = m_stores->api.get(u"/staff"_s, everyone);
    QVERIFY(QuilloryTest::waitFor(std::move(reading)).ok());
    m_server->close();
    // This is the first page of the test and the server is already closed, so the teachers' query
    // has had no answer to fall back on.
    const auto page = openPage();
    QComboBox *teachers = combo(page->allocationDialog()->modal(), u"allocationTeacher"_s);
    // The placeholder and Bola; a count of 3 would mean that the director was let in.
    QCOMPARE(teachers->count(), 2);
    QCOMPARE(teachers->itemText(1), u"Bola Ade · bola@school.ng"_s);
}

// The tests create widgets and therefore need the QApplication this macro sets up.
QTEST_MAIN(TestSubjectsPage)
#include "tst_subjectspage.moc"
