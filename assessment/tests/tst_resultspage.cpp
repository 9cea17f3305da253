// The results screen against a scripted server: a failed load shows its error, a class's report
// cards are read whole across pages (and a short read is said), the class chooser and class view
// show every card, comments are saved (sent, kept on this computer, refused) and reach every card,
// the school's logo is drawn only when it is a picture at the API's origin, and generation offers
// the chosen session's terms, is checked before it is sent and reports the server's answer.
#include "assessment/reportcards/commentsbox.h"
#include "assessment/reportcards/reportcardrules.h"
#include "assessment/reportcards/reportcardview.h"
#include "assessment/results/generateresultdialog.h"
#include "assessment/results/resultspage.h"
#include "kit/clickablecard.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"
#include "kit/recordtable.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each test opens a results page on stores that talk to a local server with scripted replies,
// drives its widgets, and compares what the page shows with the requests the server recorded. The
// server, stores, window and print host are rebuilt around each test, so routes and queued writes
// do not leak from one to the next. A test changes a reply by setting its route again, and has to
// do so before the action that sends the request. Replies arrive through the event loop, so the
// checks on them wait with a time limit.
QByteArray page(const QStringList &names, int total, const QString &logo = {})
{
    // A student's position is the index of the name in this one reply plus 1. Numbering starts
    // again on each page: Ben and Ada on page one get 1 and 2, and Chi alone on page two gets 1 as
    // well. The tests of the class order count on that tie.
    QJsonArray results;
    for (const QString &name : names)
        results.append(QJsonObject {
            { u"resultId"_s, QString(u"r-"_s + name) },
            { u"teacherFeedback"_s, u"Steady work."_s },
            { u"headTeacherComment"_s, u"Well done."_s },
            { u"schoolInfo"_s, QJsonObject { { u"schoolLogo"_s, logo } } },
            { u"studentInfo"_s, QJsonObject { { u"name"_s, name } } },
            { u"classInfo"_s,
              QJsonObject {
                  { u"_id"_s, u"c1"_s }, { u"code"_s, u"JSS 1"_s }, { u"totalStudents"_s, total } } },
            { u"session"_s, QJsonObject { { u"_id"_s, u"s1"_s }, { u"session"_s, u"2025/2026"_s } } },
            { u"term"_s, QJsonObject { { u"_id"_s, u"t1"_s }, { u"term"_s, u"2nd"_s } } },
            { u"academicInfo"_s,
              QJsonObject { { u"average"_s, 60 },
                            { u"position"_s, int(names.indexOf(name)) + 1 },
                            { u"rankingMethod"_s, u"position"_s } } },
            { u"subjects"_s, QJsonArray() } });
    // Results are nested by section and then by class. The total beside them is the caller's
    // number, not the count of results in this reply, so a reply can carry two results and say
    // that there are three.
    const QJsonObject body {
        { u"data"_s,
          QJsonArray { QJsonObject {
              { u"section"_s, u"junior secondary"_s },
              { u"classes"_s,
                QJsonArray { QJsonObject { { u"_id"_s, u"c1"_s }, { u"results"_s, results } } } } } } },
        { u"total"_s, total }
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test calls init before and cleanup after each test, and again for each data row of the logo
// test.
class TestResultsPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failedLoadShowsTheError();
    void classCardsAreReadAcrossPages();
    void shortClassReadIsSaid();
    void generationIsCheckedThenSent();
    void generateOffersTheChosenSessionsTerms();
    void chooserOpensTheWholeClass();
    void commentsReachEveryCard();
    void commentsSavedOfflineOrRefused();
    void logoIsDrawnOnlyWhenAPicture_data();
    void logoIsDrawnOnlyWhenAPicture();

private:
    // The staff type becomes the signed-in user's role, which decides whether the generate button
    // and the head's comment are offered.
    std::unique_ptr<ResultsPage> openPage(const QString &staffType = u"director"_s);
    GenerateResultDialog *openGenerate(ResultsPage &results);
    QList<ReportCardView *> openClassOfFirstRow(ResultsPage &results);

    // The pages under test are built from these objects but are held as locals in the tests, so
    // they are gone before cleanup takes these away.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PrintHost> m_printHost;
};

void TestResultsPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    // The server has to be listening before the stores below are given its address.
    QVERIFY(m_server->listen());
    // The default script has two answers. The plain list gets Ada and Ben with a total of 2. A
    // read with classId=c1 gets three students over two pages: Ben and Ada, then Chi. The list
    // therefore shows fewer students than the class holds.
    m_server->route("GET", "/result/results", [](const RecordedRequest &request) {
        if (!request.target.contains("classId=c1"))
            return ScriptedResponse { 200, page({ u"Ada"_s, u"Ben"_s }, 2) };
        return ScriptedResponse { 200,
                                  request.target.contains("page=2") ? page({ u"Chi"_s }, 3)
                                                                    : page({ u"Ben"_s, u"Ada"_s }, 3) };
    });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_window = std::make_unique<QWidget>();
    m_printHost = std::make_unique<PrintHost>(m_window.get());
}

