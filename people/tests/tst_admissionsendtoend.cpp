// Admissions end to end: the real client stores against the reference server, behind a proxy
// that can take the server away. An application accepted online and offline, and the letter
// printed to a PDF file.
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "people/admissions/admissionspage.h"
#include "people/admissions/admissionsrules.h"
#include "people/admissions/dossierdialog.h"
#include "people/admissions/letterdialog.h"
#include "people/tests/admissionsdriver.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Takes an application through acceptance twice, and checks the result both on the page and
// through the server's own API. The client talks to m_proxy, so setting the proxy's upstream port
// to 0 and stopping the server cuts the client off while its base address stays the same. The
// server, the stores and the cycle id are set up once and shared by the tests, while
// openApplicants builds a new page. Each test picks the first application still submitted, so an
// approval made by one test changes what the next one finds.
const QString OpenCycle = u"2025/2026 Mid-Session Admissions"_s;

} // namespace

class TestAdmissionsEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void acceptedOnlineAndPrinted();
    void acceptedOfflineShowsOnceSynced();

private:
    void openApplicants();
    // The first applicant of the open cycle the server holds as submitted.
    QJsonObject submittedOnServer();
    QString statusOnServer(const QString &id);

    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<PrintHost> m_printHost;
    std::unique_ptr<AdmissionsPage> m_page;
    QString m_cycleId;
};

