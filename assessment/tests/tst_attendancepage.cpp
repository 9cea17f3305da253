// The attendance screen against a scripted server: the class chosen on opening, marking and
// saving with the register's base, a refusal, the question before unsaved marks go, and the
// offline copies it will not show as this class's.
#include "assessment/attendance/attendancepage.h"
#include "kit/datefield.h"
#include "kit/errorbanner.h"
#include "kit/listload.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// openPage hands the page this date as its today, so the expected targets, dates and the date
// field's limit do not depend on the clock.
const QDate today(2026, 3, 2);
const QJsonObject teacher { { u"staffType"_s, u"teacher"_s } };
const QByteArray oneClass = R"({"data":[{"_id":"c1","code":"JSS 1","subclass":"Gold"}]})";
const QByteArray twoClasses
    = R"({"data":[{"_id":"c1","code":"JSS 1","subclass":"Gold"},{"_id":"c2","code":"JSS 2"}]})";

// Echoes the class and date it is given, so a page asking for either class or day gets a matching
// register. Student a arrives late and b and c have an empty status, which leaves two students to
// mark; the tests count on that split.
QByteArray registerBody(const QByteArray &classId, const QByteArray &date)
{
    return R"({"data":{"class":{"_id":")" + classId + R"(","code":"JSS 1"},"date":")" + date
        + R"(","taken":false,"updatedAt":"2026-03-02T07:00:00.000Z","students":[
        {"studentId":"a","name":"Ada Obi","registrationNumber":"R1","status":"late"},
        {"studentId":"b","name":"Bola Ade","registrationNumber":"R2","status":""},
        {"studentId":"c","name":"Chi Eze","registrationNumber":"R3","status":""}]}})";
}

// Reads one parameter out of the request target without decoding it: for "classId" in
// "register?classId=c1&date=2026-03-02" the text after "classId=" is "c1&date=2026-03-02", cut at
// the first & to "c1". A missing parameter gives an empty array. The name is matched as plain
// text, so it must not also be the tail of an earlier parameter's name.
QByteArray query(const RecordedRequest &request, const char *name)
{
    const QByteArray target = request.target;
    const QByteArray key = QByteArray(name) + '=';
    const qsizetype at = target.indexOf(key);
    return at < 0 ? QByteArray() : target.mid(at + key.size()).split('&').first();
}

// Picks a class as a person would. QComboBox emits activated only for a user's choice, not for
// setCurrentIndex, so the signal is emitted by hand. An id the chooser does not hold gives index
// -1, which clears the selection.
void choose(QComboBox *chooser, const QString &id)
{
    chooser->setCurrentIndex(chooser->findData(id));
    Q_EMIT chooser->activated(chooser->currentIndex());
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so every case
// has its own server, folder and stores, and nothing cached by one case is seen by the next.
class TestAttendancePage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void oneClassIsChosenOnOpening_data();
    void oneClassIsChosenOnOpening();
    void saveNeedsEveryMarkThenSendsTheRegistersBase();
    void refusedSaveShowsTheServersMessageAndKeepsTheMarks();
    void unsavedMarksAreNotLostUnasked_data();
    void unsavedMarksAreNotLostUnasked();
    void anotherClassesCachedSummaryIsNeverShown();

private:
    std::unique_ptr<AttendancePage> openPage(const QJsonObject &user = teacher);
    static bool settle(const AttendancePage &page);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    // Read by the my-classes route when a request arrives, not when the route is set. A test may
    // therefore change it after init, but has to do so before openPage.
    QByteArray m_classes = oneClass;
};