void TestResultsPage::cleanup()
{
    // The order is the reverse of init. The print host goes before the window it was given, and
    // the stores go before the server they talk to.
    m_printHost.reset();
    m_window.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

std::unique_ptr<ResultsPage> TestResultsPage::openPage(const QString &staffType)
{
    auto results = std::make_unique<ResultsPage>(m_stores->api, m_stores->queue, m_stores->school,
                                                 *m_printHost, QJsonObject { { u"staffType"_s, staffType } });
    // The page is really shown because later checks use isVisible, which is false for a child of a
    // window that is not shown.
    results->resize(1366, 768);
    results->show();
    // A timeout only warns, because QVERIFY returns without a value and cannot be used in a
    // function that returns one. The caller's own checks then fail, with this warning to explain
    // them.
    if (!QTest::qWaitFor([&results] { return results->loadsRunning() == 0; }, 15000))
        qWarning("the results did not load");
    return results;
}

void TestResultsPage::failedLoadShowsTheError()
{
    // This replaces the route from init, and must come before openPage, which waits for the first
    // load to finish.
    m_server->route("GET", "/result/results",
                    ScriptedResponse { 500, R"({"message":"The database is busy."})" });
    const auto results = openPage();
    // The banner repeats the message from the body of the reply, not a general text for status
    // 500.
    QCOMPARE(results->errorBanner()->message(), u"The database is busy."_s);
    QVERIFY(results->errorBanner()->isVisible());
}

void TestResultsPage::classCardsAreReadAcrossPages()
{
    const auto results = openPage();
    QCOMPARE(results->table()->rowsShown(), 2);
    // The row supplies the class, session and term to read. The work is asynchronous, so its
    // handle is moved into waitFor, which runs it to the end and gives back the cards.
    auto fetching = results->classCards(results->table()->recordShown(0));
    const QJsonArray cards = QuilloryTest::waitFor(std::move(fetching));
    // Two cards from page one and one from page two.
    QCOMPARE(cards.size(), 3);
    // Request 0 is the list's own load, so request 1 is the first read of the class. Its query
    // must carry the ids from the chosen row, or cards of another term could be mixed in.
    const QList<RecordedRequest> reads = m_server->requestsTo("/result/results");
    QVERIFY(reads.at(1).target.contains("classId=c1") && reads.at(1).target.contains("session=s1")
            && reads.at(1).target.contains("term=t1"));
    QVERIFY(!results->classNote()->isVisible());
}

void TestResultsPage::shortClassReadIsSaid()
{
    const auto results = openPage();
    // Set after the page has opened, so the list loads normally and the failure meets the class
    // read alone. Page one still says that there are three students.
    m_server->route("GET", "/result/results", [](const RecordedRequest &request) {
        return request.target.contains("page=2") ? ScriptedResponse { 500, R"({"message":"Busy."})" }
                                                 : ScriptedResponse { 200, page({ u"Ben"_s, u"Ada"_s }, 3) };
    });
    auto fetching = results->classCards(results->table()->recordShown(0));
    const QJsonArray cards = QuilloryTest::waitFor(std::move(fetching));
    // The cards already read are kept when a later page fails. The note is what tells the user
    // that the class is incomplete: 2 read out of a total of 3.
    QCOMPARE(cards.size(), 2);
    QVERIFY(results->classNote()->isVisible());
    QVERIFY2(results->classNote()->text().contains(u"2 of 3"_s), qPrintable(results->classNote()->text()));
}

GenerateResultDialog *TestResultsPage::openGenerate(ResultsPage &results)
{
    // The three routes are set before the dialog is opened, since the dialog fills its choosers
    // from them.
    m_server->route(
        "GET", "/session",
        ScriptedResponse { 200, R"({"sessions":[{"_id":"s0","session":"2024/2025","status":"inactive"},
                                                {"_id":"s1","session":"2025/2026","status":"active"}]})" });
    // The terms name their session in different ways: t0 by its id, t1 by an object with the id,
    // and t2 by the session's name. The dialog has to match each form. The term t9 names no
    // session and must be offered under neither.
    m_server->route("GET", "/term",
                    ScriptedResponse { 200, R"({"terms":[{"_id":"t0","term":"3rd","session":"s0"},
                                                {"_id":"t1","term":"1st","session":{"_id":"s1"}},
                                                {"_id":"t2","term":"2nd","session":"2025/2026","status":"active"},
                                                {"_id":"t9","term":"1st"}]})" });
    m_server->route(
        "GET", "/class",
        ScriptedResponse {
            200,
            R"({"data":[{"section":"junior","classes":[{"_id":"c1","code":"JSS 1","subclass":"A"}]}]})" });
    // Waiting here means that the choosers are filled when the caller gets the dialog.
    QuilloryTest::waitFor(results.openGenerateDialog());
    return results.generateDialog();
}

