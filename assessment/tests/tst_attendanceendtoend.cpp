// The attendance screen end to end against the reference server: a teacher's register taken
// without a network meets the marks a head saved online meanwhile, the summary of a hand-counted
// week, and the server's refusals.
#include "assessment/attendance/attendanceeditors.h"
#include "assessment/attendance/attendancepage.h"
#include "assessment/attendance/registerreviewdialog.h"
#include "kit/datefield.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "kit/writeeditors.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs every test against one server started once, so what a test saves stays there for the later
// ones, and they keep apart by using different days. The teacher's stores are rebuilt over one
// folder against the server's port or a closed one, which is how the laptop goes online and
// offline while its session, cache and queued saves carry over. A page works on those stores and
// is destroyed before them. What the screen reports is checked against the register read straight
// from the server with the director's token, not against the laptop's own cache.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Gives each student's status by student id. A register without students gives no entries, so a
// check over all the marks says something only when their number is known too.
QHash<QString, QString> marksOn(const QJsonObject &reg)
{
    return AttendanceRules::marksOf(reg.value("students"_L1).toArray());
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and the later tests count on the
// stores and the sign-in that the earlier ones leave behind.
class TestAttendanceEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; when it fails, Qt Test runs none of them.
    void initTestCase();
    void cleanupTestCase();
    // Runs after each test function and after each row of a data-driven one, also when it failed.
    void cleanup();

    void offlineSaveNeverOverwritesMarksTakenMeanwhile();
    void summaryMatchesAHandCountedWeek();
    void serverRefusesBadSaves_data();
    void serverRefusesBadSaves();

private:
    // The teacher's laptop, started over the same folder against url (a closed port is no network).
    void startTeacher(const QUrl &url);
    // Asks for the port at each call, so it is of use only once the server has started.
    QUrl serverUrl() const { return QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(m_server.port())); }
    // The caller owns the page and must destroy it before the client it was opened on.
    std::unique_ptr<AttendancePage> openPage(CoreStores &client, const QDate &today);
    static bool settle(const AttendancePage &page);
    QJsonObject registerOnServer(const QString &classId, const QDate &date);
    QString teacherClass();

    // Members are destroyed in reverse order, so the server and the folder outlast the stores and
    // the page that use them.
    DemoServer m_server;
    // Kept for the whole run: each restart of the teacher's stores finds here what the one before
    // it wrote.
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_teacher;
    std::unique_ptr<AttendancePage> m_page;
    // The parent for the review dialog, which the test opens without an attendance page.
    std::unique_ptr<QWidget> m_window;
};

void TestAttendanceEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    startTeacher(serverUrl());
    auto signingIn = m_teacher->auth.login(m_server.emailFor(u"teacher"_s), DemoServer::testPassword());
    const auto signedIn = QuilloryTest::waitFor(std::move(signingIn));
    // The error is asked for only when there is one, because the description can be evaluated even
    // when the check holds.
    QVERIFY2(signedIn.ok(), qPrintable(signedIn.ok() ? QString() : signedIn.error().message));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1366, 900);
    m_window->show();
}

void TestAttendanceEndToEnd::cleanupTestCase()
{
    // The page goes before the stores it works on, and the server last, while nothing is left that
    // could still call it.
    m_page.reset();
    m_teacher.reset();
    m_server.terminate();
}

void TestAttendanceEndToEnd::cleanup()
{
    // A test that fails returns early and leaves its page open; this keeps that page from living
    // on into the next test.
    m_page.reset();
}

// Stands for closing the program and starting it again. Whatever was only in memory is lost, and
// what the folder holds is read back, including the session, so a restart needs no new login.
void TestAttendanceEndToEnd::startTeacher(const QUrl &url)
{
    m_page.reset();
    // Reset before the new stores are made, because assigning alone would build the new ones while
    // the old ones still had the same folder open.
    m_teacher.reset();
    m_teacher = std::make_unique<CoreStores>(url, m_folder.path());
    // The catalog is new with each start, so the attendance writes have to be registered again
    // before a queue left from the last start is processed.
    for (const WriteKind &kind : AttendanceRules::writeKinds())
        m_teacher->queue.catalog().add(kind);
    QuilloryTest::waitFor(m_teacher->cache.hydrate());
    QuilloryTest::waitFor(m_teacher->auth.initAuth());
}

