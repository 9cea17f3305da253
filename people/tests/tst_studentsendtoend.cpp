// The student directory end to end: the real client stores against the reference server,
// behind a proxy that can lose the server's replies. Enrolment online and without a reply,
// the replay that hands the sign-in details over once, a duplicate registration number,
// an import of a workbook with rows to leave out and rows to admit, and the roster export
// read back by the spreadsheet reader.
#include "core/signindetailsstore.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/signindetailsdialog.h"
#include "kit/writenotice.h"
#include "people/students/studentformdialog.h"
#include "people/students/studentimportdialog.h"
#include "people/students/studentspage.h"
#include "server/tests/demoserver.h"
#include "spreadsheet/sheetread.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until the page has no load left running. After 20 seconds it gives up and
// returns false, so a load that hangs fails the calling check and later lines never read a
// half-filled list.
bool settle(const StudentsPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 20000);
}

} // namespace

// One server, one proxy and one signed-in client serve all the tests here; only the page is built
// anew for each. Students admitted by one test stay on the server for the next, so each test that
// admits students brings numbers of its own (QHS/2026/7001, QHS/2026/7002, IMP/0001, 00042), and a
// list size is compared with a count taken just before.
class TestStudentsEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void enrolmentOnlineHandsOverTheSignInDetails();
    void aDuplicateRegistrationNumberIsRefusedInTheForm();
    void enrolmentWithoutAReplyIsReplayedOnceAndItsDetailsSurface();
    void importAdmitsTheGoodRowsAndListsTheOthers();
    void exportIsReadBackWithTheSameCells();

private:
    void fillEnrolment(const QString &registration);
    int studentsNumbered(const QString &registration);

    // The order of these members matters: they are destroyed from the last to the first, so the
    // page goes before the stores it refers to, and the folder outlives the client that was given
    // its path.
    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<SignInDetailsStore> m_details;
    std::unique_ptr<StudentsPage> m_page;
};

void TestStudentsEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    // The client is given the proxy's address and not the server's, so each of its requests takes
    // the route on which loseRepliesTo() can drop the answer.
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    // The queue has to know the student writes before a page can hand it one, so they are
    // registered before the first page is built.
    for (WriteKind &kind : StudentsRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    // Built on the same queue the pages write to. It must exist before that queue is processed,
    // since it is what receives the sign-in details a replay brings back.
    m_details = std::make_unique<SignInDetailsStore>(m_client->queue, m_client->secureStorage);
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"admin-officer"_s), DemoServer::testPassword());
    const auto signedIn = QuilloryTest::waitFor(std::move(signingIn));
    // QVERIFY2 may work out its message even when the check passes, so error() is read only when
    // there is one.
    QVERIFY2(signedIn.ok(), qPrintable(signedIn.ok() ? QString() : signedIn.error().message));
}

// Takes things down in the reverse order of their use: page, details store, client, and the server
// last, so nothing is left that could still call a stopped server.
void TestStudentsEndToEnd::cleanupTestCase()
{
    m_page.reset();
    m_details.reset();
    m_client.reset();
    m_server.terminate();
}

void TestStudentsEndToEnd::init()
{
    m_page = std::make_unique<StudentsPage>(m_client->api, m_client->queue, m_client->school);
    m_page->resize(1366, 768);
    m_page->show();
    QVERIFY(settle(*m_page));
    // A load that failed would settle too. The size shows that the list of the reference school
    // really arrived.
    QVERIFY(m_page->students().size() > 250);
}

// Runs after a failed test as well. The page goes first; then the proxy lets all replies through
// again and the queue is emptied, so that neither a lost reply nor a waiting write leaks into the
// next test.
void TestStudentsEndToEnd::cleanup()
{
    m_page.reset();
    m_proxy.loseRepliesTo({});
    m_client->queue.clearQueue();
}