void TestAttendancePage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    // The server has to listen before the stores are built at the end, because they take its base
    // URL. If this check fails, Qt Test skips the test function.
    QVERIFY(m_server->listen());
    m_classes = oneClass;
    m_server->route("GET", "/attendance/my-classes", [this](const RecordedRequest &) {
        return ScriptedResponse { 200, m_classes };
    });
    // The list for a user who sees the whole school: one group of three classes, against the one
    // or two of my-classes. The number of classes offered thus tells which of the two lists the
    // page asked for.
    m_server->route("GET", "/class",
                    ScriptedResponse { 200, R"({"data":[{"classes":[{"_id":"c1","code":"JSS 1"},
        {"_id":"c2","code":"JSS 2"},{"_id":"c3","code":"JSS 3"}]}]})" });
    m_server->route("GET", "/attendance/register", [](const RecordedRequest &request) {
        return ScriptedResponse { 200, registerBody(query(request, "classId"), query(request, "date")) };
    });
    // Repeats the class and range asked for, as a summary reply is checked against both. The rate
    // is left unrounded (2 present out of 3 days, 66.66…) so that the rounding to 66.7% is the
    // page's own.
    m_server->route("GET", "/attendance/summary", [](const RecordedRequest &request) {
        return ScriptedResponse {
            200,
            R"({"data":{"class":{"_id":")" + query(request, "classId") + R"("},"from":")"
                + query(request, "from") + R"(","to":")" + query(request, "to")
                + R"(","students":[{"studentId":"a","name":"Ada Obi","present":2,
                                           "late":0,"absent":1,"excused":0,"attendanceRate":66.66666666666667}]}})"
        };
    });
    // The reply to a save is marked as taken and stamped 08:00, an hour after the 07:00 of
    // registerBody, so a test can tell the base before a save from the base after it.
    m_server->route("PUT", "/attendance/register",
                    ScriptedResponse { 200, R"({"message":"Attendance saved.","data":{"class":{"_id":"c1"},
        "date":"2026-03-02","taken":true,"updatedAt":"2026-03-02T08:00:00.000Z","students":[]}})" });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
}

void TestAttendancePage::cleanup()
{
    // Taken down in the reverse of init's order: the stores were built on the server's URL and the
    // folder's path, so they go before both. Pages are locals of the test functions and are
    // already gone by now.
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// Runs the event loop for up to ten seconds until no load is running and the class list is no
// longer awaited. Both are asked for, so a page still showing loadingClasses does not count as
// settled even with a load count of zero. False means the time ran out.
bool TestAttendancePage::settle(const AttendancePage &page)
{
    return QTest::qWaitFor(
        [&page] { return page.loadsRunning() == 0 && page.faceShown() != "loadingClasses"_L1; }, 10000);
}

// Only warns when the page does not settle, since QVERIFY returns without a value and cannot be
// used in a function that returns one. The page is handed back all the same, and the caller's own
// checks then fail.
std::unique_ptr<AttendancePage> TestAttendancePage::openPage(const QJsonObject &user)
{
    auto page = std::make_unique<AttendancePage>(m_stores->api, m_stores->queue, user, today);
    page->resize(1366, 800);
    page->show();
    if (!settle(*page))
        qWarning("the attendance page did not settle");
    return page;
}

void TestAttendancePage::oneClassIsChosenOnOpening_data()
{
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QByteArray>("classes");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("offered");
    QTest::newRow("teacher of one class") << teacher << oneClass << u"c1"_s << 1;
    QTest::newRow("teacher of two") << teacher << twoClasses << QString() << 2;
    // The classes column still holds one class here, yet three are offered: the director's flag
    // outweighs the teacher's staff type and sends the page to the whole school's list.
    QTest::newRow("universal director who teaches")
        << QJsonObject { { u"staffType"_s, u"teacher"_s }, { u"isUniversalDirector"_s, true } } << oneClass
        << QString() << 3;
}

void TestAttendancePage::oneClassIsChosenOnOpening()
{
    QFETCH(QJsonObject, user);
    QFETCH(QByteArray, classes);
    QFETCH(QString, chosen);
    QFETCH(int, offered);
    m_classes = classes;
    const auto page = openPage(user);
    // The chooser holds one entry more than the classes offered, so two classes make a count of 3.
    QCOMPARE(page->classChooser()->count(), offered + 1);
    QCOMPARE(page->classId(), chosen);
    if (chosen.isEmpty()) {
        QCOMPARE(page->faceShown(), u"selectClass"_s);
        // With no class chosen there is nothing to ask for, so the register must not have been
        // requested at all.
        QVERIFY(m_server->requestsTo("/attendance/register").isEmpty());
        return;
    }
    QCOMPARE(page->faceShown(), u"registerFace"_s);
    QCOMPARE(m_server->requestsTo("/attendance/register").last().target,
             QByteArray("/api/v1/attendance/register?classId=c1&date=2026-03-02"));
    QCOMPARE(page->registerTable()->rowsShown(), 3);
    QCOMPARE(page->statusLineLabel()->text(),
             u"Register not taken yet for this day. · 0 present · 1 late · 0 absent · 0 excused"_s);
    // The date field stops at today.
    page->dateField()->setDate(today.addDays(1));
    // A day past the limit reads as no date; it is not pulled back to today.
    QCOMPARE(page->dateField()->date(), std::nullopt);
}

void TestAttendancePage::saveNeedsEveryMarkThenSendsTheRegistersBase()
{
    const auto page = openPage();
    page->saveButton()->click();
    QCOMPARE(page->errorBanner()->message(), u"Mark every student first (2 left)."_s);
    // requestsTo is asked by path alone, so it covers GET and PUT together. A count of one is the
    // load on opening, which proves the refused click sent nothing.
    QVERIFY(m_server->requestsTo("/attendance/register").size() == 1);

    // The buttons of a line mark it.
    auto *absent = page->registerTable()->widgetShown(1, 2)->findChildren<QPushButton *>().at(2);
    // The button was picked by position, the third in the line of student b, so its text is
    // checked before it is trusted to mark an absence.
    QCOMPARE(absent->text(), u"Absent"_s);
    absent->click();
    QCOMPARE(page->marks().value(u"b"_s), u"absent"_s);
    QVERIFY(page->hasUnsavedWork());
    // Marking all replaces marks already made: the late of student a and the absent of student b
    // both turn into present, giving 3, 0, 0, 0.
    page->markAllButton()->click();
    QCOMPARE(page->statusLineLabel()->text(),
             u"Register not taken yet for this day. · 3 present · 0 late · 0 absent · 0 excused"_s);
    page->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->successNotice()->text(), u"Attendance saved."_s, 5000);
    const QList<RecordedRequest> puts = m_server->requestsTo("/attendance/register");
    const QJsonObject sent = QJsonDocument::fromJson(puts.last().body).object();
    // The last request on this path has to be the save; were it a GET, the body read above would
    // be no record of what was sent.
    QCOMPARE(puts.last().method, QByteArray("PUT"));
    QCOMPARE(sent.value("classId"_L1).toString(), u"c1"_s);
    QCOMPARE(sent.value("records"_L1).toArray().size(), 3);
    QCOMPARE(sent.value("baseTaken"_L1), QJsonValue(false));
    // The base is the stamp of the register as it was loaded, 07:00, not the time of the save.
    QCOMPARE(sent.value("baseUpdatedAt"_L1).toString(), u"2026-03-02T07:00:00.000Z"_s);
    QCOMPARE(page->saveButton()->text(), u"Update register"_s);
    QVERIFY(page->statusLineLabel()->text().startsWith(u"Register already taken for this day."_s));
    QVERIFY(!page->hasUnsavedWork());
    // The next save builds on the register this one left.
    QCOMPARE(page->currentRegister().updatedAt, u"2026-03-02T08:00:00.000Z"_s);
}

