// The notice board end to end: the real client stores against the reference server, an
// attachment uploaded and served back, and notices kept on this computer while it is away.
#include "admin/notices/noticedetaildialog.h"
#include "admin/notices/noticerules.h"
#include "admin/notices/noticespage.h"
#include "admin/notices/publishnoticedialog.h"
#include "core/noticereadstore.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

// Both tests share one server, proxy, folder and signed-in client, and Qt Test runs the private
// slots in the order they are declared. The offline test relies on that order: it names the PDF
// the online test wrote and expects the sign-in made in initTestCase.
class TestNoticesEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void publishesWithAnAttachmentOnline();
    void offlineKeepsNoticesButNotFiles();

private:
    void openPage();
    void fillAndPublish(const QString &header, const QString &file);
    QJsonObject onServer(const QString &header);
    bool settle() const;

    DemoServer m_server;
    // The client gets this proxy's address as its API base, so a test can cut the server off or
    // move it to another port while the client's address stays the same.
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<NoticeReadStore> m_reads;
    std::unique_ptr<NoticesPage> m_page;
};

void TestNoticesEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.filePath(u"client"_s));
    // The loop variable is a plain reference so that each kind can be moved into the queue's
    // catalog, which is filled before any page publishes.
    for (WriteKind &kind : NoticeRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    m_reads = std::make_unique<NoticeReadStore>(m_client->settings, m_client->auth);
    QuilloryTest::waitFor(m_client->cache.hydrate());
    // The login travels through the proxy, so its upstream port has to be set before this.
    auto signingIn = m_client->auth.login(m_server.emailFor(u"principal"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
}

void TestNoticesEndToEnd::cleanupTestCase()
{
    // The page goes before the stores it was built from, and the server stops last, once no client
    // is left to call it.
    m_page.reset();
    m_reads.reset();
    m_client.reset();
    m_server.terminate();
}

// Runs the event loop until the page has neither a load nor a write running, and gives false after
// 15 seconds. It reads m_page, so openPage must have run first.
bool TestNoticesEndToEnd::settle() const
{
    return QTest::qWaitFor([this] { return m_page->loadsRunning() == 0 && m_page->writesRunning() == 0; },
                           15000);
}

// Replaces the page of an earlier test and keeps the same stores. A failed QVERIFY in here leaves
// this helper, not the test that called it.
void TestNoticesEndToEnd::openPage()
{
    m_page = std::make_unique<NoticesPage>(m_client->api, m_client->queue, m_client->school, m_client->auth,
                                           *m_reads);
    m_page->resize(1300, 800);
    m_page->show();
    QVERIFY(settle());
}

// Returns straight after the click on save, so the caller waits for what it expects: the dialog
// closing or an error showing in it.
void TestNoticesEndToEnd::fillAndPublish(const QString &header, const QString &file)
{
    m_page->publishButton()->click();
    PublishNoticeDialog *dialog = m_page->publishDialog();
    dialog->modal()->findChild<QLineEdit *>(u"publishHeader"_s)->setText(header);
    dialog->modal()->findChild<QPlainTextEdit *>(u"publishMessage"_s)->setPlainText(u"Details inside."_s);
    dialog->setFile(file);
    dialog->saveButton()->click();
}

// Asks the server itself, signed in as the director, rather than the client's stores, so a cached
// or queued notice cannot pass for a published one. Gives the first match among the notices
// returned, or an empty object.
QJsonObject TestNoticesEndToEnd::onServer(const QString &header)
{
    const ServerReply reply
        = m_server.api().get(u"/notification?limit=100"_s, m_server.tokenFor(u"director"_s));
    for (const QJsonValue &notice : reply.at(u"data.notifications"_s).toArray()) {
        if (notice[u"header"_s].toString() == header)
            return notice.toObject();
    }
    return {};
}

void TestNoticesEndToEnd::publishesWithAnAttachmentOnline()
{
    openPage();
    QVERIFY(m_page->table()->rowsShown() >= 5); // the demo school's notices
    // 9 bytes of PDF heading and 2048 of filler make 2057, all of which must come back unchanged
    // below.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(2048, 'p');
    QFile file(m_folder.filePath(u"Term timetable.pdf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
    // QFile buffers what it writes, so the file is closed before the dialog has to read it.
    file.close();

    fillAndPublish(u"Term timetable"_s, file.fileName());
    QVERIFY(QTest::qWaitFor([this] { return !m_page->publishDialog()->isOpen(); }, 15000));
    QVERIFY(settle());
    const QJsonObject published = onServer(u"Term timetable"_s);
    QVERIFY(!published.isEmpty());
    const QUrl address(published.value(u"fileUrl"_s).toString());
    // Issued for the address the client reached the server by, so the screen may open it.
    QVERIFY2(NoticeRules::mayOpen(address, m_client->api.baseUrl()), qPrintable(address.toString()));
    const ServerReply served = m_server.api().get(u"/"_s + address.path());
    QCOMPARE(served.raw, pdf);
    QCOMPARE(served.headers.value("content-type"), QByteArray("application/pdf"));
    QCOMPARE(served.headers.value("x-content-type-options"), QByteArray("nosniff"));

    // A file that only says it is a PDF is refused, and the dialog keeps what was typed.
    QFile lying(m_folder.filePath(u"invoice.pdf"_s));
    QVERIFY(lying.open(QIODevice::WriteOnly) && lying.write("<html><script>alert(1)</script></html>") > 0);
    lying.close();
    fillAndPublish(u"Invoice"_s, lying.fileName());
    QVERIFY(QTest::qWaitFor([this] { return !m_page->publishDialog()->error().isEmpty(); }, 15000));
    QCOMPARE(m_page->publishDialog()->error(),
             u"Only PNG, JPEG and GIF pictures and PDF documents can be uploaded."_s);
    QVERIFY(onServer(u"Invoice"_s).isEmpty());
    m_page->publishDialog()->closeAndClear();
}

void TestNoticesEndToEnd::offlineKeepsNoticesButNotFiles()
{
    openPage();
    // Counted while the server still answers, to compare with the count after it has gone.
    const int shown = m_page->table()->rowsShown();
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    // The test never sets offline mode itself: this reload, finding no server, has to bring it
    // about.
    m_page->reload(false);
    QVERIFY(settle());
    QCOMPARE(m_page->table()->rowsShown(), shown); // from the offline cache
    QVERIFY(m_client->school.isOfflineMode());

    // The error is checked with no wait, so the refusal has to be there as soon as the click
    // returns.
    fillAndPublish(u"With a file"_s, m_folder.filePath(u"Term timetable.pdf"_s));
    QCOMPARE(m_page->publishDialog()->error(),
             u"Attachments need an internet connection. Remove the file or try again when online."_s);
    // The dialog is still open with its message, so dropping the file and changing the header is
    // enough to try again.
    m_page->publishDialog()->setFile({});
    m_page->publishDialog()
        ->modal()
        ->findChild<QLineEdit *>(u"publishHeader"_s)
        ->setText(u"Sports day moved"_s);
    m_page->publishDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([this] { return !m_page->publishDialog()->isOpen(); }, 15000));
    QVERIFY(settle());
    QCOMPARE(m_page->writeNotice()->text(),
             u"Announcement saved on this computer. It will be published when you are back online."_s);
    // One entry, not two: the refused notice with a file left nothing in the queue.
    QCOMPARE(m_client->queue.mutations().size(), 1);

    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    // The port is read again because the restarted server may listen on another one.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(m_client->queue.processQueue(m_client->api));
    QVERIFY(m_client->queue.mutations().isEmpty());
    QCOMPARE(onServer(u"Sports day moved"_s).value(u"status"_s).toString(), u"active"_s);
}

QTEST_MAIN(TestNoticesEndToEnd)
#include "tst_noticesendtoend.moc"