// Counts the students with exactly this registration number by asking the server, not the page's
// own list. Returns -1 when there is no usable answer, which no caller expects, so a failed read
// can't pass for "none".
int TestStudentsEndToEnd::studentsNumbered(const QString &registration)
{
    auto reading
        = m_client->api.get(u"/student"_s, { { { u"limit"_s, 1000 }, { u"search"_s, registration } } });
    const ApiResult result = QuilloryTest::waitFor(std::move(reading));
    // An answer from the offline cache says nothing about what the server holds now, so it counts
    // as a failure.
    if (!result || result.value().fromOfflineCache)
        return -1;
    int count = 0;
    // The search may match more than the number asked for, so each student found is compared in
    // full.
    for (const QJsonValue &student : result.value().data.toObject().value("students"_L1).toArray())
        count += student[u"registrationNumber"_s].toString() == registration;
    return count;
}

// Opens the enrolment form, fills it in and presses Save, then returns without waiting for an
// answer. The caller waits for the outcome it expects: the sign-in details, an error in the form,
// or the notice of a queued write.
void TestStudentsEndToEnd::fillEnrolment(const QString &registration)
{
    StudentFormDialog *dialog = m_page->studentDialog();
    m_page->headerButton(u"enrolStudent"_s)->click();
    QVERIFY(dialog->isOpen());
    dialog->field(u"firstName"_s)->setText(u"Amara"_s);
    dialog->field(u"lastName"_s)->setText(u"Nwosu"_s);
    dialog->field(u"registrationNumber"_s)->setText(registration);
    dialog->classChooser()->setCurrentIndex(1);
    dialog->field(u"address"_s)->setText(u"4 Allen Avenue"_s);
    dialog->field(u"city"_s)->setText(u"Ikeja"_s);
    dialog->field(u"state"_s)->setText(u"Lagos"_s);
    dialog->field(u"guardianName"_s)->setText(u"Obi Nwosu"_s);
    dialog->field(u"relationship"_s)->setText(u"Father"_s);
    dialog->saveButton()->click();
}

void TestStudentsEndToEnd::enrolmentOnlineHandsOverTheSignInDetails()
{
    const qsizetype before = m_page->students().size();
    // The spaces around the number are deliberate: the login handed back below is expected without
    // them.
    fillEnrolment(u" QHS/2026/7001 "_s);
    QVERIFY(QTest::qWaitFor([this] { return m_page->signInDetailsDialog()->isOpen(); }, 15000));
    const QList<SignInDetails> details = m_page->signInDetailsDialog()->details();
    QCOMPARE(details.size(), 1);
    QCOMPARE(details.first().login, u"QHS/2026/7001"_s);
    QCOMPARE(details.first().name, u"Amara Nwosu"_s);
    QVERIFY(!details.first().temporaryPassword.isEmpty());
    // The details can be on show while the list is still being read again, so the new size is
    // checked only once the page has settled.
    QVERIFY(settle(*m_page));
    QCOMPARE(m_page->students().size(), before + 1);
    m_page->signInDetailsDialog()->doneButton()->click();
    // Closing isn't enough: the dialog must also let go of the details, because they hold a
    // temporary password.
    QVERIFY(m_page->signInDetailsDialog()->details().isEmpty());
    QVERIFY(!m_page->signInDetailsDialog()->isOpen());
}

void TestStudentsEndToEnd::aDuplicateRegistrationNumberIsRefusedInTheForm()
{
    // Any number already in the directory will do; the first student's is sure to be taken.
    const QString taken = m_page->students().first()[u"registrationNumber"_s].toString();
    fillEnrolment(taken);
    StudentFormDialog *dialog = m_page->studentDialog();
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->error().isEmpty(); }, 15000));
    QVERIFY2(dialog->error().contains(taken), qPrintable(dialog->error()));
    // After a refusal the form stays open with what was typed, so that only the number needs
    // correcting.
    QVERIFY(dialog->isOpen());
    QCOMPARE(dialog->field(u"firstName"_s)->text(), u"Amara"_s);
    QCOMPARE(studentsNumbered(taken), 1);
}

