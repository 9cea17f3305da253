// Score sheets and report cards against the reference server: a teacher saves online and
// offline, the offline save is replayed, a stale offline save is refused and kept for review
// while the head's correction stays, the head generates a class whose cards print one a page, and
// writes a card's comments online and offline.
#include "assessment/reportcards/commentsbox.h"
#include "assessment/reportcards/reportcardprint.h"
#include "assessment/reportcards/reportcardview.h"
#include "assessment/results/generateresultdialog.h"
#include "assessment/results/resultspage.h"
#include "assessment/scoresheet/scoresheetmodel.h"
#include "assessment/scoresheet/scoresheetpage.h"
#include "kit/recordchooser.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"
#include "workspace/workspacestore.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using namespace Qt::StringLiterals;

// The tests run the real client stores and pages against a running demo server and then ask that
// server what it holds. The client's traffic in the save tests goes through a forwarding proxy,
// which is cut to take the client offline, while checks and corrections go straight to the server.
// The server, proxy, folder and signed-in teacher are made once and shared by the tests, so
// whatever one test writes to the server is there for the next. Each offline step cuts the proxy,
// stops the server, saves, restarts the server, and points the proxy at it again before
// reconnecting.
class TestScoresEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void offlineSaveReplaysAndAStaleOneIsKeptForReview();
    void headGeneratesAndPrintsTheWholeClass();
    void commentsAreSavedOnlineAndOffline();

private:
    std::unique_ptr<ScoreSheetPage> openSheet();
    double examOnServer(int row);
    QJsonObject resultOnServer(const QString &resultId);
    void setExam(ScoreSheetPage &page, int row, const QString &value);

    DemoServer m_server;
    // The client keeps the proxy's address for its whole life, while the port behind it can be
    // changed or set to 0 to cut the connection.
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_teacher;
    // Built on the teacher's settings, so it has to be released before m_teacher.
    std::unique_ptr<WorkspaceStore> m_workspace;
    // The id of the subject class whose score sheet the tests open, save and read back.
    QString m_allocation;
};

void TestScoresEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    // The server's port is known only after it has started, so the proxy is pointed at it here,
    // before the teacher signs in through the proxy.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_teacher = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.filePath(u"teacher"_s));
    QuilloryTest::waitFor(m_teacher->cache.hydrate());
    auto signingIn = m_teacher->auth.login(m_server.emailFor(u"teacher"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
    const QString teacherId = m_teacher->auth.user().value_or(QJsonObject())[u"_id"_s].toString();
    // The director's token is used to look up the classes given to this teacher. This request goes
    // directly to the server, not through the proxy.
    const ServerReply mine = m_server.api().get(u"/subject-class/get?limit=20&teacher="_s + teacherId,
                                                m_server.tokenFor(u"director"_s));
    // valueAt follows a dotted path in which numbers index arrays, so this takes the first class
    // of the first group. The next check stops the run early if it is empty, as the score sheet
    // cannot be opened without it.
    m_allocation = valueAt(mine.body, u"data.0.classes.0._id"_s).toString();
    QVERIFY(!m_allocation.isEmpty());
    m_workspace = std::make_unique<WorkspaceStore>(m_teacher->settings);
    // The tab records which sheet to show. The pages made by openSheet are given the same
    // workspace and the same "results" key, which is how they come to open this class.
    m_workspace->openTabShowing(u"results"_s,
                                { u"Sheet"_s, QJsonObject { { u"subjectClassId"_s, m_allocation } } });
}

void TestScoresEndToEnd::cleanupTestCase()
{
    // The order matters: the workspace was built on settings that belong to m_teacher.
    m_workspace.reset();
    m_teacher.reset();
}

std::unique_ptr<ScoreSheetPage> TestScoresEndToEnd::openSheet()
{
    auto page = std::make_unique<ScoreSheetPage>(m_teacher->api, m_teacher->queue, m_teacher->school,
                                                 *m_workspace, u"results"_s);
    page->show();
    // Having no load running is not enough by itself, as a sheet without rows cannot be edited. On
    // a timeout the helper warns and still returns the page, because QVERIFY cannot be used where
    // a value is returned.
    if (!QTest::qWaitFor([&page] { return page->loadsRunning() == 0 && page->model()->rowCount() > 0; },
                         15000))
        qWarning("the score sheet did not load");
    return page;
}

double TestScoresEndToEnd::examOnServer(int row)
{
    const ServerReply sheet = m_server.api().get(u"/result/get-assignment?subjectClass="_s + m_allocation,
                                                 m_server.tokenFor(u"director"_s));
    // The row is an index into the server's list of students, and the tests use the same number
    // for the row in the page. Row 1, for example, reads data.students.1._id.
    const QString student = valueAt(sheet.body, u"data.students.%1._id"_s.arg(row)).toString();
    // The marks are matched by student id and not by index, so a student without a saved mark does
    // not shift the others.
    for (const QJsonValue &assignment : valueAt(sheet.body, u"data.assignments"_s).toArray()) {
        if (assignment[u"studentId"_s][u"_id"_s].toString() == student)
            return assignment[u"exam"_s].toDouble();
    }
    // No mark was found. The value is below any mark the tests expect, so it cannot pass for one.
    return -1;
}

void TestScoresEndToEnd::setExam(ScoreSheetPage &page, int row, const QString &value)
{
    ScoreSheetModel *model = page.model();
    // The exam column is found by what it holds, so adding or moving columns does not break the
    // tests. The value is set with the edit role, as a cell editor would do it.
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->scoreAt(column) == ScoreSheetRules::Score::Exam)
            QVERIFY(model->setData(model->index(row, column), value, Qt::EditRole));
    }
}

