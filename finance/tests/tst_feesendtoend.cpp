// The fees screen end to end against the reference server and its gateway simulator: a parent's
// payment completed on the simulated checkout, verified once from the screen, a wrong amount
// refused, the receipt printed to PDF, and a duplicate schedule refused in its form.
#include "finance/fees/feespage.h"
#include "finance/fees/feesrules.h"
#include "finance/fees/receiptdialog.h"
#include "finance/fees/scheduledialog.h"
#include "finance/fees/verifydialog.h"
#include "kit/datefield.h"
#include "kit/recordchooser.h"
#include "kit/recordtable.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

// Drives one FeesPage against one running DemoServer, both set up once and shared by the tests, so
// payments and filters left by one test are still there for the next. Test payments are made
// straight through the server's API, behind the page's back, and then verified through the page's
// own dialog. Qt Test runs the slots in the order declared here; the schedule test comes last and
// leaves the page on the schedules view with the form still open. Totals are therefore compared
// before and after a step, not with fixed figures.
class TestFeesEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void paymentIsVerifiedOnceAndPrinted();
    void wrongAmountIsRefused();
    void duplicateScheduleIsRefusedInTheForm();

private:
    void openPage();
    // A parent's payment of the first schedule, paid on the simulated checkout with this amount.
    QString paidPayment(double share);
    QString verify(const QString &reference);
    int rowOf(const QString &reference);

    DemoServer m_server;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PrintHost> m_printHost;
    std::unique_ptr<FeesPage> m_page;
};

