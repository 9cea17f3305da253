// The score sheet against a scripted server: scores out of range marked and the save held back,
// the save with every row and the sheet's version, a queued save that says where the scores are,
// refusals and failed loads shown, workbook imports, the question before edits are dropped, and
// pages of 12 rows that follow the search.
#include "assessment/scoresheet/scoresheetmodel.h"
#include "assessment/scoresheet/scoresheetpage.h"
#include "kit/errorbanner.h"
#include "kit/paginationbar.h"
#include "kit/writenotice.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "workspace/workspacestore.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Only s1 has saved scores, so s2 and s3 start at zero and the expected figures stay easy to work
// out: Ada's 15 + 12 + 40 is 67, the average is 67 / 3. Two CAs mean that no third one is shown or
// sent, and version 3 is what the first save has to carry back. The id alloc1 stands in the text
// once, which lets a test turn this into another allocation's sheet by a plain replace.
const QByteArray sheetBody
    = R"({"data":{"subjectClass":{"_id":"alloc1","subject":{"subjectName":"Mathematics"},
    "class":{"code":"JSS 1","subclass":"A"},"session":{"session":"2025/2026"},"term":{"term":"2nd"}},
    "students":[{"_id":"s1","firstName":"Ada","lastName":"Obi","registrationNumber":"R1"},
                {"_id":"s2","firstName":"Ben","lastName":"Eze","registrationNumber":"1001"},
                {"_id":"s3","firstName":"Chi","lastName":"Udo","registrationNumber":"R3"}],
    "assignments":[{"studentId":{"_id":"s1"},"firstCA":15,"secondCA":12,"exam":40}],
    "noOfCa":2,"version":3}})";

// Asks the model which column holds the score instead of fixing a number, so the tests survive a
// change of columns. The row counts in the page's full model, not in the rows the table shows at
// the moment. A score that no column holds gives an invalid index.
QModelIndex cell(ScoreSheetPage &page, int row, ScoreSheetRules::Score which)
{
    ScoreSheetModel *model = page.model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->scoreAt(column) == which)
            return model->index(row, column);
    }
    return {};
}

// Finds a box by its object name, whether it is a window of its own or a child of one. Only a
// visible box counts, because one that was closed may still exist under the same name when the
// question is asked a second time. The null result lets callers poll with QTRY_VERIFY until the
// box appears.
QMessageBox *openBox(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget);
            box && box->isVisible() && box->objectName() == name)
            return box;
        if (auto *box = widget->findChild<QMessageBox *>(name); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

// Each test works on a page opened by openPage() against a server, stores and workspace built
// afresh by init(). It edits through the model, clicks the page's own buttons, and then checks
// both what the page shows and what the server recorded. Routes that differ from those of init()
// must be set before the request they answer goes out.
class TestScoreSheetPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init() before each test function and cleanup() after it, so no edit, queued save
    // or changed route reaches the next test.
    void init();
    void cleanup();

    void sheetShowsSavedScoresAndTheSummary();
    void scoreOutOfRangeHoldsTheSaveBack();
    void saveSendsEveryRowWithTheVersionRead();
    void queuedSaveSaysTheScoresAreOnThisComputer();
    void refusedSaveShowsTheServersMessage();
    void failedLoadShowsTheError();
    void importTakesMatchedRowsAndListsBadCells();
    void unreadableWorkbookChangesNothing();
    void unsavedEditsAreNotDroppedUnasked();
    void sheetIsShownTwelveRowsAPage();

private:
    std::unique_ptr<ScoreSheetPage> openPage();

    // Declared in the order they are built. Members are destroyed in reverse, so even without
    // cleanup() the folder would outlive the stores that were given its path.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<WorkspaceStore> m_workspace;
};

