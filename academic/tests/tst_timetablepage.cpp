// The timetable screen against a scripted server: the choosers' defaults, the week shown,
// periods added and removed, the save with its version, and the questions and notices.
#include "academic/timetable/addslotdialog.h"
#include "academic/timetable/timetablepage.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/writenotice.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "workspace/printhost.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The active session is the second one, so a chooser that just took the first entry would give s1
// and fail.
const QByteArray sessionsBody = R"({"sessions":[{"_id":"s1","session":"2024/2025","status":"inactive"},
    {"_id":"s2","session":"2025/2026","status":"active"}]})";
// The active term is t2, yet init() names "Second Term" as the school's current one, which is t3.
// A page that starts on t3 has therefore put the school's period before the status. t1 bears the
// same term name as t2 in another session.
const QByteArray termsBody = R"({"terms":[{"_id":"t1","term":"1st","session":"2024/2025","status":"inactive"},
    {"_id":"t2","term":"1st","session":"2025/2026","status":"active"},
    {"_id":"t3","term":"2nd","session":"2025/2026","status":"inactive"}]})";
const QByteArray sectionsBody
    = R"({"sections":[{"_id":"x1","name":"Junior Secondary"},{"_id":"x2","name":"Senior"}]})";
// The classes come in two groups that have to be read as one list. c9 stands first but names its
// section by a bare text instead of a record, so it must not become the first class of x1; that is
// c1.
const QByteArray classesBody = R"({"data":[{"classes":[
    {"_id":"c9","code":"JSS 0","section":"Junior Secondary"},
    {"_id":"c1","code":"JSS 1","subclass":"A","section":{"_id":"x1","name":"Junior Secondary"}},
    {"_id":"c2","code":"JSS 1","subclass":"B","section":{"_id":"x1","name":"Junior Secondary"}}]},
    {"classes":[{"_id":"c5","code":"SSS 1","section":{"_id":"x2","name":"Senior"}}]}]})";
// The three cases of a subject: Mathematics belongs to x1, Physics to x2, and English has no
// section and so is offered in both.
const QByteArray subjectsBody = R"({"data":[{"_id":"m","subjectName":"Mathematics","section":{"_id":"x1"}},
    {"_id":"e","subjectName":"English"},{"_id":"p","subjectName":"Physics","section":{"_id":"x2"}}]})";
// Tuesday's 10:00 period is listed before its 08:00 one, so list position and shown order differ:
// slot a is position 0 but the second row, slot b is position 1 but the first row.
const QByteArray weekBody = R"({"data":[{"_id":"w","version":2,"timeSlots":[
    {"_id":"a","dayOfWeek":"Tuesday","startTime":"10:00","endTime":"10:40","subject":{"_id":"m","subjectName":"Mathematics"}},
    {"_id":"b","dayOfWeek":"Tuesday","startTime":"08:00","endTime":"08:40","subject":{"_id":"e","subjectName":"English"}},
    {"_id":"c","dayOfWeek":"Friday","startTime":"09:00","endTime":"09:40","subject":{"_id":"m","subjectName":"Mathematics"}}]}]})";

// findChildren() walks the whole tree below the card in child order. The rows are created one
// after another by start time, so the texts come back in the order shown.
QStringList texts(const QWidget *card, const QString &name)
{
    QStringList found;
    for (const QLabel *label : card->findChildren<QLabel *>(name))
        found.append(label->text());
    return found;
}

// Acts as a user would: setCurrentIndex() alone does not emit activated(), which QComboBox keeps
// for user choices, so the signal is sent by hand. An id that is not in the list gives index -1
// and clears the choice.
void choose(QComboBox *chooser, const QString &id)
{
    chooser->setCurrentIndex(chooser->findData(id));
    Q_EMIT chooser->activated(chooser->currentIndex());
}

} // namespace

class TestTimetablePage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void choosersStartOnTheSchoolsPeriodAndTheSectionsFirstClass();
    void weekShowsFiveDaysByStartTime();
    void addedAndRemovedPeriodsAreSavedWithTheVersion();
    void staleSaveShowsTheServersMessage();
    void changingAChooserWithUnsavedPeriodsAsksFirst();
    void anotherClassesCachedWeekIsNeverShown();
    void queuedSaveSaysWhereItIs();

private:
    std::unique_ptr<TimetablePage> openPage();
    bool settle(const TimetablePage &page);
    void addPeriod(TimetablePage &page, const QString &day, const QString &subject);

    // Declared in the order init() fills them. QTest runs init() and cleanup() around each test
    // function, so no cached week or queued save passes from one test to the next.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PrintHost> m_printHost;
};