void TestStudentsEndToEnd::enrolmentWithoutAReplyIsReplayedOnceAndItsDetailsSurface()
{
    const QString number = u"QHS/2026/7002"_s;
    // The server enrols the student, but its reply never arrives: as after a time-out.
    m_proxy.loseRepliesTo("/student/create");
    // The server does its part here, yet the client can't tell that from a request that never
    // arrived. It therefore keeps the write in its queue, and the replay must lead to the same
    // student and not to a second one.
    fillEnrolment(number);
    QVERIFY(QTest::qWaitFor([this] { return m_page->writeNotice()->isQueuedShown(); }, 20000));
    QVERIFY(m_page->writeNotice()->text().contains(u"sign-in details"_s));
    QCOMPARE(m_client->queue.getPendingCount(u"students"_s), 1);
    // The password was in the reply that got lost, so there is nothing to show yet.
    QVERIFY(!m_page->signInDetailsDialog()->isOpen());

    // Replies have to come through again before the queue is processed, or the replay would lose
    // its answer too.
    m_proxy.loseRepliesTo({});
    // The spy is set up before the pass because the signal is sent while the queue is being
    // processed.
    QSignalSpy arrived(m_details.get(), &SignInDetailsStore::waitingChanged);
    const QueuePassCounts counts = QuilloryTest::waitFor(m_client->queue.processQueue(m_client->api));
    QCOMPARE(counts.success, 1);
    // The server has now been sent the same enrolment twice, and must still hold one student for
    // it.
    QCOMPARE(studentsNumbered(number), 1);
    QCOMPARE(arrived.size(), 1);
    // Waiting details are kept under the id of the staff member who is signed in. Without a user
    // this would be an empty string, and the size check below would fail.
    const QString account = m_client->auth.user().value_or(QJsonObject()).value(u"_id"_s).toString();
    const QList<SignInDetails> waiting = m_details->waitingFor(account);
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting.first().login, number);
    QVERIFY(!waiting.first().temporaryPassword.isEmpty());
    QVERIFY2(m_details->waitingFor(u"another-staff-member"_s).isEmpty(),
             "whoever signs in next on this computer does not see them");

    // Kept where the session's secrets are: a restarted program still has them to show.
    SignInDetailsStore restarted(m_client->queue, m_client->secureStorage);
    QTest::qWait(50); // the write to secure storage runs on a later turn
    QuilloryTest::waitFor(restarted.restore());
    QCOMPARE(restarted.waitingFor(account), waiting);

    // Dismissal has to remove the stored copy as well as the one in memory. A third store,
    // restored from the same secure storage, shows that nothing comes back at the next start.
    QuilloryTest::waitFor(m_details->dismiss(account));
    QVERIFY(m_details->waitingFor(account).isEmpty());
    SignInDetailsStore afterDismissal(m_client->queue, m_client->secureStorage);
    QuilloryTest::waitFor(afterDismissal.restore());
    QVERIFY(afterDismissal.waitingFor(account).isEmpty());
}