// The day is passed in rather than read from the clock, so a test can open the page as it would
// stand on a fixed date.
std::unique_ptr<AttendancePage> TestAttendanceEndToEnd::openPage(CoreStores &client, const QDate &today)
{
    auto page = std::make_unique<AttendancePage>(client.api, client.queue,
                                                 client.auth.user().value_or(QJsonObject()), today);
    page->resize(1366, 800);
    page->show();
    // Only a warning, since this method returns a page and cannot fail the test itself; the tests
    // verify a settle of their own after choosing the class.
    if (!settle(*page))
        qWarning("the attendance page did not settle");
    return page;
}

// Having no loads running is not enough by itself: the page must also have left its loadingClasses
// face. Gives up after 15 seconds and returns false.
bool TestAttendanceEndToEnd::settle(const AttendancePage &page)
{
    return QTest::qWaitFor(
        [&page] { return page.loadsRunning() == 0 && page.faceShown() != "loadingClasses"_L1; }, 15000);
}

// Read as the director, whose token opens the registers of other teachers' classes too. A reply
// without data gives an empty object, in which taken reads as false and the students as an empty
// list.
QJsonObject TestAttendanceEndToEnd::registerOnServer(const QString &classId, const QDate &date)
{
    return m_server.api()
        .get(u"/attendance/register?classId=%1&date=%2"_s.arg(classId, AttendanceRules::isoDate(date)),
             m_server.tokenFor(u"director"_s))
        .at(u"data"_s)
        .toObject();
}

// The first class in the teacher's list, or an empty string when the reply holds none.
QString TestAttendanceEndToEnd::teacherClass()
{
    return m_server.api()
        .get(u"/attendance/my-classes"_s, m_server.tokenFor(u"teacher"_s))
        .at(u"data.0._id"_s)
        .toString();
}