void TestScoresEndToEnd::offlineSaveReplaysAndAStaleOneIsKeptForReview()
{
    {
        // The block closes this page before the next one is opened, so the next page loads the
        // sheet as it stands after this save.
        const auto page = openSheet();
        setExam(*page, 0, u"51"_s);
        page->saveButton()->click();
        // The notice must be visible as well as the saving over, since isSaving alone could be
        // false before anything had happened.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving() && page->writeNotice()->isVisible(), 15000);
        // The same notice serves both outcomes, so this check tells a save that reached the server
        // from one that was queued.
        QVERIFY(!page->writeNotice()->isQueuedShown());
        QCOMPARE(examOnServer(0), 51.0);
    }
    // Offline: the teacher's save waits on this computer.
    const auto page = openSheet();
    // The proxy is cut first and the server stopped after it. The exit code 0 shows that the
    // server ended normally, with its data there for the restart.
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    // Another row is used than in the online save, so the 44.5 found later can have come only from
    // the queued save.
    setExam(*page, 1, u"44.5"_s);
    page->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving() && page->writeNotice()->isQueuedShown(), 15000);
    QCOMPARE(page->writeNotice()->text(), ScoreSheetRules::saveQueuedText());
    QCOMPARE(m_teacher->queue.mutations().size(), 1);
    // Back online, the queued save is sent and lands.
    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    // The port is read again after the restart, since the server need not come back on the one it
    // had.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(m_teacher->sync.reconnect());
    QTRY_VERIFY_WITH_TIMEOUT(m_teacher->queue.mutations().isEmpty(), 15000);
    QCOMPARE(examOnServer(1), 44.5);

    // Offline again while the head corrects the same sheet online: the teacher's whole-sheet save,
    // based on the sheet before the correction, is refused and kept for review.
    const auto stale = openSheet();
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    setExam(*stale, 0, u"10"_s);
    stale->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!stale->isSaving() && stale->writeNotice()->isQueuedShown(), 15000);
    // The server is back but the proxy is still cut, so the head's correction, which goes
    // directly, is certain to arrive before the teacher's queued save.
    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    const ServerReply opened = m_server.api().get(u"/result/get-assignment?subjectClass="_s + m_allocation,
                                                  m_server.tokenFor(u"director"_s));
    // A save covers the whole sheet, so the correction sends a row for each student, with the same
    // marks for all: 10, 10 and 59.
    QJsonArray rows;
    for (const QJsonValue &student : valueAt(opened.body, u"data.students"_s).toArray())
        rows.append(QJsonObject { { u"registrationNumber"_s, student[u"registrationNumber"_s] },
                                  { u"firstCA"_s, 10 },
                                  { u"secondCA"_s, 10 },
                                  { u"exam"_s, 59 } });
    // The version comes from the sheet just read, so this save is based on the current state and
    // is accepted. The teacher's queued save carries the older one.
    const QJsonObject correction { { u"assignments"_s, rows },
                                   { u"version"_s, valueAt(opened.body, u"data.version"_s) } };
    QCOMPARE(m_server.api()
                 .post(u"/result/add-assignment/"_s + m_allocation, QJsonDocument(correction).toJson(),
                       m_server.tokenFor(u"director"_s))
                 .status,
             200);
    // The teacher's connection is opened only now that the correction is stored.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(m_teacher->sync.reconnect());
    // A refused save stays in the queue marked as failed, unlike one that lands, which leaves it.
    // The empty check comes first because first() needs an entry.
    QTRY_VERIFY_WITH_TIMEOUT(!m_teacher->queue.mutations().isEmpty()
                                 && m_teacher->queue.mutations().first().status == MutationStatus::Failed,
                             15000);
    QVERIFY(m_teacher->queue.mutations().first().errorMessage.value_or(QString()).contains(
        u"changed by someone else"_s));
    // The head's 59 stands and the teacher's 10 was not written over it.
    QCOMPARE(examOnServer(0), 59.0);
    // The teacher's stores outlive this test, so the failed save is removed and not left for a
    // later reconnect.
    m_teacher->queue.clearQueue();
}