void TestStudentsEndToEnd::importAdmitsTheGoodRowsAndListsTheOthers()
{
    // The server answers with groups that each hold classes; flatClasses() turns them into one
    // list, of which the first class is used for all rows.
    const QJsonObject firstClass
        = StudentsRules::flatClasses(
              QuilloryTest::waitFor(m_client->api.get(u"/class"_s, { { { u"limit"_s, 200 } } }))
                  .value()
                  .data.toObject()
                  .value("data"_L1)
                  .toArray())
              .first()
              .toObject();
    // Written in lower case on purpose: the import has to find the class whatever the case of its
    // letters.
    const QString label = StudentsRules::classLabel(firstClass).toLower();
    const QString taken = m_page->students().first()[u"registrationNumber"_s].toString();
    const QStringList headings { u"First Name"_s, u"Last Name"_s,     u"Reg No"_s,
                                 u"Class"_s,      u"Address"_s,       u"City"_s,
                                 u"State"_s,      u"Guardian Name"_s, u"Guardian Phone"_s };
    // Rows differ only in first name and registration number, so whatever happens to a row is down
    // to one of these two.
    const auto row = [&](const QString &first, const QString &number) {
        return QStringList { first,      u"Adeyemi"_s,       number,
                             label,      u"2 Bode Thomas"_s, u"Surulere"_s,
                             u"Lagos"_s, u"Kemi Adeyemi"_s,  u"08031112222"_s };
    };
    QTemporaryDir files;
    const QString refusedPath = files.filePath(u"refused.xlsx"_s);
    // The result counts as true when writing failed, hence the negation. Of the two rows the first
    // is good and the second carries a number already taken, which must keep both out.
    QVERIFY(!Spreadsheet::writeWorkbook(refusedPath, u"Sheet1"_s,
                                        { headings, row(u"Dayo"_s, u"IMP/0001"_s), row(u"Dupe"_s, taken) }));
    StudentImportDialog *dialog = m_page->importDialog();
    m_page->headerButton(u"bulkUpload"_s)->click();
    dialog->readFile(refusedPath);
    dialog->saveButton()->click();
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->error().isEmpty(); }, 20000));
    QVERIFY(dialog->refusalList()->text().contains(taken));
    QCOMPARE(studentsNumbered(u"IMP/0001"_s), 0); // all or nothing

    const QString goodPath = files.filePath(u"good.xlsx"_s);
    // IMP/0001 is used again, which works only because the refused file admitted nobody. The
    // middle row has no number and is to be left out before anything is sent.
    QVERIFY(!Spreadsheet::writeWorkbook(
        goodPath, u"Sheet1"_s,
        { headings, row(u"Dayo"_s, u"IMP/0001"_s), row(u"Nameless"_s, {}), row(u"Tobi"_s, u"00042"_s) }));
    // The dialog is still open after the refusal, and the second file takes the place of the
    // first.
    dialog->readFile(goodPath);
    // All three rows are read, but only the two with a number reach the preview, and the button
    // counts those two.
    QCOMPARE(dialog->rows().size(), 3);
    QCOMPARE(dialog->preview()->rowCount(), 2);
    QCOMPARE(dialog->saveButton()->text(), u"Import 2 Students"_s);
    // Rows are numbered as the spreadsheet shows them: the headings are row 1, Dayo is row 2, and
    // the row without a number is row 3.
    QVERIFY(dialog->skippedList()->text().contains(u"Row 3: no registration number"_s));
    dialog->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return m_page->signInDetailsDialog()->isOpen(); }, 20000));
    QCOMPARE(m_page->writeNotice()->text(), u"2 students admitted."_s);
    QCOMPARE(m_page->signInDetailsDialog()->details().size(), 2);
    QCOMPARE(studentsNumbered(u"00042"_s), 1); // the text the cell showed, leading zeros and all
    m_page->signInDetailsDialog()->doneButton()->click();
}

void TestStudentsEndToEnd::exportIsReadBackWithTheSameCells()
{
    // With a search in place the export must hold the students shown and not the whole directory.
    m_page->searchField()->setText(u"/2024/"_s);
    const QJsonArray shown = m_page->filteredStudents();
    QVERIFY(shown.size() > 10); // more than one page of the table
    QTemporaryDir files;
    const QString path = files.filePath(u"roster.xlsx"_s);
    QVERIFY(!m_page->exportRoster(path));
    const auto read = Spreadsheet::readFirstSheet(path);
    QVERIFY(read);
    // The expected cells are made by rosterRows() from the same students, so the test is about
    // writing and reading back, not about how a cell is worded.
    const QList<QStringList> expected = StudentsRules::rosterRows(shown);
    QCOMPARE(read.value().size(), expected.size());
    for (qsizetype index = 0; index < expected.size(); ++index) {
        // Works on a copy, because blank cells are cut from its end: "A", "", "B", "" is compared
        // as "A", "", "B". A blank in the middle stays, since it keeps the later cells in their
        // columns.
        QStringList cells = expected.at(index);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast(); // the reader leaves trailing empty cells out
        QCOMPARE(read.value().at(index).cells, cells);
    }
}

QTEST_MAIN(TestStudentsEndToEnd)
#include "tst_studentsendtoend.moc"