// Sets up the server, the stores on a fresh folder and the school's current period, which must be
// set before a page is opened because the choosers start from it. No answer to a save is scripted
// here; the tests that need one add the route themselves.
void TestTimetablePage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/session", ScriptedResponse { 200, sessionsBody });
    m_server->route("GET", "/term", ScriptedResponse { 200, termsBody });
    m_server->route("GET", "/section", ScriptedResponse { 200, sectionsBody });
    m_server->route("GET", "/class", ScriptedResponse { 200, classesBody });
    m_server->route("GET", "/subject", ScriptedResponse { 200, subjectsBody });
    m_server->route("GET", "/timetable/get", [](const RecordedRequest &request) {
        // Only class c1 in term t3 has a week; other choices get an empty list. The ampersand
        // after c1 ends the id, so that a longer id beginning the same way would not match, and it
        // relies on another parameter following the class.
        const bool seeded = request.target.contains("class=c1&") && request.target.contains("term=t3");
        return ScriptedResponse { 200, seeded ? weekBody : QByteArray(R"({"data":[]})") };
    });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_stores->school.setAcademicPeriod(u"2025/2026"_s, u"Second Term"_s);
    m_window = std::make_unique<QWidget>();
    m_printHost = std::make_unique<PrintHost>(m_window.get());
}

// Releases in the reverse of init()'s order: the print host before the window it was given, the
// stores before the server and folder they were built on. The pages are locals of the tests and
// are gone by then, which they must be, as they were built on the stores and the print host.
void TestTimetablePage::cleanup()
{
    m_printHost.reset();
    m_window.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// Runs the event loop until no load is open and the day cards exist. Both are asked because a page
// that has not begun to load also has no loads running. Gives false after 15 seconds.
bool TestTimetablePage::settle(const TimetablePage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0 && !page.dayCards().isEmpty(); }, 15000);
}

// A failed load is only warned about, since QVERIFY leaves with a plain return and cannot be used
// in a function that returns a value. The checks of the calling test then fail.
std::unique_ptr<TimetablePage> TestTimetablePage::openPage()
{
    auto page
        = std::make_unique<TimetablePage>(m_stores->api, m_stores->queue, m_stores->school, *m_printHost);
    page->resize(1366, 800);
    page->show();
    if (!settle(*page))
        qWarning("the timetable did not load");
    return page;
}

// Goes through the real dialog and leaves its times alone, so the period runs from 08:00 to 08:45.
// The subject must be one the dialog offers: an unknown text gives index -1 and an empty subject,
// which AddSlotDialog::problem() objects to.
void TestTimetablePage::addPeriod(TimetablePage &page, const QString &day, const QString &subject)
{
    page.addButton()->click();
    ModalDialog *modal = page.addDialog()->modal();
    auto *dayChooser = modal->findChild<QComboBox *>(u"slotDay"_s);
    dayChooser->setCurrentIndex(dayChooser->findText(day));
    auto *subjectChooser = modal->findChild<QComboBox *>(u"slotSubject"_s);
    subjectChooser->setCurrentIndex(subjectChooser->findText(subject));
    page.addDialog()->saveButton()->click();
}

void TestTimetablePage::choosersStartOnTheSchoolsPeriodAndTheSectionsFirstClass()
{
    const auto page = openPage();
    // The session and term match the school's period, x1 is the first section and c1 the first
    // class whose section record is x1.
    QCOMPARE(page->choice(), (TimetableRules::Choice { u"s2"_s, u"t3"_s, u"c1"_s, u"x1"_s }));
    // Counting starts at 1 because the first entry is not a class. The exact comparison below also
    // shows that c9 and the other section's c5 are left out.
    QStringList classes;
    for (int index = 1; index < page->classChooser()->count(); ++index)
        classes.append(page->classChooser()->itemText(index));
    QCOMPARE(classes, (QStringList { u"JSS 1 A"_s, u"JSS 1 B"_s }));
    // Terms t2 and t3 of session 2025/2026 plus a leading entry that is no term; t1 is of
    // 2024/2025.
    QCOMPARE(page->termChooser()->count(), 3);
    // The last read is the one that counts for the finished choice. The query is compared as a
    // whole, so the order of its parameters matters too.
    const QList<RecordedRequest> reads = m_server->requestsTo("/timetable/get");
    QCOMPARE(reads.last().target.mid(reads.last().target.indexOf('?')),
             QByteArray("?session=s2&term=t3&class=c1&section=x1"));

    // Another section empties the class choice, so its first class is chosen.
    choose(page->sectionChooser(), u"x2"_s);
    QVERIFY(settle(*page));
    QCOMPARE(page->choice().schoolClass, u"c5"_s);
    // The subjects offered are the section's and those of every section.
    QStringList subjects;
    auto *subjectChooser = page->addDialog()->modal()->findChild<QComboBox *>(u"slotSubject"_s);
    // Three entries are the placeholder, English and Physics. Waiting on the count lets the list
    // be refilled after the section changed.
    QTRY_COMPARE_WITH_TIMEOUT(subjectChooser->count(), 3, 5000);
    for (int index = 1; index < subjectChooser->count(); ++index)
        subjects.append(subjectChooser->itemText(index));
    QCOMPARE(subjects, (QStringList { u"English"_s, u"Physics"_s }));
}