void TestScoresEndToEnd::headGeneratesAndPrintsTheWholeClass()
{
    // Nothing goes offline in this test, so the stores talk to the server directly. They get a
    // folder of their own, apart from the teacher's data.
    CoreStores director(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(m_server.port())),
                        m_folder.filePath(u"director"_s));
    QuilloryTest::waitFor(director.cache.hydrate());
    auto signingIn = director.auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
    // The window, print host and page are destroyed in the reverse of this order, so the page goes
    // first, then the print host, then the window it was given.
    QWidget window;
    PrintHost printHost(&window);
    ResultsPage results(director.api, director.queue, director.school, printHost,
                        director.auth.user().value_or(QJsonObject()));
    results.show();
    QTRY_VERIFY_WITH_TIMEOUT(results.loadsRunning() == 0 && results.table()->rowsShown() > 0, 15000);
    // The sheet supplies both the ids of the class, session and term to generate for and the list
    // of students that the cards are counted against.
    const ServerReply sheet = m_server.api().get(u"/result/get-assignment?subjectClass="_s + m_allocation,
                                                 m_server.tokenFor(u"director"_s));
    const QJsonObject allocation = valueAt(sheet.body, u"data.subjectClass"_s).toObject();
    QuilloryTest::waitFor(results.openGenerateDialog());
    GenerateResultDialog *dialog = results.generateDialog();
    // The dialog opens on the active session and term, which the allocation is in.
    QCOMPARE(dialog->sessionId(), allocation[u"session"_s][u"_id"_s].toString());
    QCOMPARE(dialog->termId(), allocation[u"term"_s][u"_id"_s].toString());
    QVERIFY(RecordChooser::choose(dialog->classChooser(), allocation[u"class"_s][u"_id"_s].toString()));
    dialog->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->doneLine()->text(), u"Results and class positions generated."_s, 15000);

    // Every student of the class gets a card, in position order, one printed page each.
    QJsonObject row { { u"classInfo"_s, QJsonObject { { u"_id"_s, allocation[u"class"_s][u"_id"_s] } } },
                      { u"session"_s, allocation[u"session"_s] },
                      { u"term"_s, allocation[u"term"_s] } };
    auto fetching = results.classCards(row);
    const QJsonArray cards = QuilloryTest::waitFor(std::move(fetching));
    const qsizetype students = valueAt(sheet.body, u"data.students"_s).toArray().size();
    QCOMPARE(cards.size(), students);
    // Positions may repeat but not fall, so a tie such as 1, 2, 2, 4 passes while 1, 3, 2 fails.
    int previous = 0;
    for (const QJsonValue &card : cards) {
        const int position = card[u"academicInfo"_s][u"position"_s].toInt();
        QVERIFY(position >= previous);
        previous = position;
        // The class size on each card has to agree with the sheet's own number of students.
        QCOMPARE(card[u"classInfo"_s][u"totalStudents"_s].toInt(), students);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_folder.filePath(u"class.pdf"_s));
    PrintHost::configure(printer);
    QVERIFY(PrintHost::printPages(ReportCardPrint::pages(cards, u"School"_s), printer));
    QFile pdf(m_folder.filePath(u"class.pdf"_s));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The pattern counts single page objects and skips the "/Pages" tree, so the number found is
    // one per card.
    QCOMPARE(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(u"/Type\\s*/Page\\b"_s)), students);
}