void TestAttendancePage::refusedSaveShowsTheServersMessageAndKeepsTheMarks()
{
    // Takes the place of the 200 reply that init set for the same method and path. The two raw
    // strings join into one JSON body.
    m_server->route(
        "PUT", "/attendance/register",
        ScriptedResponse { 409,
                           R"({"message":"The register for JSS 1 Gold on 2026-03-02 was updated by )"
                           R"(Ada Head at 2026-03-02 08:00 UTC since you opened it."})" });
    const auto page = openPage();
    page->markAllButton()->click();
    page->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->errorBanner()->message().contains(u"was updated by Ada Head"_s), 5000);
    QCOMPARE(page->marks().size(), 3);
    QVERIFY(page->hasUnsavedWork());
    // A refusal leaves the register not taken, so the button must not change to "Update register".
    QCOMPARE(page->saveButton()->text(), u"Save register"_s);
}

void TestAttendancePage::unsavedMarksAreNotLostUnasked_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("class") << u"class"_s;
    QTest::newRow("date") << u"date"_s;
    QTest::newRow("mode") << u"mode"_s;
    QTest::newRow("reload") << u"reload"_s;
    QTest::newRow("leaving the tab") << u"leave"_s;
}

// Makes the same change twice: Cancel must leave everything as it was, and Discard must then let
// the change through.
void TestAttendancePage::unsavedMarksAreNotLostUnasked()
{
    QFETCH(QString, change);
    // With two classes none is chosen on opening, so c1 is picked by hand and c2 is left to move
    // to.
    m_classes = twoClasses;
    const auto page = openPage();
    choose(page->classChooser(), u"c1"_s);
    QVERIFY(settle(*page));
    page->markAllButton()->click();
    bool left = false;
    const auto makeChange = [&] {
        if (change == "class"_L1) {
            choose(page->classChooser(), u"c2"_s);
        } else if (change == "date"_L1) {
            page->dateField()->setDate(today.addDays(-1));
            // The test emits edited itself, as choose does with activated.
            Q_EMIT page->dateField()->edited();
        } else if (change == "mode"_L1) {
            page->summaryModeButton()->click();
        } else if (change == "reload"_L1) {
            page->reloadButton()->click();
        } else {
            page->askBeforeLeaving([&left] { left = true; });
        }
    };
    makeChange();
    // Looked up straight after the change with no waiting, so the question has to be open by the
    // time makeChange returns, and must not block it.
    auto *question = page->findChild<QMessageBox *>(u"discardMarksQuestion"_s);
    QVERIFY(question);
    question->button(QMessageBox::Cancel)->click();
    // The closed box has to be gone before the change is made again, or the next lookup by the
    // same name could find the old one.
    QTRY_VERIFY(!page->findChild<QMessageBox *>(u"discardMarksQuestion"_s));
    // Kept: the marks, and the bar still names what they belong to.
    QCOMPARE(page->marks().size(), 3);
    QCOMPARE(page->classId(), u"c1"_s);
    QCOMPARE(page->date(), today);
    QCOMPARE(page->mode(), AttendancePage::Mode::Register);
    // choose and setDate had already moved these two widgets, so after Cancel the page has to put
    // them back to c1 and today.
    QCOMPARE(page->classChooser()->currentData().toString(), u"c1"_s);
    QCOMPARE(page->dateField()->date(), today);
    QVERIFY(page->registerModeButton()->isChecked());
    QVERIFY(!left);

    makeChange();
    question = page->findChild<QMessageBox *>(u"discardMarksQuestion"_s);
    QVERIFY(question);
    question->button(QMessageBox::Discard)->click();
    QVERIFY(settle(*page));
    QVERIFY(!page->hasUnsavedWork());
    // After a reload one mark remains, not three: the late that the server's register carries for
    // student a.
    if (change == "class"_L1)
        QCOMPARE(page->classId(), u"c2"_s);
    else if (change == "date"_L1)
        QCOMPARE(page->date(), today.addDays(-1));
    else if (change == "mode"_L1)
        QCOMPARE(page->mode(), AttendancePage::Mode::Summary);
    else if (change == "reload"_L1)
        QCOMPARE(page->marks().size(), 1);
    else
        QVERIFY(left);
}

