// The subscription screen end to end against the reference server and its gateway simulator: a
// head generates a payment link, the school pays on the simulated checkout, the payment is
// verified once from the screen and a second verification credits nothing.
#include "finance/subscription/renewdialog.h"
#include "finance/subscription/subscriptionpage.h"
#include "finance/subscription/verifysubscriptiondialog.h"
#include "kit/recordtable.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

// Drives one SubscriptionPage through a whole renewal against a running DemoServer. initTestCase()
// starts the server, signs a director in through CoreStores and shows the page; the one test then
// works through the page's own buttons. Links the page would open land in m_opened, and the test
// pays by posting to the server itself. The steps build on each other's server state, so their
// order matters: new link, refused check, payment, credited check, repeated check.
class TestSubscriptionEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void renewalIsPaidAndCreditedOnce();

private:
    // Runs one verification through the dialog and returns the verdict's text, or an empty string
    // when the verdict or the reloads take longer than 15 seconds, so a timeout fails the caller's
    // comparison.
    QString verify(const QString &reference);
    bool settled()
    {
        // qWaitFor() keeps the event loop turning, so replies are handled while the test waits.
        return QTest::qWaitFor([this] { return m_page->loadsRunning() == 0; }, 15000);
    }

    DemoServer m_server;
    QTemporaryDir m_folder;
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<SubscriptionPage> m_page;
    QList<QUrl> m_opened;
};

void TestSubscriptionEndToEnd::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_client = std::make_unique<CoreStores>(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(m_server.port())),
                                            m_folder.path());
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1366, 768);
    m_window->show();
    m_page = std::make_unique<SubscriptionPage>(
        m_client->api, m_client->queue, m_client->school,
        [this](const QUrl &url) {
            m_opened.append(url);
            return true;
        },
        m_window.get());
    m_page->resize(1366, 768);
    m_page->show();
    QVERIFY(settled());
}

void TestSubscriptionEndToEnd::cleanupTestCase()
{
    // The page is a child of the window and was given the client's stores, so it goes first: a
    // window destroyed earlier would delete the page that m_page still owns.
    m_page.reset();
    m_window.reset();
    m_client.reset();
    m_server.terminate();
}

QString TestSubscriptionEndToEnd::verify(const QString &reference)
{
    m_page->verifyButton()->click();
    m_page->verifyDialog()->referenceField()->setText(reference);
    m_page->verifyDialog()->saveButton()->click();
    QLabel *verdict = m_page->verifyDialog()->verdict();
    if (!QTest::qWaitFor([verdict] { return !verdict->text().trimmed().isEmpty(); }, 15000) || !settled())
        return {};
    // The verdict is read after the dialog closes, so its text has to outlast closeAndClear().
    m_page->verifyDialog()->closeAndClear();
    return verdict->text();
}

void TestSubscriptionEndToEnd::renewalIsPaidAndCreditedOnce()
{
    const QString coveredBefore = m_page->statusTexts().at(2);
    QCOMPARE(m_page->statusTexts().at(1), u"Termly Plan"_s);
    QVERIFY(m_page->planCardsShown() >= 2);
    QVERIFY(m_page->ledger()->rowsShown() > 0);

    m_page->renewButton()->click();
    RenewDialog *renewal = m_page->renewDialog();
    renewal->saveButton()->click();
    QVERIFY(
        QTest::qWaitFor([renewal] { return renewal->openButton()->isVisibleTo(renewal->modal()); }, 15000));
    QVERIFY(settled());
    renewal->openButton()->click();
    QCOMPARE(m_opened.size(), 1);
    const QUrl link = m_opened.first();
    // The reference is the last path segment: /sim/checkout/QLR-SUB-1 gives QLR-SUB-1, and path()
    // leaves the query out.
    const QString reference = link.path().section(u'/', -1);
    QVERIFY2(reference.startsWith(u"QLR-SUB"_s), qPrintable(link.toString()));
    QCOMPARE(renewal->linkLine()->text(), u"✓ Payment link generated. Reference: "_s + reference);
    renewal->closeAndClear();

    // Not paid yet: refused, and nothing changes.
    QCOMPARE(verify(reference), u"✕ The gateway has no completed payment for this reference."_s);
    QCOMPARE(m_page->statusTexts().at(2), coveredBefore);

    // Starts from the link's own query, so that whatever it carries is sent along with the chosen
    // outcome.
    QUrlQuery query(link);
    query.addQueryItem(u"outcome"_s, u"success"_s);
    QCOMPARE(m_server.api().post(u"/"_s + link.path() + u'?' + query.toString(QUrl::FullyEncoded), {}).status,
             200);

    QCOMPARE(verify(reference), u"✓ Payment verified; the subscription is renewed."_s);
    const QString coveredAfter = m_page->statusTexts().at(2);
    QVERIFY2(coveredAfter != coveredBefore, qPrintable(coveredAfter));
    m_page->searchField()->setText(reference);
    QCOMPARE(m_page->ledger()->rowsShown(), 1);
    QCOMPARE(m_page->ledger()->widgetShown(0, 4)->findChild<QLabel *>()->text(), u"SUCCESSFUL"_s);

    QCOMPARE(verify(reference), u"✓ Payment already verified."_s);
    // The same text after a repeated check shows that the period was not extended a second time.
    QCOMPARE(m_page->statusTexts().at(2), coveredAfter);

    // Once paid, the next renewal asks for a new link.
    m_page->renewButton()->click();
    // Save is the button that generates a link. It is hidden while an unpaid link is pending, so
    // seeing it again shows that the dialog has let go of the paid one.
    QVERIFY(renewal->saveButton()->isVisibleTo(renewal->modal()));
    renewal->closeAndClear();
}

QTEST_MAIN(TestSubscriptionEndToEnd)
#include "tst_subscriptionendtoend.moc"