void TestAdmissionsEndToEnd::initTestCase()
{
    // The default locale is fixed so that text formatted with it does not depend on the machine
    // running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    // The port is read after the server has started. The client below is given the proxy's
    // address, not the server's, or the offline test could not cut it off.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    // The queue's catalog gets the admissions kinds of write before a test makes a decision.
    for (WriteKind &kind : AdmissionsRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"principal"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
    // The sync down brings the school's name, which the letter needs.
    QVERIFY(QuilloryTest::waitFor(m_client->sync.syncDown()));
    m_printHost = std::make_unique<PrintHost>(nullptr);
    // The id is looked up by title, past the proxy. The helpers below put it in their requests, so
    // an empty id stops the run here instead of producing puzzling results later.
    for (const QJsonValue &cycle : m_server.api()
                                       .get(u"/application?limit=100"_s, m_server.tokenFor(u"principal"_s))
                                       .at(u"data"_s)
                                       .toArray()) {
        if (cycle[u"title"_s].toString() == OpenCycle)
            m_cycleId = cycle[u"_id"_s].toString();
    }
    QVERIFY(!m_cycleId.isEmpty());
}

void TestAdmissionsEndToEnd::cleanupTestCase()
{
    // Taken down in the reverse order of their creation: the page was built on the stores and the
    // print host, so it goes first, and the server stops last.
    m_page.reset();
    m_printHost.reset();
    m_client.reset();
    m_server.terminate();
}

// Gives the calling test a page with no dossier open and no search text left from the test before.
// The new page is constructed before the assignment destroys the old one.
void TestAdmissionsEndToEnd::openApplicants()
{
    m_page = std::make_unique<AdmissionsPage>(m_client->api, m_client->queue, m_client->school, *m_printHost,
                                              m_client->auth.user().value_or(QJsonObject()));
    m_page->resize(1300, 800);
    m_page->show();
    QVERIFY(AdmissionsDriver::settle(*m_page));
    QVERIFY(AdmissionsDriver::viewApplicants(*m_page, OpenCycle));
    QVERIFY(m_page->applicantsTable()->rowsShown() > 5);
}

// Asks the server directly with the director's token, so decisions recorded by an earlier test are
// taken into account. The result is empty when no submitted application is left, which the callers
// check before going on.
QJsonObject TestAdmissionsEndToEnd::submittedOnServer()
{
    for (const QJsonValue &applicant :
         m_server.api()
             .get(u"/admission?applicationId=%1&limit=200"_s.arg(m_cycleId), m_server.tokenFor(u"director"_s))
             .at(u"data"_s)
             .toArray()) {
        if (applicant[u"applicationStatus"_s].toString() == u"submitted"_s)
            return applicant.toObject();
    }
    return {};
}

// Reads the status from the server and not from the client, so a page that merely shows a decision
// cannot satisfy the check. An unknown id gives an empty string, which then fails the comparison
// with "approved".
QString TestAdmissionsEndToEnd::statusOnServer(const QString &id)
{
    for (const QJsonValue &applicant :
         m_server.api()
             .get(u"/admission?applicationId=%1&limit=200"_s.arg(m_cycleId), m_server.tokenFor(u"director"_s))
             .at(u"data"_s)
             .toArray()) {
        if (applicant[u"_id"_s].toString() == id)
            return applicant[u"applicationStatus"_s].toString();
    }
    return {};
}

void TestAdmissionsEndToEnd::acceptedOnlineAndPrinted()
{
    openApplicants();
    const QJsonObject applicant = submittedOnServer();
    QVERIFY(!applicant.isEmpty());
    const QString name = applicant[u"childFullName"_s].toString();
    // The tracking id narrows the table before the dossier is opened by the child's name.
    m_page->searchField()->setText(applicant[u"trackingId"_s].toString());
    QVERIFY(AdmissionsDriver::openDossier(*m_page, name));
    m_page->dossier()->modal()->findChild<QPushButton *>(u"approveAdmission"_s)->click();
    QVERIFY(AdmissionsDriver::decisionDone(*m_page));
    // The same decision has two words: the page shows "Accepted" where the server stores
    // "approved".
    QCOMPARE(m_page->dossier()->statusShown(), u"Accepted"_s);
    QCOMPARE(statusOnServer(applicant[u"_id"_s].toString()), u"approved"_s);

    m_page->dossier()->modal()->findChild<QPushButton *>(u"acceptanceLetter"_s)->click();
    QVERIFY(m_page->letter()->isOpen());
    QVERIFY(m_page->letter()->printButton()->isEnabled());
    const QString letter = m_page->letter()->letter();
    QVERIFY(letter.contains(m_client->school.school().value_or(QJsonObject())[u"schoolName"_s].toString()));
    QVERIFY(letter.contains(applicant[u"trackingId"_s].toString() + u"/OFFER"_s));

    // What the print host prints: the letter alone, on A4, here into a PDF file.
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    PrintHost::configure(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(u"letter.pdf"_s));
    auto document = std::make_shared<QTextDocument>();
    document->setHtml(letter);
    QVERIFY(PrintHost::printPages({ PrintHost::documentPage(document) }, printer));
    QFile pdf(out.filePath(u"letter.pdf"_s));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Counts the page objects in the PDF. The character after "Page" has to be a line break or a
    // space, because the page tree's own "/Type /Pages" entry would otherwise be counted too.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
}

void TestAdmissionsEndToEnd::acceptedOfflineShowsOnceSynced()
{
    openApplicants();
    const QJsonObject applicant = submittedOnServer();
    QVERIFY(!applicant.isEmpty());
    const QString id = applicant[u"_id"_s].toString();
    m_page->searchField()->setText(applicant[u"trackingId"_s].toString());
    QVERIFY(AdmissionsDriver::openDossier(*m_page, applicant[u"childFullName"_s].toString()));

    // The dossier is opened while the server can still be reached; only then is the connection
    // cut, so the decision is the step that meets the missing server.
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    m_page->dossier()->modal()->findChild<QPushButton *>(u"approveAdmission"_s)->click();
    QVERIFY(AdmissionsDriver::decisionDone(*m_page));
    // A decision that has not reached the server must not look like one that has: the status
    // stays, a waiting text appears and the letter is not offered.
    QCOMPARE(m_page->dossier()->statusShown(), u"Submitted"_s);
    QVERIFY(!m_page->dossier()->waitingShown().isEmpty());
    QVERIFY(!m_page->dossier()
                 ->modal()
                 ->findChild<QPushButton *>(u"acceptanceLetter"_s)
                 ->isVisibleTo(m_page->dossier()->modal()));
    // Exactly one write is queued, so the online approval of the other test left nothing behind.
    QCOMPARE(m_client->queue.mutations().size(), 1);

    // The restarted server must still hold the earlier data, because the same id is looked up
    // below. Its port is read again and given to the proxy before the queue is processed, or the
    // waiting write would still have nowhere to go.
    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(m_client->queue.processQueue(m_client->api));
    QCOMPARE(m_client->queue.mutations().size(), 0);
    QCOMPARE(statusOnServer(id), u"approved"_s);
    // The open dossier dates from before the write was sent. Closing it, reloading the list and
    // opening it again makes the checks below look at the record as the server now returns it.
    m_page->dossier()->close();
    m_page->refreshButton()->click();
    QVERIFY(AdmissionsDriver::settle(*m_page));
    QVERIFY(AdmissionsDriver::openDossier(*m_page, applicant[u"childFullName"_s].toString()));
    QCOMPARE(m_page->dossier()->statusShown(), u"Accepted"_s);
    QVERIFY(m_page->dossier()->waitingShown().isEmpty());
}

QTEST_MAIN(TestAdmissionsEndToEnd)
#include "tst_admissionsendtoend.moc"