void TestTimetablePage::weekShowsFiveDaysByStartTime()
{
    const auto page = openPage();
    const QList<QWidget *> days = page->dayCards();
    QCOMPARE(days.size(), 5);
    QCOMPARE(texts(days.at(1), u"cardTitle"_s), QStringList { u"Tuesday"_s });
    QCOMPARE(texts(days.at(1), u"periodCount"_s), QStringList { u"2 Periods"_s });
    // Shown by start time: English at 08:00 is second in the server's list, Mathematics at 10:00
    // is first.
    QCOMPARE(texts(days.at(1), u"periodSubject"_s), (QStringList { u"English"_s, u"Mathematics"_s }));
    QCOMPARE(texts(days.at(1), u"periodTimes"_s), (QStringList { u"08:00 - 08:40"_s, u"10:00 - 10:40"_s }));
    QVERIFY(texts(days.at(0), u"mutedText"_s).contains(u"No periods allocated for Monday"_s));
    QCOMPARE(page->version(), 2);
}

// Follows a week of slots a, b, c through an addition at the end and the removal of b, and checks
// that the save sends what is left, in list order, with the version that was read.
void TestTimetablePage::addedAndRemovedPeriodsAreSavedWithTheVersion()
{
    m_server->route("POST", "/timetable/manage",
                    ScriptedResponse { 200, R"({"message":"Timetable saved.","version":3})" });
    const auto page = openPage();
    addPeriod(*page, u"Monday"_s, u"English"_s);
    QVERIFY(!page->addDialog()->isOpen());
    QVERIFY(page->hasUnsavedWork());
    QCOMPARE(texts(page->dayCards().at(0), u"periodSubject"_s), QStringList { u"English"_s });
    // Tuesday's first period by time is the second slot of the list.
    page->dayCards().at(1)->findChildren<QPushButton *>(u"removeSlot"_s).first()->click();
    QCOMPARE(texts(page->dayCards().at(1), u"periodSubject"_s), QStringList { u"Mathematics"_s });

    page->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->saveButton()->text(), u"Saved!"_s, 10000);
    const QList<RecordedRequest> sent = m_server->requestsTo("/timetable/manage");
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    // The version sent is 2, the one in weekBody; 3 is only the server's answer to this save.
    QCOMPARE(body[u"version"_s].toInteger(), 2);
    QCOMPARE(body[u"class"_s].toString(), u"c1"_s);
    QStringList ids;
    // A period added on the grid has no _id, so its entry reads ":English" with nothing before the
    // colon.
    for (const QJsonValue &slot : body[u"timeSlots"_s].toArray())
        ids.append(slot[u"_id"_s].toString() + u':' + slot[u"subject"_s][u"subjectName"_s].toString());
    QCOMPARE(ids, (QStringList { u"a:Mathematics"_s, u"c:Mathematics"_s, u":English"_s }));
    QVERIFY(!page->hasUnsavedWork());
    QVERIFY(!page->writeNotice()->isVisible());
}

// A 409 is an answer, not a lost connection: the server's own words are shown, the button goes
// back to its normal text and the periods stay unsaved.
void TestTimetablePage::staleSaveShowsTheServersMessage()
{
    m_server->route(
        "POST", "/timetable/manage",
        ScriptedResponse { 409, R"({"message":"Someone else saved this timetable after you opened it."})" });
    const auto page = openPage();
    addPeriod(*page, u"Monday"_s, u"English"_s);
    page->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->errorBanner()->isVisible(), 10000);
    QCOMPARE(page->errorBanner()->message(), u"Someone else saved this timetable after you opened it."_s);
    QCOMPARE(page->saveButton()->text(), u"Save Timetable"_s);
    QVERIFY2(page->hasUnsavedWork(), "a refused save keeps the periods on the grid");
    // A refused save must not wait in the queue to be sent again, unlike the save without a server
    // in queuedSaveSaysWhereItIs().
    QVERIFY(m_stores->queue.mutations().isEmpty());
}