// A QVERIFY that fails in here makes QTest skip the test function, so no test runs without a
// listening server.
void TestScoreSheetPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/result/get-assignment", ScriptedResponse { 200, sheetBody });
    // The answer carries version 4, one above the 3 that was loaded, so a later save shows whether
    // the page took over the server's version or sent the old one again.
    m_server->route("POST", "/result/add-assignment/alloc1",
                    ScriptedResponse { 200, R"({"message":"Score sheet saved.","data":{"version":4}})" });
    // Comes after listen(), since the stores are handed the server's address here.
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_workspace = std::make_unique<WorkspaceStore>(m_stores->settings);
    // The tab must show alloc1 before a page is built: the page is given only the tab's name,
    // results, and takes the allocation to load from the workspace.
    m_workspace->openTabShowing(
        u"results"_s, { u"Mathematics Sheet"_s, QJsonObject { { u"subjectClassId"_s, u"alloc1"_s } } });
}

// Takes things down in the reverse of init(): the workspace was built on the stores' settings, and
// the stores on the server's address and the folder. The folder goes last because QTemporaryDir
// deletes its directory when destroyed. The page is a local of each test and is already gone by
// now.
void TestScoreSheetPage::cleanup()
{
    m_workspace.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// Called by the tests rather than by init(), so that a test can first replace a route and have the
// page load from it. The caller owns the page.
std::unique_ptr<ScoreSheetPage> TestScoreSheetPage::openPage()
{
    auto page = std::make_unique<ScoreSheetPage>(m_stores->api, m_stores->queue, m_stores->school,
                                                 *m_workspace, u"results"_s);
    // The page has to be shown, as isVisible() is false for a child of a hidden window and the
    // checks on notices and warnings would fail.
    page->resize(1366, 768);
    page->show();
    // Runs the event loop until no load is left, which a refused load reaches as well. It relies
    // on the load having begun by now, since a count of 0 ends the wait at once. A timeout only
    // warns: QVERIFY returns without a value and cannot be used in a function that returns one, so
    // the test's own checks have to fail instead.
    if (!QTest::qWaitFor([&page] { return page->loadsRunning() == 0; }, 15000))
        qWarning("the score sheet did not load");
    return page;
}

void TestScoreSheetPage::sheetShowsSavedScoresAndTheSummary()
{
    const auto page = openPage();
    // Requests are looked up by their bare path, while the recorded target also has the API prefix
    // and the query. The query proves that the allocation came from the tab.
    QCOMPARE(m_server->requestsTo("/result/get-assignment").first().target,
             QByteArray("/api/v1/result/get-assignment?subjectClass=alloc1"));
    ScoreSheetModel *model = page->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 8); // name, reg, CA 1, CA 2, Total CA, Exam, Total, Grade
    QCOMPARE(model->index(0, 7).data().toString(), u"Grade B"_s);
    QCOMPARE(model->index(0, 6).data().toString(), u"67.0"_s);
    QCOMPARE(model->index(1, 6).data().toString(), u"0.0"_s);
    // Average, highest and pass rate over all three students, those without scores included: 67 /
    // 3 is 22.3, the highest total is 67, and one of three passing is 33 %.
    QCOMPARE(page->summaryText(), u"22.3% 67.0% 33%"_s);
    // Saving is allowed on an unchanged sheet; only a score that breaks the rules disables the
    // button.
    QVERIFY(page->saveButton()->isEnabled());
    QVERIFY(!page->hasUnsavedWork());
}

void TestScoreSheetPage::scoreOutOfRangeHoldsTheSaveBack()
{
    const auto page = openPage();
    const QModelIndex ca = cell(*page, 1, ScoreSheetRules::Score::FirstCa);
    // The model takes 35 and returns true although a CA ends at 20. The wrong score stays in the
    // sheet where it can be marked, and it is the save that is held back.
    QVERIFY(page->model()->setData(ca, u"35"_s, Qt::EditRole));
    QVERIFY(!page->saveButton()->isEnabled());
    QVERIFY(page->rangeWarning()->isVisible());
    QVERIFY(ca.data(Qt::ToolTipRole).toString().contains(u"from 0 to 20"_s));
    QVERIFY(page->hasUnsavedWork());
    // A click on a disabled button does nothing. The short wait after it gives a request sent by
    // mistake the time to reach the server, without which the check for none would prove little.
    page->saveButton()->click();
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo("/result/add-assignment/alloc1").isEmpty());
    // Emptied, the field holds 0 and the sheet may be saved again.
    QVERIFY(page->model()->setData(ca, QString(), Qt::EditRole));
    QCOMPARE(page->model()->rows().at(1).ca1, 0.0);
    QVERIFY(page->saveButton()->isEnabled());
    QVERIFY(!page->rangeWarning()->isVisible());
    // Off the half step, and a text that is no number is not taken at all.
    QVERIFY(page->model()->setData(cell(*page, 1, ScoreSheetRules::Score::Exam), u"40.3"_s, Qt::EditRole));
    QVERIFY(!page->saveButton()->isEnabled());
    QVERIFY(!page->model()->setData(cell(*page, 2, ScoreSheetRules::Score::Exam), u"forty"_s, Qt::EditRole));
}