// One register goes through four stages: saved on the laptop without a network, saved differently
// on the server, refused when the laptop's queue is sent, and settled by the teacher's choice. A
// last part updates it online. The stages build on each other, so their order cannot change.
void TestAttendanceEndToEnd::offlineSaveNeverOverwritesMarksTakenMeanwhile()
{
    const QDate today = QDate::currentDate();
    const QString classId = teacherClass();
    QVERIFY(!classId.isEmpty());
    // The conflict needs a register nobody has taken today; otherwise the laptop's save would not
    // start from an untaken one.
    QVERIFY(!registerOnServer(classId, today).value("taken"_L1).toBool());
    // What the sync down keeps for the laptop: the teacher's classes and the students.
    QVERIFY(QuilloryTest::waitFor(m_teacher->api.get(u"/attendance/my-classes"_s)).ok());
    // Both replies have to be in the cache before the restart, because the offline register is
    // built from them alone.
    QVERIFY(QuilloryTest::waitFor(m_teacher->api.get(u"/student"_s, { { { u"limit"_s, 500 } } })).ok());

    // Morning, no network: the register is built from the cached students and saved on the laptop.
    startTeacher(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(ScriptedHttpServer::closedPort())));
    // The user comes from the session restored out of the folder, as no login could reach a server
    // here.
    m_page = openPage(*m_teacher, today);
    // Found by class id, not by position. The activated signal follows by hand because setting the
    // index does not emit it.
    m_page->classChooser()->setCurrentIndex(m_page->classChooser()->findData(classId));
    Q_EMIT m_page->classChooser()->activated(m_page->classChooser()->currentIndex());
    QVERIFY(settle(*m_page));
    QVERIFY(m_page->currentRegister().builtOffline);
    QVERIFY(!m_page->currentRegister().lines.isEmpty());
    QVERIFY(m_page->offlineNotice()->isVisibleTo(m_page.get()));
    m_page->markAllButton()->click();
    m_page->saveButton()->click();
    // Checks for the queued form of the notice, since a save that had reached the server would
    // also count as a success.
    QTRY_VERIFY_WITH_TIMEOUT(m_page->successNotice()->isQueuedShown(), 10000);
    QCOMPARE(m_teacher->queue.getPendingCount(u"attendance"_s), 1);
    m_page.reset();

    // Meanwhile the head takes the same register online: everyone absent.
    const QJsonObject current = registerOnServer(classId, today);
    // Built from the server's own list of students, so that the number of marks can be compared
    // after the replay.
    QJsonArray records;
    for (const QJsonValue &line : current.value("students"_L1).toArray())
        records.append(QJsonObject { { u"studentId"_s, line.toObject().value("studentId"_L1) },
                                     { u"status"_s, u"absent"_s } });
    // baseTaken tells the server what the sender saw when opening the register. False is true to
    // the facts here: the laptop's save is still in its queue, so the server holds no marks yet.
    const QJsonObject headsSave { { u"classId"_s, classId },
                                  { u"date"_s, AttendanceRules::isoDate(today) },
                                  { u"records"_s, records },
                                  { u"baseTaken"_s, false } };
    QCOMPARE(m_server.api()
                 .put(u"/attendance/register"_s, json(headsSave), m_server.tokenFor(u"director"_s))
                 .status,
             200);

    // Back online, the laptop's save is refused for review, naming who saved and when.
    startTeacher(serverUrl());
    // The laptop's save was also made from an untaken register, but the head's marks are there by
    // now, so the pass counts it as failed. The write stays in the queue with its message and can
    // be opened for review.
    const QueuePassCounts pass = QuilloryTest::waitFor(m_teacher->queue.processQueue(m_teacher->api));
    QCOMPARE(pass.failed, 1);
    const QueuedMutation refused = m_teacher->queue.mutations().first();
    QCOMPARE(refused.status, MutationStatus::Failed);
    const QString message = refused.errorMessage.value_or(QString());
    QVERIFY2(message.contains(u"was updated by"_s) && message.contains(AttendanceRules::isoDate(today))
                 && message.contains(u"since you opened it"_s),
             qPrintable(message));
    // Nothing of the head's marks was lost.
    const QHash<QString, QString> afterReplay = marksOn(registerOnServer(classId, today));
    // The size is compared first because a check that every mark is absent also holds for an empty
    // list.
    QCOMPARE(afterReplay.size(), records.size());
    QVERIFY(std::all_of(afterReplay.cbegin(), afterReplay.cend(),
                        [](const QString &status) { return status == "absent"_L1; }));

    // The teacher compares the two and keeps theirs: sent over the register now on the server, it goes
    // through.
    WriteEditors editors(m_teacher->queue, m_teacher->sync);
    // Has to come before canEdit, which can only find editors that were added.
    AttendanceEditors::addTo(editors, m_teacher->api);
    QVERIFY(editors.canEdit(refused));
    // The cast gives null when the editor opened is of another type, which the next check catches.
    auto *review = qobject_cast<RegisterReviewDialog *>(editors.edit(refused, m_window.get()));
    QVERIFY(review);
    // The server's marks are read after the dialog opens, so the table fills later. The row count
    // is tested first, because item() returns null while there are no rows. Column 2 holds the
    // server's mark and column 1 the teacher's.
    QTRY_VERIFY_WITH_TIMEOUT(
        review->table()->rowCount() > 0 && review->table()->item(0, 2)->text() == "Absent"_L1, 10000);
    QCOMPARE(review->table()->item(0, 1)->text(), u"Present"_s);
    // False takes the teacher's side in every row, as the marks read back below show: all are
    // present again.
    review->chooseAll(false);
    review->saveButton()->click();
    // An empty queue means the save was sent and accepted, since a refused one would have stayed
    // in it as failed.
    QTRY_VERIFY_WITH_TIMEOUT(m_teacher->queue.mutations().isEmpty(), 10000);
    const QHash<QString, QString> kept = marksOn(registerOnServer(classId, today));
    QVERIFY(std::all_of(kept.cbegin(), kept.cend(),
                        [](const QString &status) { return status == "present"_L1; }));

    // Online, a save made from the register as the server has it goes through.
    m_page = openPage(*m_teacher, today);
    m_page->classChooser()->setCurrentIndex(m_page->classChooser()->findData(classId));
    Q_EMIT m_page->classChooser()->activated(m_page->classChooser()->currentIndex());
    QVERIFY(settle(*m_page));
    QVERIFY(m_page->currentRegister().taken);
    QCOMPARE(m_page->saveButton()->text(), u"Update register"_s);
    const QString first = m_page->currentRegister().lines.first().toObject().value("studentId"_L1).toString();
    // One mark is changed, and the notice must be the plain saved text this time, not the queued
    // one.
    m_page->setMark(first, u"late"_s);
    m_page->saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_page->successNotice()->text(), u"Attendance saved."_s, 10000);
    QCOMPARE(marksOn(registerOnServer(classId, today)).value(first), u"late"_s);
}

