// The notice board against a scripted server: counts and read state, what each role is
// offered, the questions asked first, the upload before a notice with a file, and links.
#include "admin/notices/editnoticedialog.h"
#include "admin/notices/noticedetaildialog.h"
#include "admin/notices/noticespage.h"
#include "admin/notices/publishnoticedialog.h"
#include "core/noticereadstore.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The rows are used by position below: 0 is n1, 1 is n2 and 2 is n3. n1 carries markup in its
// header, n2 a file address on the local disk, and n3 is inactive. In this raw string the \n and
// \/ are left for the JSON parser, which turns them into a line break and a plain slash.
const QByteArray notices = R"({"data":{"notifications":[
  {"_id":"n1","header":"<b>Fees</b> due","message":"Pay by Friday.\nThank you.","notificationType":"school-to-both",
   "status":"active","from":"Mrs Ade","createdAt":"2026-03-02T09:00:00.000Z"},
  {"_id":"n2","header":"Quiz","message":"Bring pencils.","notificationType":"teacher-to-students","status":"active",
   "targetClass":{"_id":"c1","className":"JSS 1 Gold"},"createdAt":"2026-03-01T09:00:00.000Z",
   "fileUrl":"file:\/\/\/C:\/Windows\/System32\/calc.exe"},
  {"_id":"n3","header":"Old notice","message":"Gone.","notificationType":"school-to-teachers","status":"inactive",
   "createdAt":"2026-02-01T09:00:00.000Z"}]}})";

// The box appears as a named child of the page, so it is looked for again and again for up to 2
// seconds while events run. Gives null if none turned up.
QMessageBox *questionBox(const QWidget &page)
{
    QMessageBox *box = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (box = page.findChild<QMessageBox *>(u"noticeQuestion"_s)) != nullptr; }, 2000);
    return shown ? box : nullptr;
}

} // namespace

// Every test gets its own folder, server and stores from init, so read marks, queued writes and
// recorded requests do not leak from one test into the next.
class TestNoticesPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void countsAndReadStateFollowTheUser();
    void textsArePlain();
    void roleDecidesWhatIsOffered_data();
    void roleDecidesWhatIsOffered();
    void turningOffAsksFirstAndOnDoesNot();
    void attachmentIsUploadedFirst();
    void attachmentOfflineIsRefused();
    void unsafeAttachmentIsNotOpened();

private:
    std::unique_ptr<NoticesPage> openPage(const QString &role);
    bool settle(const NoticesPage &page);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<NoticeReadStore> m_reads;
};

// The server has to listen before its address is handed to the stores, and the notice list is
// scripted before a page can ask for it.
void TestNoticesPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/notification", ScriptedResponse { 200, notices });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_reads = std::make_unique<NoticeReadStore>(m_stores->settings, m_stores->auth);
}

void TestNoticesPage::cleanup()
{
    // Taken down in the reverse of the order init made them, so the read store goes before the
    // settings and sign-in it was built with, and the folder goes last.
    m_reads.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// True once the page has no load and no write running, false after 15 seconds; events are handled
// meanwhile.
bool TestNoticesPage::settle(const NoticesPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0 && page.writesRunning() == 0; }, 15000);
}

std::unique_ptr<NoticesPage> TestNoticesPage::openPage(const QString &role)
{
    m_server->route("POST", "/staff/login", ScriptedResponse { 200, QuilloryTest::signInReply(role) });
    QuilloryTest::waitFor(m_stores->auth.login(u"%1@school.test"_s.arg(role), u"secret"_s));
    auto page = std::make_unique<NoticesPage>(m_stores->api, m_stores->queue, m_stores->school,
                                              m_stores->auth, *m_reads);
    page->resize(1300, 800);
    page->show();
    // QVERIFY returns without a value when it fails, so it cannot be used in a function that
    // returns a page; a warning is logged instead.
    if (!settle(*page))
        qWarning("the notices did not load");
    return page;
}