void TestResultsPage::generateOffersTheChosenSessionsTerms()
{
    const auto results = openPage();
    GenerateResultDialog *dialog = openGenerate(*results);
    QVERIFY(dialog->isOpen());
    // The active session and its active term are chosen; the other session's terms are not offered.
    QCOMPARE(dialog->sessionId(), u"s1"_s);
    // Session s1 has two terms, and t2 is chosen because it is the active one.
    QCOMPARE(dialog->termId(), u"t2"_s);
    // The count includes one entry that is not a term: that entry, t1 and t2 make 3. After the
    // change to s0 below it is that entry and t0, so 2, with "3rd" at index 1.
    QCOMPARE(dialog->termChooser()->count(), 3);
    QComboBox *session = dialog->sessionChooser();
    QVERIFY(RecordChooser::choose(session, u"s0"_s));
    // QComboBox emits activated when a user picks an entry, not when code changes the index, so
    // the test emits it to set off the refill of the terms.
    Q_EMIT session->activated(session->currentIndex());
    QCOMPARE(dialog->termChooser()->count(), 2);
    QCOMPARE(dialog->termChooser()->itemText(1), u"3rd"_s);
    // The term of s0 is not marked active, so nothing is chosen for the user. The earlier t2 must
    // not linger either, as it belongs to the other session.
    QVERIFY(dialog->termId().isEmpty());
}