// Saves three days for three students through the server, then reads the same figures twice: from
// the page's summary table, and from the server's reply for a shorter range.
void TestAttendanceEndToEnd::summaryMatchesAHandCountedWeek()
{
    const QString classId = teacherClass();
    // The register of the first day is read only for its student ids; the first three students are
    // the ones counted.
    const QJsonArray lines = registerOnServer(classId, QDate(2025, 11, 3)).value("students"_L1).toArray();
    QVERIFY(lines.size() >= 3);
    const QString a = lines.at(0).toObject().value("studentId"_L1).toString();
    const QString b = lines.at(1).toObject().value("studentId"_L1).toString();
    const QString c = lines.at(2).toObject().value("studentId"_L1).toString();
    // Three days; the rate counts present and late over present, late and absent, excused left out.
    const QList<std::pair<QDate, QStringList>> days = {
        { QDate(2025, 11, 3), { u"present"_s, u"present"_s, u"excused"_s } },
        { QDate(2025, 11, 4), { u"late"_s, u"excused"_s, u"excused"_s } },
        { QDate(2025, 11, 5), { u"absent"_s, u"absent"_s, u"excused"_s } },
    };
    // Each day's statuses stand in the order a, b, c. Read downwards, a is present, late and
    // absent, b is present, excused and absent, and c is excused on all three days.
    for (const auto &[day, statuses] : days) {
        QJsonArray records;
        for (int index = 0; index < 3; ++index)
            records.append(QJsonObject { { u"studentId"_s, QStringList { a, b, c }.at(index) },
                                         { u"status"_s, statuses.at(index) } });
        const QJsonObject save { { u"classId"_s, classId },
                                 { u"date"_s, AttendanceRules::isoDate(day) },
                                 { u"records"_s, records },
                                 { u"baseTaken"_s, false } };
        QCOMPARE(
            m_server.api().put(u"/attendance/register"_s, json(save), m_server.tokenFor(u"teacher"_s)).status,
            200);
    }

    // The page is opened as on 30 November 2025, so the three days lie in its past whatever the
    // clock says.
    m_page = openPage(*m_teacher, QDate(2025, 11, 30));
    m_page->classChooser()->setCurrentIndex(m_page->classChooser()->findData(classId));
    Q_EMIT m_page->classChooser()->activated(m_page->classChooser()->currentIndex());
    QVERIFY(settle(*m_page));
    m_page->summaryModeButton()->click();
    // The edited signal is emitted by hand after each date, standing for a user's change to the
    // field.
    m_page->fromField()->setDate(QDate(2025, 11, 3));
    Q_EMIT m_page->fromField()->edited();
    m_page->toField()->setDate(QDate(2025, 11, 5));
    Q_EMIT m_page->toField()->edited();
    QVERIFY(settle(*m_page));
    // Confirms that both edits reached the page before its figures are compared.
    QCOMPARE(m_page->from(), QDate(2025, 11, 3));
    QCOMPARE(m_page->to(), QDate(2025, 11, 5));
    // Keyed by student id, so the comparison does not depend on how the table orders its rows.
    QHash<QString, QStringList> shown;
    const RecordTable *table = m_page->summaryTable();
    for (int row = 0; row < table->rowsShown(); ++row) {
        QStringList cells;
        for (int column = 1; column <= 5; ++column) {
            // Column 3 is drawn by a widget, so its number is read from the label; the other
            // columns, and a cell without a label, are read as plain text.
            const QLabel *label
                = column == 3 ? qobject_cast<const QLabel *>(table->widgetShown(row, column)) : nullptr;
            cells.append(label ? label->text() : table->textShown(row, column));
        }
        shown.insert(table->recordShown(row).value("studentId"_L1).toString(), cells);
    }
    // The cells are present, late, absent, excused and rate. For a, present and late make 2 of 3
    // counted days, 66.7%; for b, the excused day drops out and 1 of 2 is left, 50.0%. For c no
    // day counts, so a dash stands in place of a division by zero.
    QCOMPARE(shown.value(a), (QStringList { u"1"_s, u"1"_s, u"1"_s, u"0"_s, u"66.7%"_s }));
    QCOMPARE(shown.value(b), (QStringList { u"1"_s, u"0"_s, u"1"_s, u"1"_s, u"50.0%"_s }));
    QCOMPARE(shown.value(c), (QStringList { u"0"_s, u"0"_s, u"0"_s, u"3"_s, u"—"_s }));

    // The range holds both its ends and nothing beyond them.
    const ServerReply lastTwo
        = m_server.api().get(u"/attendance/summary?classId=%1&from=2025-11-04&to=2025-11-05"_s.arg(classId),
                             m_server.tokenFor(u"teacher"_s));
    QCOMPARE(lastTwo.at(u"data.from"_s).toString(), u"2025-11-04"_s);
    // On the last two days a is late and then absent, 1 of 2. Counting 3 November as well would
    // give 66.7, and losing 5 November would give 100, so 50 shows that both ends are right.
    for (const QJsonValue &line : lastTwo.at(u"data.students"_s).toArray()) {
        if (line.toObject().value("studentId"_L1).toString() == a)
            QCOMPARE(line.toObject().value("attendanceRate"_L1).toDouble(), 50.0);
    }
}