void TestNoticesPage::countsAndReadStateFollowTheUser()
{
    {
        // The block destroys this page before the next user signs in.
        const auto page = openPage(u"principal"_s);
        QCOMPARE(page->unreadCount(), 3);
        QCOMPARE(page->bellCount()->text(), u"3"_s);
        QCOMPARE(page->unreadButton()->text(), u"Unread (3)"_s);
        // Opening n1 is what marks it read: the unread count falls from 3 to 2 while the total
        // stays at 3.
        page->openNotice(page->table()->recordShown(0));
        QVERIFY(page->detailDialog()->isOpen());
        page->detailDialog()->close();
        QCOMPARE(page->unreadCount(), 2);
        QCOMPARE(page->allButton()->text(), u"All (3)"_s);
        // The two left are n2 and n3, so an inactive notice counts as unread too.
        page->unreadButton()->click();
        QCOMPARE(page->table()->rowsShown(), 2);
        page->markAllReadButton()->click();
        QCOMPARE(page->unreadCount(), 0);
        QVERIFY(!page->markAllReadButton()->isVisible());
        QVERIFY(!page->bellCount()->isVisible());
    }
    // Another user of this computer has read nothing yet.
    const auto page = openPage(u"teacher"_s);
    // Both pages share m_reads, so a count of 3 after the principal reached 0 shows that read
    // marks are kept for each user.
    QCOMPARE(page->unreadCount(), 3);
}

void TestNoticesPage::textsArePlain()
{
    const auto page = openPage(u"principal"_s);
    const auto *header = page->table()->widgetShown(0, 1)->findChild<QLabel *>(u"noticeHeader"_s);
    QCOMPARE(header->text(), u"<b>Fees</b> due"_s);
    // A QLabel left on its automatic format would take the header for rich text and show Fees in
    // bold without its tags, so the format is checked as well as the text.
    QCOMPARE(header->textFormat(), Qt::PlainText);
    page->openNotice(page->table()->recordShown(0));
    const auto *message = page->detailDialog()->modal()->findChild<QLabel *>(u"noticeDetailMessage"_s);
    // The escaped \n of the reply has become a real line break by now.
    QCOMPARE(message->text(), u"Pay by Friday.\nThank you."_s);
    QCOMPARE(message->textFormat(), Qt::PlainText);
}

// The names and types here must match the QFETCH lines of the test, and each row gives its values
// in the order of the columns.
void TestNoticesPage::roleDecidesWhatIsOffered_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("publishes");
    QTest::addColumn<int>("audiences");
    QTest::addColumn<bool>("managesSchoolNotice");
    QTest::newRow("principal") << u"principal"_s << true << 4 << true;
    QTest::newRow("teacher") << u"teacher"_s << true << 1 << false;
    // The librarian has no publish button, yet the dialog's audience list still holds one entry.
    QTest::newRow("librarian") << u"librarian"_s << false << 1 << false;
}

void TestNoticesPage::roleDecidesWhatIsOffered()
{
    QFETCH(QString, role);
    QFETCH(bool, publishes);
    QFETCH(int, audiences);
    QFETCH(bool, managesSchoolNotice);
    const auto page = openPage(role);
    QCOMPARE(page->publishButton()->isVisible(), publishes);
    // The dialog and its list exist even when the button is hidden, so the entries are counted
    // without opening it.
    QCOMPARE(page->publishDialog()->modal()->findChild<QComboBox *>(u"publishAudience"_s)->count(),
             audiences);
    page->openNotice(page->table()->recordShown(0));
    // The notice has to be open first: isVisible() is false for any button inside a dialog that is
    // not shown.
    QCOMPARE(page->detailDialog()->modal()->findChild<QPushButton *>(u"editNotice"_s)->isVisible(),
             managesSchoolNotice);
}

void TestNoticesPage::turningOffAsksFirstAndOnDoesNot()
{
    m_server->route("PATCH", "/notification/n1", ScriptedResponse { 200, R"({"message":"ok"})" });
    m_server->route("PATCH", "/notification/n3", ScriptedResponse { 200, R"({"message":"ok"})" });
    const auto page = openPage(u"principal"_s);
    // The spy listens before the first click, so asked counts every question of this test.
    QSignalSpy asked(page.get(), &NoticesPage::questionAsked);

    // n1 is active, so its toggle button means turning it off.
    page->openNotice(page->table()->recordShown(0));
    page->detailDialog()->modal()->findChild<QPushButton *>(u"toggleNotice"_s)->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toString(),
             u"Turn this notice off? Nobody will see it until it is turned back on."_s);
    questionBox(*page)->button(QMessageBox::No)->click();
    // Had the click on No started a write, this would wait for it to finish, so the empty list
    // below really means nothing was sent.
    QVERIFY(settle(*page));
    QVERIFY(m_server->requestsTo("/notification/n1").isEmpty());

    // The notice is still open after No, so the same button asks a second time.
    page->detailDialog()->modal()->findChild<QPushButton *>(u"toggleNotice"_s)->click();
    questionBox(*page)->button(QMessageBox::Yes)->click();
    QVERIFY(QTest::qWaitFor([this] { return m_server->requestsTo("/notification/n1").size() == 1; }, 5000));
    QVERIFY(settle(*page));
    // Requests are found by path alone; the new status travels in the query, which is why the end
    // of the target is checked.
    QVERIFY(m_server->requestsTo("/notification/n1").first().target.endsWith("?status=inactive"));
    QCOMPARE(page->detailDialog()->modal()->findChild<QPushButton *>(u"toggleNotice"_s)->text(),
             u"Turn on"_s);

    page->detailDialog()->close();
    // n3 is inactive, so its button turns it on and the request goes out without a question.
    page->openNotice(page->table()->recordShown(2));
    page->detailDialog()->modal()->findChild<QPushButton *>(u"toggleNotice"_s)->click();
    QVERIFY(QTest::qWaitFor([this] { return m_server->requestsTo("/notification/n3").size() == 1; }, 5000));
    // The two questions both belong to n1, one answered No and one Yes.
    QCOMPARE(asked.size(), 2); // turning on asked nothing
}