void TestFeesEndToEnd::initTestCase()
{
    // Set before any widget exists, so that number grouping and month names do not depend on the
    // computer running the tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_client = std::make_unique<CoreStores>(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(m_server.port())),
                                            m_folder.path());
    // The fee writes are added to the queue's catalogue before the page is given that queue.
    for (WriteKind &kind : FeesRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    // The cache has finished hydrating before the login starts and before the page makes its first
    // reads.
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn
        = m_client->auth.login(m_server.emailFor(u"finance-officer"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1366, 768);
    m_window->show();
    m_printHost = std::make_unique<PrintHost>(m_window.get());
    openPage();
}

void TestFeesEndToEnd::cleanupTestCase()
{
    // Released in the reverse order of creation. The page was built from the window, the print
    // host and the stores, and a Qt parent deletes its children, so releasing the window first
    // could leave m_page pointing at a page already deleted. The server stops last, when nothing
    // is left to call it.
    m_page.reset();
    m_printHost.reset();
    m_window.reset();
    m_client.reset();
    m_server.terminate();
}

void TestFeesEndToEnd::openPage()
{
    m_page = std::make_unique<FeesPage>(m_client->api, m_client->queue, m_client->school, *m_printHost,
                                        QJsonValue(), m_window.get());
    m_page->resize(1366, 768);
    m_page->show();
    // The constructor and show() start reads that finish later; a count of zero running loads is
    // the sign that the tables and totals can be compared.
    QVERIFY(QTest::qWaitFor([this] { return m_page->loadsRunning() == 0; }, 15000));
}

// Borrows a student from the first transaction and the first fee schedule, starts a payment for
// that pair, then plays the parent's part by posting to the checkout link. Returns the payment's
// reference, or an empty string when the checkout does not answer 200, which callers must test
// before going on.
QString TestFeesEndToEnd::paidPayment(double share)
{
    const QString token = m_server.tokenFor(u"finance-officer"_s);
    const QJsonObject row = m_server.api()
                                .get(u"/payment/get-all-school-fees-transaction?limit=1"_s, token)
                                .at(u"data.0"_s)
                                .toObject();
    const QJsonObject schedule
        = m_server.api().get(u"/schoolfees?limit=1"_s, token).at(u"schoolFeess.0"_s).toObject();
    const ServerReply started = m_server.api().post(
        u"/payment/initialize-school-fees"_s,
        QJsonDocument(QJsonObject { { u"studentId"_s, row[u"studentId"_s][u"_id"_s].toString() },
                                    { u"schoolFeesId"_s, schedule[u"_id"_s].toString() } })
            .toJson(),
        token);
    const QUrl link(started.at(u"data.paymentLink"_s).toString());
    QUrlQuery query(link);
    query.addQueryItem(u"outcome"_s, u"success"_s);
    // The checkout takes kobo, 100 to the naira. A fee of 85,000 with a share of 0.5 gives 85,000
    // * 100 * 0.5 = 4,250,000 kobo; a share of 1.0 gives 8,500,000, the full price. The cast drops
    // any fraction of a kobo.
    query.addQueryItem(u"amountKobo"_s,
                       QString::number(qint64(schedule[u"amount"_s].toDouble() * 100 * share)));
    if (m_server.api().post(u"/"_s + link.path() + u'?' + query.toString(QUrl::FullyEncoded), {}).status
        != 200)
        return {};
    return started.at(u"data.reference"_s).toString();
}

// Works the dialog as a user would and returns "heading | message", or an empty string if a wait
// runs out. The page must have no verdict showing when it is called.
QString TestFeesEndToEnd::verify(const QString &reference)
{
    m_page->verifyButton()->click();
    m_page->verifyDialog()->referenceField()->setText(reference);
    m_page->verifyDialog()->saveButton()->click();
    QLabel *heading = m_page->verifyDialog()->verdictHeading();
    // Two waits are needed: the heading shows that the verdict has arrived, while the page may
    // still be reading its lists again. Callers compare totals right after this returns, so those
    // loads must be over too.
    if (!QTest::qWaitFor([heading] { return !heading->text().trimmed().isEmpty(); }, 15000)
        || !QTest::qWaitFor([this] { return m_page->loadsRunning() == 0; }, 15000))
        return {};
    const QString verdict = heading->text() + u" | "_s + m_page->verifyDialog()->verdictMessage()->text();
    // The verdict is copied before the dialog is cleared. A heading left in place would satisfy
    // the next call's first wait at once and hand back the old verdict.
    m_page->verifyDialog()->closeAndClear();
    return verdict;
}

// Returns 0 when the search leaves exactly one row and its first column is this very reference,
// otherwise -1. The search text stays in the field afterwards, so the table remains filtered for
// later steps.
int TestFeesEndToEnd::rowOf(const QString &reference)
{
    m_page->searchField()->setText(reference);
    RecordTable *table = m_page->transactionsTable();
    return table->rowsShown() == 1 && table->textShown(0, 0) == reference ? 0 : -1;
}

void TestFeesEndToEnd::paymentIsVerifiedOnceAndPrinted()
{
    const QString reference = paidPayment(1.0);
    QVERIFY(!reference.isEmpty());
    // The payment was made outside the page, so the page has to read its lists again before the
    // "before" total means anything.
    m_page->reload(false);
    QVERIFY(QTest::qWaitFor([this] { return m_page->loadsRunning() == 0; }, 15000));
    const QString revenueBefore = m_page->summaryFigures().first();

    QCOMPARE(verify(reference), u"✓ Payment Verified Successfully | Payment verified successfully."_s);
    const QString revenueAfter = m_page->summaryFigures().first();
    QVERIFY(revenueAfter != revenueBefore);
    // The second verification has the same heading but a different message, and the revenue must
    // not move: a payment verified twice is counted once.
    QCOMPARE(verify(reference), u"✓ Payment Verified Successfully | Payment already verified."_s);
    QCOMPARE(m_page->summaryFigures().first(), revenueAfter);

    QCOMPARE(rowOf(reference), 0);
    auto *receiptButton
        = m_page->transactionsTable()->widgetShown(0, 6)->findChild<QPushButton *>(u"openReceipt"_s);
    QVERIFY(receiptButton);
    receiptButton->click();
    ReceiptDialog *receipt = m_page->receiptDialog();
    // The print button becomes enabled for a saved copy as well, so the hidden notice and the
    // missing PROVISIONAL mark are what show that the server confirmed this receipt.
    QVERIFY(QTest::qWaitFor([receipt] { return receipt->printButton()->isEnabled(); }, 15000));
    QVERIFY(!receipt->notice()->isVisible());
    QVERIFY(!receipt->printedHtml().contains(u"PROVISIONAL"_s));

    const QString pdf = m_folder.filePath(u"receipt.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The page layout is applied to the printer before any page is painted, after the output has
    // been switched to a PDF file.
    PrintHost::applyPage(printer);
    auto document = std::make_shared<QTextDocument>();
    document->setHtml(receipt->printedHtml());
    QVERIFY(PrintHost::printPages({ PrintHost::documentPage(document) }, printer));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file begins with these four bytes; the size test after it rules out a file that is
    // little more than a header.
    QVERIFY(file.read(4) == "%PDF");
    QVERIFY(file.size() > 1000);
    receipt->close();
}

void TestFeesEndToEnd::wrongAmountIsRefused()
{
    // Half the fee is paid, yet the checkout itself reports success, so the refusal has to come
    // from comparing amounts during verification.
    const QString reference = paidPayment(0.5);
    QVERIFY(!reference.isEmpty());
    const QString revenue = m_page->summaryFigures().first();
    const QString verdict = verify(reference);
    QVERIFY2(verdict.startsWith(u"✕ Verification Failed | The amount paid"_s), qPrintable(verdict));
    QCOMPARE(m_page->summaryFigures().first(), revenue);
    // There is no explicit reload in this test, so the new row can be found only because the lists
    // were read again around the verification. The payment stays listed, but its receipt cell is
    // empty.
    QCOMPARE(rowOf(reference), 0);
    QVERIFY(!m_page->transactionsTable()->widgetShown(0, 6));
}

void TestFeesEndToEnd::duplicateScheduleIsRefusedInTheForm()
{
    m_page->schedulesViewButton()->click();
    m_page->createButton()->click();
    ScheduleDialog *dialog = m_page->scheduleDialog();
    QVERIFY(dialog->isOpen());
    // Section, session and term are copied from a schedule already listed, which makes the new one
    // a duplicate whatever data the server holds. The amount and dates are valid, so they cannot
    // be what is refused.
    const QJsonObject first = m_page->schedulesTable()->recordShown(0);
    QVERIFY(RecordChooser::choose(dialog->sectionChooser(), first[u"section"_s][u"_id"_s].toString()));
    QVERIFY(RecordChooser::choose(dialog->sessionChooser(), first[u"session"_s][u"_id"_s].toString()));
    QVERIFY(RecordChooser::choose(dialog->termChooser(), first[u"term"_s][u"_id"_s].toString()));
    dialog->amountField()->setText(u"90000"_s);
    dialog->openDateField()->setDate(QDate(2026, 5, 1));
    dialog->closeDateField()->setDate(QDate(2026, 5, 30));
    dialog->saveButton()->click();
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->error().isEmpty(); }, 15000));
    QCOMPARE(dialog->error(), u"This section already has a fee schedule for that term and session."_s);
    // After the refusal the form stays open, so the entries can be corrected instead of typed
    // again.
    QVERIFY(dialog->isOpen());
}

QTEST_MAIN(TestFeesEndToEnd)
#include "tst_feesendtoend.moc"