void TestAttendancePage::anotherClassesCachedSummaryIsNeverShown()
{
    m_classes = twoClasses;
    // This first page fills the cache while the server answers. The stores outlive it, so the page
    // opened later reads the same cache.
    auto page = openPage();
    choose(page->classChooser(), u"c1"_s);
    QVERIFY(settle(*page));
    page->summaryModeButton()->click();
    QVERIFY(settle(*page));
    QCOMPARE(page->summaryTable()->rowsShown(), 1);
    QCOMPARE(page->summaryTable()->textShown(0, 5), u"66.7%"_s);

    // Without the server, the same class's summary is the cached one, marked so; another class's is not
    // there.
    m_server->close();
    page = openPage();
    choose(page->classChooser(), u"c1"_s);
    QVERIFY(settle(*page));
    page->summaryModeButton()->click();
    QVERIFY(settle(*page));
    // The second page has the same today and so asks for the same range, which is why the kept
    // summary fits.
    QCOMPARE(page->summaryTable()->rowsShown(), 1);
    QVERIFY(page->offlineNotice()->isVisibleTo(page.get()));
    // The summary of c2 was never read online. The rows of c1 must go and the offline notice with
    // them, leaving the error banner to say why the table is empty.
    choose(page->classChooser(), u"c2"_s);
    QVERIFY(settle(*page));
    QCOMPARE(page->summaryTable()->rowsShown(), 0);
    QCOMPARE(page->errorBanner()->message(), notAvailableOfflineText());
    QVERIFY(!page->offlineNotice()->isVisibleTo(page.get()));
    // The register of a day never read is built from the cached students (none cached here).
    page->registerModeButton()->click();
    QVERIFY(settle(*page));
    QVERIFY(page->currentRegister().builtOffline);
}

QTEST_MAIN(TestAttendancePage)
#include "tst_attendancepage.moc"