void TestTimetablePage::changingAChooserWithUnsavedPeriodsAsksFirst()
{
    const auto page = openPage();
    addPeriod(*page, u"Monday"_s, u"English"_s);
    // Counted once the page has settled, so that a cancelled change can be shown to cause no
    // further read.
    const int reads = int(m_server->requestsTo("/timetable/get").size());

    choose(page->termChooser(), u"t2"_s);
    // The question does not block: choose() returns while it is open, and the box is found as a
    // child of the page. Until it is answered the chooser already shows the old term again.
    auto *question = page->findChild<QMessageBox *>(u"discardPeriodsQuestion"_s);
    QVERIFY(question);
    QCOMPARE(page->termChooser()->currentData().toString(), u"t3"_s);
    question->button(QMessageBox::Cancel)->click();
    // Gives the event loop time to run, so that a load wrongly started by the cancelled change
    // would show in the checks below.
    QTest::qWait(50);
    QCOMPARE(page->choice().term, u"t3"_s);
    // The three periods read plus the one added.
    QCOMPARE(page->slots().size(), 4);
    QCOMPARE(m_server->requestsTo("/timetable/get").size(), reads);

    choose(page->termChooser(), u"t2"_s);
    question = page->findChild<QMessageBox *>(u"discardPeriodsQuestion"_s);
    QVERIFY(question);
    question->button(QMessageBox::Discard)->click();
    QVERIFY(settle(*page));
    QCOMPARE(page->choice().term, u"t2"_s);
    QCOMPARE(page->termChooser()->currentData().toString(), u"t2"_s);
    // The server has no week for t2, so an empty list shows that both the added period and the
    // week of t3 are gone.
    QVERIFY(page->slots().isEmpty());
    QVERIFY(!page->hasUnsavedWork());
}

void TestTimetablePage::anotherClassesCachedWeekIsNeverShown()
{
    const auto page = openPage();
    QCOMPARE(page->slots().size(), 3);
    // From here on only what was stored by earlier reads can be shown. c1 has been read and c2 has
    // not.
    m_server->close();
    choose(page->classChooser(), u"c2"_s);
    QVERIFY(settle(*page));
    QVERIFY(page->slots().isEmpty());
    QVERIFY(page->unavailableNotice()->isVisible());
    // Without a read week the page knows neither its periods nor its version, so adding and saving
    // are both shut off.
    QVERIFY(!page->saveButton()->isEnabled());
    QVERIFY(!page->addButton()->isEnabled());
    QVERIFY(page->dayCards().at(1)->findChildren<QPushButton *>(u"removeSlot"_s).isEmpty());

    // The class read before is still there exactly.
    choose(page->classChooser(), u"c1"_s);
    QVERIFY(settle(*page));
    // The server is still closed, so these three periods come from the stored read of c1, and with
    // them the page can be edited again.
    QCOMPARE(page->slots().size(), 3);
    QVERIFY(!page->unavailableNotice()->isVisible());
    QVERIFY(page->saveButton()->isEnabled());
}

void TestTimetablePage::queuedSaveSaysWhereItIs()
{
    const auto page = openPage();
    // Closed after the week was read, so the page has periods and a version to save but nobody to
    // send them to.
    m_server->close();
    addPeriod(*page, u"Friday"_s, u"English"_s);
    page->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->writeNotice()->isVisible(), 10000);
    QCOMPARE(page->saveButton()->text(), u"Save Timetable"_s);
    QCOMPARE(m_stores->queue.mutations().size(), 1);
    const QueuedMutation &queued = m_stores->queue.mutations().first();
    QCOMPARE(queued.path, u"/timetable/manage"_s);
    // The queued save names version 2, which was read, while the page itself moves on to 3 without
    // an answer from the server.
    QCOMPARE(queued.payload[u"version"_s].toInteger(), 2);
    QCOMPARE(queued.payload[u"timeSlots"_s].toArray().size(), 4);
    QCOMPARE(page->version(), 3);
}

// Widgets need a QApplication, which this macro creates. The moc include after it is needed
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestTimetablePage)
#include "tst_timetablepage.moc"