void TestResultsPage::generationIsCheckedThenSent()
{
    ScriptedResponse refusal { 422,
                               R"({"message":"No saved score sheets for this class, session and term."})" };
    // The delay holds the reply back long enough for the saving state and the button's text to be
    // checked before the answer arrives.
    refusal.delayMs = 50;
    m_server->route("POST", "/result/generate-result", refusal);
    const auto results = openPage();
    QVERIFY(!results->generateButton()->isHidden());
    GenerateResultDialog *dialog = openGenerate(*results);
    // The session and term are already chosen when the dialog opens, so the class is the missing
    // part.
    dialog->saveButton()->click();
    QCOMPARE(dialog->error(), u"Choose a session, term and class."_s);
    QVERIFY(m_server->requestsTo("/result/generate-result").isEmpty());

    QVERIFY(RecordChooser::choose(dialog->classChooser(), u"c1"_s));
    // With the form complete, being offline is the one thing left to stop the request. Generating
    // is refused on the spot, and nothing reaches the server.
    m_stores->school.setOfflineMode(true);
    dialog->saveButton()->click();
    QCOMPARE(dialog->error(), u"Generating results needs an internet connection. Connect and try again."_s);
    QVERIFY(m_server->requestsTo("/result/generate-result").isEmpty());
    m_stores->school.setOfflineMode(false);

    dialog->saveButton()->click();
    // Checked straight after the click, before the event loop has had a chance to deliver the
    // reply.
    QVERIFY(dialog->isSaving());
    QVERIFY2(dialog->saveButton()->text().contains(u"Generating"_s),
             qPrintable(dialog->saveButton()->text()));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isSaving(), 15000);
    QCOMPARE(dialog->error(), u"No saved score sheets for this class, session and term."_s);
    // After a refusal the dialog stays open with its choices, so the user can try again without
    // filling it in anew.
    QVERIFY(dialog->isOpen());
    // The two earlier clicks sent nothing, as checked above, so the first recorded request is this
    // one.
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/result/generate-result").first().body).object();
    QCOMPARE(sent,
             (QJsonObject { { u"session"_s, u"s1"_s }, { u"term"_s, u"t2"_s }, { u"classId"_s, u"c1"_s } }));

    // The same dialog is used again with the same choices, and only the server's answer differs.
    m_server->route("POST", "/result/generate-result", ScriptedResponse { 200, R"({"message":"done"})" });
    // The number of loads is noted before the click so that the reload that follows a success can
    // be seen as a rise in the count.
    const qsizetype loads = m_server->requestsTo("/result/results").size();
    dialog->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->doneLine()->text(), u"Results and class positions generated."_s, 15000);
    QVERIFY(dialog->error().isEmpty());
    QVERIFY(dialog->isOpen());
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestsTo("/result/results").size() > loads, 15000);
    // A teacher is not offered generation. isHidden reads the button's own flag, so the answer
    // does not depend on whether its window is showing.
    QVERIFY(openPage(u"teacher"_s)->generateButton()->isHidden());
}

QList<ReportCardView *> TestResultsPage::openClassOfFirstRow(ResultsPage &results)
{
    // The buttons of a row sit in one widget in column 7 and are found by object name. Moving that
    // column would break the tests that click them.
    results.table()->widgetShown(0, 7)->findChild<QPushButton *>(u"classCards"_s)->click();
    // "Print all" becoming enabled is taken as the sign that the cards are in. The dialog may not
    // exist yet when this is first asked, hence the null case.
    const auto loaded = [&results] {
        const auto *printAll
            = results.openDialog() ? results.openDialog()->findChild<QPushButton *>(u"printAll"_s) : nullptr;
        return printAll && printAll->isEnabled();
    };
    if (!QTest::qWaitFor(loaded, 15000))
        qWarning("the class's cards did not load");
    return results.cardViews();
}