// The first column names the one thing wrong with the save, and the test below builds the rest of
// it from valid values. The status tells the kinds of refusal apart: 403 for a class that is not
// the teacher's, 404 for one that does not exist, 422 for contents the server does not accept.
void TestAttendanceEndToEnd::serverRefusesBadSaves_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("status");
    QTest::newRow("another teacher's class") << u"class"_s << 403;
    QTest::newRow("unknown class") << u"unknown"_s << 404;
    QTest::newRow("a day not come yet") << u"future"_s << 422;
    QTest::newRow("unknown status") << u"status"_s << 422;
    QTest::newRow("student of another class") << u"student"_s << 422;
    QTest::newRow("no records") << u"empty"_s << 422;
}

// Starts from a save that would be in order, spoils one part of it as the data row says, and
// checks the status, that a message is given, and that nothing was stored.
void TestAttendanceEndToEnd::serverRefusesBadSaves()
{
    QFETCH(QString, refusal);
    QFETCH(int, status);
    const QString own = teacherClass();
    const QString director = m_server.tokenFor(u"director"_s);
    // Takes the first class in any group that is not the teacher's own; once it is set, the test
    // for an empty string leaves it alone.
    QString other;
    for (const QJsonValue &group :
         m_server.api().get(u"/class?limit=200"_s, director).at(u"data"_s).toArray()) {
        for (const QJsonValue &schoolClass : group.toObject().value("classes"_L1).toArray()) {
            if (schoolClass.toObject().value("_id"_L1).toString() != own && other.isEmpty())
                other = schoolClass.toObject().value("_id"_L1).toString();
        }
    }
    // A past day the other tests do not save to, so its registers stay untaken unless a bad save
    // gets through.
    const QDate day(2025, 10, 15);
    const QString ownStudent = registerOnServer(own, day)
                                   .value("students"_L1)
                                   .toArray()
                                   .first()
                                   .toObject()
                                   .value("studentId"_L1)
                                   .toString();
    const QString otherStudent = registerOnServer(other, day)
                                     .value("students"_L1)
                                     .toArray()
                                     .first()
                                     .toObject()
                                     .value("studentId"_L1)
                                     .toString();
    QString classId = own;
    QDate date = day;
    QJsonArray records { QJsonObject { { u"studentId"_s, ownStudent }, { u"status"_s, u"present"_s } } };
    // The future day is two days past the UTC date, because local time can already be one day
    // ahead of UTC and tomorrow might then be today. The row with no records has no branch of its
    // own and falls to the last else.
    if (refusal == "class"_L1)
        classId = other;
    else if (refusal == "unknown"_L1)
        classId = u"no-such-class"_s;
    else if (refusal == "future"_L1)
        date = QDateTime::currentDateTimeUtc().date().addDays(2);
    else if (refusal == "status"_L1)
        records = { QJsonObject { { u"studentId"_s, ownStudent }, { u"status"_s, u"sick"_s } } };
    else if (refusal == "student"_L1)
        records = { QJsonObject { { u"studentId"_s, otherStudent }, { u"status"_s, u"present"_s } } };
    else
        records = {};
    const QJsonObject save { { u"classId"_s, classId },
                             { u"date"_s, AttendanceRules::isoDate(date) },
                             { u"records"_s, records },
                             { u"baseTaken"_s, false } };
    // Sent with the teacher's token; the director's is used only to look things up.
    const ServerReply reply
        = m_server.api().put(u"/attendance/register"_s, json(save), m_server.tokenFor(u"teacher"_s));
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.message().isEmpty());
    // Both classes are checked, since a save can name either. All rows share this day, so a
    // register stored by one row would fail the later ones too.
    QVERIFY(!registerOnServer(own, day).value("taken"_L1).toBool());
    QVERIFY(!registerOnServer(other, day).value("taken"_L1).toBool());
}

// Supplies main with an application object and runs the class. The moc file included after it is
// needed because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestAttendanceEndToEnd)
#include "tst_attendanceendtoend.moc"
