// The staff directory end to end against the reference server: a head master is offered nothing
// on the director's card (and the server refuses a hand-made request, see the server's tests),
// a deactivated teacher's next request signs them out with their unsent writes kept, and a
// spreadsheet imported once and refused, row by row, the second time.
#include "kit/cardgrid.h"
#include "kit/signindetailsdialog.h"
#include "people/staff/staffimportdialog.h"
#include "people/staff/staffpage.h"
#include "people/staff/staffrules.h"
#include "server/tests/demoserver.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The tests share one demo server, started once in initTestCase(), and each builds its own client
// with signedIn(), whose traffic goes through m_proxy. What one test changes on the server stays
// for the next: the librarian deactivated in the second test is still inactive in the third, which
// signs in as the director. Checks on the directory therefore count from a figure taken in the
// same test, or ask for a minimum, not an exact total. Set-up and side effects use the server's
// own API with a role's token, apart from the client under test.
class TestStaffEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void headMasterIsOfferedNothingOnTheDirector();
    void deactivatedTeacherIsSignedOutKeepingTheirQueue();
    void spreadsheetImportsOnceAndIsRefusedAgain();

private:
    // Null when the login fails, so a caller must QVERIFY the result before using it.
    std::unique_ptr<CoreStores> signedIn(const QString &role, QTemporaryDir &folder);
    QString staffIdOf(const QString &email);

    // Shared by all the tests; the proxy stands between client and server so that a test can lose
    // replies on the way back.
    DemoServer m_server;
    ForwardingProxy m_proxy;
};

void TestStaffEndToEnd::initTestCase()
{
    // A failure here stops the whole run, and the server's log is printed as the reason.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    // Set after start() has succeeded, when the server's port can be relied on.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
}

void TestStaffEndToEnd::cleanupTestCase()
{
    m_server.terminate();
}

// Builds a client the way a session begins: write kinds, then the local cache, then the login. The
// folder is the caller's and must outlive the client; the tests declare it first, so it is
// destroyed last.
std::unique_ptr<CoreStores> TestStaffEndToEnd::signedIn(const QString &role, QTemporaryDir &folder)
{
    auto client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), folder.path());
    // The staff writes are registered before anything is loaded or sent, so the queue knows their
    // kinds from the start.
    for (WriteKind &kind : StaffRules::writeKinds())
        client->queue.catalog().add(std::move(kind));
    QuilloryTest::waitFor(client->cache.hydrate());
    auto signingIn = client->auth.login(m_server.emailFor(role), DemoServer::testPassword());
    if (!QuilloryTest::waitFor(std::move(signingIn)).ok())
        return nullptr;
    return client;
}

// Looks the id up with the director's token, whoever the client is signed in as. An address that
// is not among the members returned gives an empty string.
QString TestStaffEndToEnd::staffIdOf(const QString &email)
{
    for (const QJsonValue &staff : m_server.api()
                                       .get(u"/staff?limit=300"_s, m_server.tokenFor(u"director"_s))
                                       .at(u"staffMembers"_s)
                                       .toArray()) {
        if (staff[u"email"_s].toString() == email)
            return staff[u"_id"_s].toString();
    }
    return {};
}

void TestStaffEndToEnd::headMasterIsOfferedNothingOnTheDirector()
{
    QTemporaryDir folder;
    const auto client = signedIn(u"head-master"_s, folder);
    QVERIFY(client);
    StaffPage page(client->api, client->queue, client->school, client->auth.user().value_or(QJsonObject()));
    page.resize(1300, 900);
    page.show();
    QVERIFY(QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000));
    // cards() holds one page of the grid, so a larger page is needed for the loop below to meet
    // enough members of different roles.
    page.grid()->setPageSize(36);
    QVERIFY(page.grid()->shownCount() > 20);
    // Both counts keep the loop honest: without them it would pass on a page with no heads, or on
    // one where nobody had any actions.
    int directors = 0;
    int managed = 0;
    for (QWidget *card : page.grid()->cards()) {
        // The reset button stands for the management actions as a whole.
        const bool actions = card->findChild<QPushButton *>(u"resetPassword"_s) != nullptr;
        const QString role = card->findChildren<QLabel *>(u"statusPill"_s).first()->text();
        if (role == u"director"_s || role == u"principal"_s) {
            ++directors;
            QVERIFY2(!actions, qPrintable(role));
        }
        // Counted and not demanded of each card, since other members may also be out of a head
        // master's reach.
        managed += actions ? 1 : 0;
    }
    QVERIFY(directors >= 2);
    QVERIFY(managed > 10);
}