void TestScoreSheetPage::saveSendsEveryRowWithTheVersionRead()
{
    const auto page = openPage();
    page->model()->setData(cell(*page, 2, ScoreSheetRules::Score::Exam), u"55.5"_s, Qt::EditRole);
    page->saveButton()->click();
    // Both conditions are needed: isSaving() is also false before a save begins, and the visible
    // notice shows that one has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving() && page->writeNotice()->isVisible(), 10000);
    const QList<RecordedRequest> saves = m_server->requestsTo("/result/add-assignment/alloc1");
    QCOMPARE(saves.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(saves.first().body).object();
    QCOMPARE(body[u"version"_s].toInteger(), 3);
    const QJsonArray rows = body[u"assignments"_s].toArray();
    // One score was edited, yet all three students are sent: the save carries the whole sheet, not
    // the changes.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2)[u"registrationNumber"_s].toString(), u"R3"_s);
    QCOMPARE(rows.at(2)[u"exam"_s].toDouble(), 55.5);
    QVERIFY(!rows.at(0).toObject().contains(u"thirdCA"_s));
    QCOMPARE(page->writeNotice()->text(), u"Score sheet saved."_s);
    QVERIFY(!page->hasUnsavedWork());

    // The next save is based on the version the server answered.
    page->saveButton()->click();
    // Waits for the second request to arrive, as the notice of the first save may still be visible
    // and would end a wait on it too early.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo("/result/add-assignment/alloc1").size(), 2, 10000);
    QCOMPARE(QJsonDocument::fromJson(m_server->requestsTo("/result/add-assignment/alloc1").last().body)
                 .object()[u"version"_s]
                 .toInteger(),
             4);
}

void TestScoreSheetPage::queuedSaveSaysTheScoresAreOnThisComputer()
{
    const auto page = openPage();
    // Closed only after the sheet has loaded, so it is the save alone that finds no server and
    // goes to the queue.
    m_server->close();
    page->model()->setData(cell(*page, 0, ScoreSheetRules::Score::Exam), u"41"_s, Qt::EditRole);
    page->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving() && page->writeNotice()->isVisible(), 10000);
    QCOMPARE(page->writeNotice()->text(), ScoreSheetRules::saveQueuedText());
    QVERIFY(page->writeNotice()->isQueuedShown());
    QCOMPARE(m_stores->queue.mutations().size(), 1);
    const QueuedMutation &queued = m_stores->queue.mutations().first();
    QCOMPARE(queued.path, u"/result/add-assignment/alloc1"_s);
    // No reply came, so the queued save keeps version 3, the one the scores were read with.
    QCOMPARE(queued.payload[u"version"_s].toInteger(), 3);
    // A queued save counts as kept: the page no longer treats the edit as something that could be
    // lost.
    QVERIFY(!page->hasUnsavedWork());
}

void TestScoreSheetPage::refusedSaveShowsTheServersMessage()
{
    // Takes the place of the route that init() set for the same method and path.
    m_server->route("POST", "/result/add-assignment/alloc1",
                    ScriptedResponse { 409, R"({"message":"These scores were changed by someone else."})" });
    const auto page = openPage();
    page->model()->setData(cell(*page, 0, ScoreSheetRules::Score::Exam), u"41"_s, Qt::EditRole);
    page->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving() && !page->saveError()->message().isEmpty(), 10000);
    QCOMPARE(page->saveError()->message(), u"These scores were changed by someone else."_s);
    // After a refusal the edit is still unsaved and the 41 is still in the sheet, so nothing has
    // to be typed again.
    QVERIFY(page->hasUnsavedWork());
    QCOMPARE(page->model()->rows().at(0).exam, 41.0);
}