void TestResultsPage::chooserOpensTheWholeClass()
{
    const auto results = openPage();
    QVERIFY(results->classCardsButton()->isEnabled());
    results->classCardsButton()->click();
    // A QPointer turns null when its dialog is destroyed. The check further down uses this to
    // prove that the chooser has gone once the class view is open.
    QPointer<ModalDialog> chooser = results->openDialog();
    QVERIFY(chooser && chooser->isOpen());
    // The list holds two of the class's three results; the class view reads all three.
    const QList<ClickableCard *> groups = chooser->findChildren<ClickableCard *>(u"classGroup"_s);
    // Ada and Ben share class, session and term, so the two listed rows make one group.
    QCOMPARE(groups.size(), 1);
    QVERIFY(groups.first()->findChild<QLabel *>(u"groupPeriod"_s)->text() == u"2025/2026 · 2nd"_s);
    // The signal is emitted directly in place of a simulated mouse click on the card.
    Q_EMIT groups.first()->clicked();
    QTRY_VERIFY_WITH_TIMEOUT(results->cardViews().size() == 3, 15000);
    QVERIFY(!chooser);
    ModalDialog *view = results->openDialog();
    // The number on the button and in the summary is the count of cards read, 3, not the 2 rows of
    // the list.
    QCOMPARE(view->findChild<QPushButton *>(u"printAll"_s)->text(), u"Print all (3)"_s);
    QCOMPARE(view->findChild<QLabel *>(u"classSummary"_s)->text(), u"JSS 1 · 2025/2026 · 2nd · 3 students"_s);
    QStringList names;
    for (const ReportCardView *card : results->cardViews())
        names.append(card->result()[u"studentInfo"_s][u"name"_s].toString());
    // Ben and Chi share the first place and go by name.
    QCOMPARE(names, (QStringList { u"Ben"_s, u"Chi"_s, u"Ada"_s }));
}

void TestResultsPage::commentsReachEveryCard()
{
    m_server->route("PATCH", "/result/r-Ada/primary-details",
                    ScriptedResponse { 200, R"({"message":"ok"})" });
    const auto results = openPage(u"teacher"_s);
    const QList<ReportCardView *> cards = openClassOfFirstRow(*results);
    // Ada is found by result id, so the test does not depend on where the card order puts her.
    const auto found = std::find_if(cards.begin(), cards.end(), [](const ReportCardView *card) {
        return card->result()[u"resultId"_s] == u"r-Ada"_s;
    });
    QVERIFY(found != cards.end());
    ReportCardView *ada = *found;
    CommentsBox *box = ada->comments();
    // A teacher writes the class teacher's comment only; nothing changed, nothing to save.
    QVERIFY(!box->headComment());
    QVERIFY(!box->saveButton()->isEnabled());
    // The spaces at both ends test the trimming, and the tag tests that the comment is sent as
    // typed and escaped only when it is drawn.
    box->teacherComment()->setPlainText(u"  <b>Reads</b> widely.  "_s);
    QVERIFY(box->saveButton()->isEnabled());
    box->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(box->message()->text(), u"Comments saved."_s, 15000);
    // Comparing the whole body shows that a teacher's save does not send the head's comment along,
    // not even unchanged.
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/result/r-Ada/primary-details").first().body)
              .object();
    QCOMPARE(sent, (QJsonObject { { u"teacherFeedback"_s, u"<b>Reads</b> widely."_s } }));
    // The card and the list take the comment at once, escaped; the head's comment stays.
    QCOMPARE(ada->result()[u"teacherFeedback"_s].toString(), u"<b>Reads</b> widely."_s);
    QCOMPARE(ada->result()[u"headTeacherComment"_s].toString(), u"Well done."_s);
    // The tags can be read in the plain text only if they were escaped. Parsed as markup they
    // would have vanished.
    QVERIFY(ada->sheet()->toPlainText().contains(u"<b>Reads</b> widely."_s));
    // Redrawing the card must keep the same comments box, since the user may still be typing in it
    // and its message has just been set.
    QCOMPARE(ada->comments(), box);
    // The list has its own record of the result, so without this update reopening the card from
    // the list would show the old comment.
    for (int row = 0; row < results->table()->rowsShown(); ++row) {
        const QJsonObject listed = results->table()->recordShown(row);
        if (listed[u"resultId"_s] == u"r-Ada"_s)
            QCOMPARE(listed[u"teacherFeedback"_s].toString(), u"<b>Reads</b> widely."_s);
    }
}