void TestStaffEndToEnd::deactivatedTeacherIsSignedOutKeepingTheirQueue()
{
    QTemporaryDir folder;
    const auto client = signedIn(u"librarian"_s, folder);
    QVERIFY(client);
    // Read while the user is still signed in; the last check needs it to find the writes held for
    // this user.
    const QString userId = client->auth.user().value_or(QJsonObject()).value(u"_id"_s).toString();

    // A write whose reply is lost on the way back is kept, to be sent again.
    m_proxy.loseRepliesTo("/api/v1/complain/staff-to-school");
    // The request reaches the server and only its reply is dropped, so the client cannot tell
    // whether the write was done. It must come back as a success marked pending.
    auto keeping = client->queue.run(
        client->api,
        { u"general"_s,
          u"CREATE"_s,
          "POST",
          u"/complain/staff-to-school"_s,
          QJsonObject { { u"subject"_s, u"Library roof"_s }, { u"message"_s, u"It leaks."_s } },
          std::nullopt,
          {} });
    const WriteResult kept = QuilloryTest::waitFor(std::move(keeping));
    QVERIFY(kept && kept.value().pending);
    // An empty path ends the loss, so that the answer to the resend below gets through.
    m_proxy.loseRepliesTo({});

    // Done with the director's token outside the client, which learns of it only from the answer
    // to its own next request.
    const ServerReply off = m_server.api().patch(
        u"/staff/deactivate/%1?status=inactive"_s.arg(staffIdOf(m_server.emailFor(u"librarian"_s))), "{}",
        m_server.tokenFor(u"director"_s));
    QCOMPARE(off.status, 200);

    // Sending the kept write again is that next request; its refusal is what signs the user out.
    QuilloryTest::waitFor(client->queue.processQueue(client->api));
    QVERIFY(QTest::qWaitFor([&client] { return !client->auth.isAuthenticated(); }, 15000));
    // An empty queue alone could also mean that the write was dropped. The held key shows that it
    // was moved aside under the user's id.
    QVERIFY(client->queue.mutations().isEmpty());
    QVERIFY(client->settings.contains(MutationQueue::heldStorageKeyFor(userId)));
}

void TestStaffEndToEnd::spreadsheetImportsOnceAndIsRefusedAgain()
{
    QTemporaryDir folder;
    const QString sheet = folder.filePath(u"new staff.xlsx"_s);
    // writeWorkbook() returns a problem, or nothing on success, hence the negation. Roles are
    // written as an office would type them, such as "Non Academic".
    QVERIFY(!Spreadsheet::writeWorkbook(
        sheet, u"Staff"_s,
        { { u"First Name"_s, u"Surname"_s, u"Staff ID"_s, u"Email"_s, u"Phone"_s, u"Gender"_s, u"Role"_s },
          { u"Ngozi"_s, u"Imported"_s, u"0451"_s, u"ngozi.imported@staff.example"_s, u"08035550101"_s,
            u"Female"_s, u"Librarian"_s },
          { u"Tunde"_s, u"Imported"_s, u"0452"_s, u"tunde.imported@staff.example"_s, u"08035550102"_s,
            u"Male"_s, u"Non Academic"_s } }));
    const auto client = signedIn(u"director"_s, folder);
    QVERIFY(client);
    StaffPage page(client->api, client->queue, client->school, client->auth.user().value_or(QJsonObject()));
    page.resize(1300, 900);
    page.show();
    QVERIFY(QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000));
    // Taken once the directory has loaded, and the base for the count after the import.
    const int before = page.grid()->shownCount();

    page.importButton()->click();
    page.importDialog()->readFile(sheet);
    QCOMPARE(page.importDialog()->saveButton()->text(), u"Import 2 Staff"_s);
    page.importDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([&page] { return page.signInDetailsDialog()->details().size() == 2; }, 15000));
    page.signInDetailsDialog()->doneButton()->click();
    // The new members show up only after the directory is loaded again, so the count is waited
    // for: before + 2 for the two rows.
    QVERIFY(QTest::qWaitFor([&page, before] { return page.grid()->shownCount() == before + 2; }, 15000));
    // Both rows share the surname, but "ngozi.imported" occurs only in the first address, which
    // leaves one card and makes first() certain to be hers.
    page.searchField()->setText(u"ngozi.imported"_s);
    QCOMPARE(page.grid()->shownCount(), 1);
    QCOMPARE(page.grid()->cards().first()->findChild<QLabel *>(u"staffName"_s)->text(), u"Ngozi Imported"_s);

    // The same sheet again: both rows are refused, each named, and nothing is written.
    page.importButton()->click();
    page.importDialog()->readFile(sheet);
    page.importDialog()->saveButton()->click();
    QVERIFY(QTest::qWaitFor([&page] { return !page.importDialog()->error().isEmpty(); }, 15000));
    // Each refused row has a bullet of its own, so two bullets mean that both rows were named.
    QCOMPARE(page.importDialog()->refusalList()->text().count(u'•'), 2);
    QVERIFY(page.importDialog()->isOpen());
}

QTEST_MAIN(TestStaffEndToEnd)
#include "tst_staffendtoend.moc"