void TestScoreSheetPage::failedLoadShowsTheError()
{
    // Set before openPage(), because the page loads as it opens. With no sheet there are no rows,
    // and the save is disabled although no score is wrong.
    m_server->route(
        "GET", "/result/get-assignment",
        ScriptedResponse { 403, R"({"message":"Only the subject's teacher keeps these scores."})" });
    const auto page = openPage();
    QCOMPARE(page->loadError()->message(), u"Only the subject's teacher keeps these scores."_s);
    QCOMPARE(page->model()->rowCount(), 0);
    QVERIFY(!page->saveButton()->isEnabled());
}

void TestScoreSheetPage::importTakesMatchedRowsAndListsBadCells()
{
    const auto page = openPage();
    const QString path = m_folder->filePath(u"scores.xlsx"_s);
    // A true result would mean that the file was not written. The heading takes row 1, so R1 is
    // row 2, 1001 is row 3 and R3 is row 4, the number the report must name. The workbook has no
    // column for the second CA.
    QVERIFY(!Spreadsheet::writeWorkbook(path, u"Score Sheet"_s,
                                        { { u"Reg No"_s, u"Exam"_s, u"1st CA Test"_s },
                                          { u"R1"_s, u"50"_s, QString() },
                                          { u"1001"_s, u"45"_s, u"18"_s },
                                          { u"R3"_s, u"75"_s, u"10"_s },
                                          { u"GONE"_s, u"10"_s, u"10"_s } }));
    // The rows are checked straight after this call, so a readable workbook must be fully taken in
    // by the time it returns.
    page->importFrom(path);
    const QList<ScoreSheetRules::SheetRow> &rows = page->model()->rows();
    QCOMPARE(rows.at(0).ca1, 15.0); // an empty cell keeps the score
    QCOMPARE(rows.at(0).exam, 50.0);
    QCOMPARE(rows.at(1).ca1, 18.0);
    QCOMPARE(rows.at(2).exam, 0.0); // 75 is out of range: listed, not stored
    QCOMPARE(rows.at(2).ca1, 10.0);
    QVERIFY(page->importReport()->isVisible());
    // R3 counts as matched although its exam was refused; the 1 is the row GONE, which belongs to
    // no student here.
    QVERIFY2(page->importReport()->text().contains(u"3 students matched, 1 rows"_s),
             qPrintable(page->importReport()->text()));
    QVERIFY(page->importReport()->text().contains(u"row 4, Exam"_s));
    // An import only edits the sheet. Nothing is sent until the save button is used.
    QVERIFY(page->hasUnsavedWork());
}

void TestScoreSheetPage::unreadableWorkbookChangesNothing()
{
    const auto page = openPage();
    const QString path = m_folder->filePath(u"not-a-workbook.xlsx"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is not a workbook");
    file.close();
    // A copy, not a reference: a reference could follow the model's rows and would then equal them
    // whatever the import did.
    const QList<ScoreSheetRules::SheetRow> before = page->model()->rows();
    page->importFrom(path);
    // importFrom() must return while the box is still open, since a box that blocked there would
    // keep the test from getting here to close it.
    QTRY_VERIFY_WITH_TIMEOUT(openBox(u"importFailed"_s), 5000);
    QCOMPARE(openBox(u"importFailed"_s)->text(),
             u"Failed to parse Excel file. Please use the exported score sheet template."_s);
    QCOMPARE(page->model()->rows(), before);
    openBox(u"importFailed"_s)->close();
}

void TestScoreSheetPage::unsavedEditsAreNotDroppedUnasked()
{
    const auto page = openPage();
    bool left = false;
    page->askBeforeLeaving([&left] { left = true; });
    QVERIFY(left); // nothing to lose: no question
    page->model()->setData(cell(*page, 0, ScoreSheetRules::Score::Exam), u"41"_s, Qt::EditRole);

    // Reset because the first call has set it; from here a true value can only come from the
    // second callback.
    left = false;
    page->askBeforeLeaving([&left] { left = true; });
    QTRY_VERIFY_WITH_TIMEOUT(openBox(u"discardScoresQuestion"_s), 5000);
    // Cancel drops the callback for good and leaves the edit in place. The box of the next
    // question has the same name.
    openBox(u"discardScoresQuestion"_s)->button(QMessageBox::Cancel)->click();
    QVERIFY(!left);
    QVERIFY(page->hasUnsavedWork());

    // The subjects screen shows another allocation in this tab: asked first, then loaded.
    m_server->route("GET", "/result/get-assignment",
                    ScriptedResponse { 200, QByteArray(sheetBody).replace("alloc1", "alloc2") });
    m_workspace->openTabShowing(u"results"_s,
                                { u"English Sheet"_s, QJsonObject { { u"subjectClassId"_s, u"alloc2"_s } } });
    QTRY_VERIFY_WITH_TIMEOUT(openBox(u"discardScoresQuestion"_s), 5000);
    // While the question is open the page stays on the old allocation, though the tab already
    // names the new one.
    QCOMPARE(page->subjectClassId(), u"alloc1"_s);
    openBox(u"discardScoresQuestion"_s)->button(QMessageBox::Discard)->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->subjectClassId(), u"alloc2"_s, 5000);
    // The row count is 3 for either sheet, so it proves nothing alone; it is read after the id has
    // changed and the load has ended.
    QTRY_VERIFY_WITH_TIMEOUT(page->loadsRunning() == 0 && page->model()->rowCount() == 3, 10000);
    QVERIFY(!page->hasUnsavedWork());
    // The value from the server, so the typed 41 is really gone.
    QCOMPARE(page->model()->rows().at(0).exam, 40.0);
}

void TestScoreSheetPage::sheetIsShownTwelveRowsAPage()
{
    // Students 10, 20 and 30 are called Tobi, which leaves exactly three rows for the search
    // below.
    QJsonArray students;
    for (int i = 1; i <= 30; ++i)
        students.append(QJsonObject { { u"_id"_s, u"s%1"_s.arg(i) },
                                      { u"firstName"_s, i % 10 == 0 ? u"Tobi"_s : u"Ada"_s },
                                      { u"lastName"_s, u"N%1"_s.arg(i) },
                                      { u"registrationNumber"_s, u"R%1"_s.arg(i) } });
    const QJsonObject body {
        { u"data"_s,
          QJsonObject {
              { u"subjectClass"_s,
                QJsonObject { { u"_id"_s, u"alloc1"_s },
                                                             { u"subject"_s, QJsonObject { { u"subjectName"_s, u"Maths"_s } } } } },
              { u"students"_s, students },
              { u"assignments"_s, QJsonArray() },
              { u"noOfCa"_s, 2 },
              { u"version"_s, 1 } } }
    };
    m_server->route("GET", "/result/get-assignment",
                    ScriptedResponse { 200, QJsonDocument(body).toJson(QJsonDocument::Compact) });
    const auto page = openPage();
    QCOMPARE(page->model()->rowCount(), 30);
    QTableView *table = page->table();
    // The page's model keeps all 30 students, so a save is not limited to what is shown; the table
    // has a model of its own that holds one page of them.
    QCOMPARE(table->model()->rowCount(), 12);
    // The signal stands in for a click on the pager. Thirty rows make pages of 12, 12 and 6, so
    // the third begins with student 25.
    Q_EMIT page->pager()->pageChanged(3);
    QCOMPARE(table->model()->rowCount(), 6);
    QCOMPARE(table->model()->index(0, 1).data().toString(), u"R25"_s);
    // A search starts again on its first page.
    page->searchField()->setText(u"tobi"_s);
    QCOMPARE(page->pager()->page(), 1);
    QCOMPARE(table->model()->rowCount(), 3);
    // With the search emptied all 30 rows are back, and the first page shows 24 of them.
    Q_EMIT page->pager()->pageSizeChanged(24);
    Q_EMIT page->pager()->pageChanged(1);
    page->searchField()->clear();
    QCOMPARE(table->model()->rowCount(), 24);
}

// Widgets need a QApplication, which this main creates. The moc file is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestScoreSheetPage)
#include "tst_scoresheetpage.moc"