QJsonObject TestScoresEndToEnd::resultOnServer(const QString &resultId)
{
    // The high limit asks for the results in one reply, as this helper reads a single page. The
    // list is fetched afresh on each call, so it shows what the server holds at that moment.
    const ServerReply list
        = m_server.api().get(u"/result/results?limit=2000"_s, m_server.tokenFor(u"director"_s));
    for (const QJsonValue &group : valueAt(list.body, u"data"_s).toArray()) {
        for (const QJsonValue &schoolClass : group[u"classes"_s].toArray()) {
            for (const QJsonValue &result : schoolClass[u"results"_s].toArray()) {
                if (result[u"resultId"_s].toString() == resultId)
                    return result.toObject();
            }
        }
    }
    // An unknown id gives an empty object, whose fields read as empty text, so a comparison with
    // an expected comment fails and does not crash.
    return {};
}

void TestScoresEndToEnd::commentsAreSavedOnlineAndOffline()
{
    // These stores go through the proxy so that they can be cut off later. The folder differs from
    // the other director's, so no cache or queue is carried over.
    CoreStores director(m_proxy.apiBaseUrl(), m_folder.filePath(u"director-comments"_s));
    QuilloryTest::waitFor(director.cache.hydrate());
    auto signingIn = director.auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
    QWidget window;
    PrintHost printHost(&window);
    ResultsPage results(director.api, director.queue, director.school, printHost,
                        director.auth.user().value_or(QJsonObject()));
    results.show();
    QTRY_VERIFY_WITH_TIMEOUT(results.loadsRunning() == 0 && results.table()->rowsShown() > 0, 15000);
    const QJsonObject row = results.table()->recordShown(0);
    const QString resultId = row[u"resultId"_s].toString();
    // Kept to show later that saving the head's comment leaves the teacher's as it was.
    const QString before = resultOnServer(resultId)[u"teacherFeedback"_s].toString();
    results.openCard(row);
    // The same box is used for both saves, so the first save must leave it in place and ready for
    // further editing.
    CommentsBox *box = results.cardViews().first()->comments();
    QVERIFY(box && box->headComment());

    // The trailing space tests the trimming: the server must hold "A fine term." without it.
    box->headComment()->setPlainText(u"A fine term. "_s);
    box->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(box->message()->text(), u"Comments saved."_s, 15000);
    QCOMPARE(resultOnServer(resultId)[u"headTeacherComment"_s].toString(), u"A fine term."_s);
    QCOMPARE(resultOnServer(resultId)[u"teacherFeedback"_s].toString(), before);

    // Offline the comment waits on this computer, shows on the card at once and lands on replay.
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    box->headComment()->setPlainText(u"Promoted to the next class."_s);
    box->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(box->message()->text(), u"Saved on this computer; will sync when online."_s,
                              15000);
    // The earlier online save left nothing behind in the queue, so the one entry is this comment.
    QCOMPARE(director.queue.mutations().size(), 1);
    // The sheet is read while the server is still down, so the text can have come only from this
    // computer.
    QVERIFY(results.cardViews().first()->sheet()->toPlainText().contains(u"Promoted to the next class."_s));
    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(director.sync.reconnect());
    // An empty queue says that the save was sent and accepted. The last check then reads it back
    // from the server.
    QTRY_VERIFY_WITH_TIMEOUT(director.queue.mutations().isEmpty(), 15000);
    QCOMPARE(resultOnServer(resultId)[u"headTeacherComment"_s].toString(), u"Promoted to the next class."_s);
}

QTEST_MAIN(TestScoresEndToEnd)
#include "tst_scoresendtoend.moc"