void TestResultsPage::commentsSavedOfflineOrRefused()
{
    m_server->route("PATCH", "/result/r-Ada/primary-details",
                    ScriptedResponse { 403, R"({"message":"Only the form master may comment."})" });
    // The default role is director, which is offered the head's comment that a teacher lacks.
    const auto results = openPage();
    results->table()->widgetShown(0, 7)->findChild<QPushButton *>(u"viewCard"_s)->click();
    QCOMPARE(results->cardViews().size(), 1);
    CommentsBox *box = results->cardViews().first()->comments();
    QVERIFY(box->headComment());
    box->headComment()->setPlainText(u"Promoted."_s);
    box->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(box->message()->text(), u"Only the form master may comment."_s, 15000);
    // A refusal keeps the typed text in the box so that it can be sent again, while the card
    // itself still shows the old comment.
    QCOMPARE(box->headComment()->toPlainText(), u"Promoted."_s);
    QCOMPARE(results->cardViews().first()->result()[u"headTeacherComment"_s].toString(), u"Well done."_s);

    // Closing the server makes it unreachable, which differs from the 403 before: a refusal is an
    // answer and is reported, while no answer at all lets the save wait on this computer.
    m_server->close();
    box->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(box->message()->text(), u"Saved on this computer; will sync when online."_s,
                              15000);
    // One entry after two saves proves that the refused one was not queued.
    QCOMPARE(m_stores->queue.mutations().size(), 1);
    QCOMPARE(results->cardViews().first()->result()[u"headTeacherComment"_s].toString(), u"Promoted."_s);
    // The queued text now counts as saved, so there is nothing left to save until the box is
    // edited again.
    QVERIFY(!box->saveButton()->isEnabled());
}

void TestResultsPage::logoIsDrawnOnlyWhenAPicture_data()
{
    QTest::addColumn<QString>("path");
    // This column says whether the served bytes are a real PNG, and the next one whether the logo
    // should appear. They differ in the last row, where a picture at another origin must still be
    // left out.
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("a picture at the API") << u"/uploads/logo.png"_s << true << true;
    QTest::newRow("not a picture") << u"/uploads/logo.png"_s << false << false;
    QTest::newRow("another origin") << u"http://localhost:1/logo.png"_s << true << false;
}

void TestResultsPage::logoIsDrawnOnlyWhenAPicture()
{
    QFETCH(QString, path);
    QFETCH(bool, picture);
    QFETCH(bool, drawn);
    // The inner block ends the buffer's life before png is read, so the encoded picture is
    // complete.
    QByteArray png;
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The body and the content type change together, so the failing row looks like a server that
    // answers 200 with a web page in place of the file.
    m_server->route("GET", "/uploads/logo.png",
                    ScriptedResponse { 200, picture ? png : QByteArray("<html>not here</html>"),
                                       picture ? "image/png" : "text/html" });
    // A path that starts with a slash is put after the API's address, which is known only once the
    // server is listening. The other row's address is used as it stands.
    const QString address = path.startsWith(u'/') ? m_server->apiBaseUrl().toString() + path : path;
    m_server->route("GET", "/result/results", ScriptedResponse { 200, page({ u"Ada"_s }, 1, address) });
    const auto results = openPage();
    results->table()->widgetShown(0, 7)->findChild<QPushButton *>(u"viewCard"_s)->click();
    QTextBrowser *sheet = results->cardViews().first()->sheet();
    const auto hasLogo = [sheet] { return sheet->toHtml().contains(ReportCardRules::logoResource()); };
    if (drawn) {
        // The logo is fetched separately and drawn when it arrives, so its presence is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(hasLogo(), 15000);
    } else {
        // Absence cannot be waited for in the same way. The pause gives a wrongly accepted picture
        // time to turn up before the check.
        QTest::qWait(300);
        QVERIFY(!hasLogo());
    }
    // The row that is not a picture still counts one request, as its content can be judged only
    // after it is fetched. The row at another origin must leave this server's count at 0.
    QCOMPARE(m_server->requestsTo("/uploads/logo.png").size(), path.startsWith(u'/') ? 1 : 0);
}

QTEST_MAIN(TestResultsPage)
#include "tst_resultspage.moc"