void TestNoticesPage::attachmentIsUploadedFirst()
{
    m_server->route(
        "POST", "/upload/single",
        ScriptedResponse {
            201, R"({"data":{"fileUrl":"http:\/\/127.0.0.1\/uploads\/0123456789abcdef01234567"}})" });
    m_server->route("POST", "/notification", ScriptedResponse { 201, R"({"message":"Notice published."})" });
    QFile file(m_folder->filePath(u"timetable.pdf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\nsome pages");
    file.close();

    const auto page = openPage(u"principal"_s);
    page->publishButton()->click();
    PublishNoticeDialog *dialog = page->publishDialog();
    dialog->modal()->findChild<QLineEdit *>(u"publishHeader"_s)->setText(u"New timetable"_s);
    dialog->modal()->findChild<QPlainTextEdit *>(u"publishMessage"_s)->setPlainText(u"Attached."_s);
    dialog->setFile(file.fileName());
    dialog->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_server->requestsTo("/notification").isEmpty(); }, 5000));
    QVERIFY(settle(*page));
    QVERIFY(!dialog->isOpen());

    QCOMPARE(m_server->requestsTo("/upload/single").size(), 1);
    QVERIFY(m_server->requestsTo("/upload/single").first().body.contains("%PDF-1.4"));
    const QList<RecordedRequest> posts = m_server->requestsTo("/notification");
    const auto published = std::find_if(posts.cbegin(), posts.cend(), [](const RecordedRequest &request) {
        return request.method == "POST";
    });
    QVERIFY(published != posts.cend());
    QCOMPARE(QJsonDocument::fromJson(published->body).object().value(u"file"_s).toString(),
             u"http://127.0.0.1/uploads/0123456789abcdef01234567"_s);
}

void TestNoticesPage::attachmentOfflineIsRefused()
{
    const auto page = openPage(u"principal"_s);
    // Set after openPage, which signs in and loads from the server. The server goes on listening,
    // so the empty upload list below shows that the client itself held the file back.
    m_stores->school.setOfflineMode(true);
    page->publishButton()->click();
    PublishNoticeDialog *dialog = page->publishDialog();
    dialog->modal()->findChild<QLineEdit *>(u"publishHeader"_s)->setText(u"New timetable"_s);
    dialog->modal()->findChild<QPlainTextEdit *>(u"publishMessage"_s)->setPlainText(u"Attached."_s);
    // No such file is ever written, and the message is still about the connection.
    dialog->setFile(m_folder->filePath(u"any.pdf"_s));
    dialog->saveButton()->click();
    QCOMPARE(dialog->error(),
             u"Attachments need an internet connection. Remove the file or try again when online."_s);
    QVERIFY(m_server->requestsTo("/upload/single").isEmpty());
    // The notice is not queued either: nothing is left to be sent later without its file.
    QVERIFY(m_stores->queue.mutations().isEmpty());
}

void TestNoticesPage::unsafeAttachmentIsNotOpened()
{
    const auto page = openPage(u"teacher"_s);
    page->openNotice(page->table()->recordShown(1));
    page->detailDialog()->modal()->findChild<QPushButton *>(u"viewFile"_s)->click();
    QMessageBox *box = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] { return (box = page->findChild<QMessageBox *>(u"actionRefused"_s)) != nullptr; }, 2000));
    QCOMPARE(box->text(), u"This attachment's address cannot be opened safely."_s);
}

QTEST_MAIN(TestNoticesPage)
#include "tst_noticespage.moc"
