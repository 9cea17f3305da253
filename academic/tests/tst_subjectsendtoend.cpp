// The subjects screen against the reference server: a subject and an allocation made
// online reach the lists (the teacher sees exactly theirs), and offline they wait in the
// queue as the exact writes that a reconnection then delivers.
#include "academic/subjects/allocationdialog.h"
#include "academic/subjects/subjectdialog.h"
#include "academic/subjects/subjectspage.h"
#include "kit/cardgrid.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"
#include "workspace/workspacestore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using SubjectsRules::Pane;

// Both tests share one server, one proxy and one signed-in client, and Qt Test runs them in the
// order they are declared. The client reaches the server through m_proxy, while listed() asks
// m_server itself, so a check of what the server holds still works when the proxy leads nowhere.
// The offline test expects a queue of exactly one write, so the online test before it has to leave
// the queue empty.
class TestSubjectsEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void subjectAndAllocationOnline();
    void subjectOfflineWaitsThenReachesTheServer();

private:
    std::unique_ptr<SubjectsPage> openPage();
    bool listed(const QString &subject);
    void addSubject(SubjectsPage &page, const QString &name);

    DemoServer m_server;
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    // Members are destroyed in reverse order, so the workspace goes before the stores whose
    // settings it was given, and the stores before the folder they were opened on.
    std::unique_ptr<CoreStores> m_client;
    std::unique_ptr<WorkspaceStore> m_workspace;
    QJsonObject m_user;
};

void TestSubjectsEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    // The loop takes each kind by non-const reference so that it can be moved into the catalog.
    // The returned container is a temporary, which the range-for keeps alive until the loop ends.
    for (WriteKind &kind : SubjectsRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    m_workspace = std::make_unique<WorkspaceStore>(m_client->settings);
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
    // openPage() hands this object to the page, so whoever is in m_user at that moment decides
    // whose screen is shown.
    m_user = m_client->auth.user().value_or(QJsonObject());
}

void TestSubjectsEndToEnd::cleanupTestCase()
{
    // The workspace was built on m_client->settings and has to go before the client.
    m_workspace.reset();
    m_client.reset();
    m_server.terminate();
}

std::unique_ptr<SubjectsPage> TestSubjectsEndToEnd::openPage()
{
    auto page = std::make_unique<SubjectsPage>(m_client->api, m_client->queue, m_client->school, *m_workspace,
                                               m_user);
    page->resize(1366, 768);
    page->show();
    // Running out of time gives only a warning, since a QVERIFY cannot be used in a function that
    // returns a value. The page is returned anyway and the caller's own checks then fail.
    if (!QTest::qWaitFor([&page] { return page->loadsRunning() == 0; }, 15000))
        qWarning("the lists did not load");
    return page;
}

// Asks the server with the director's token instead of looking at the page, so true means the
// subject was stored there. Only the first 200 subjects are requested.
bool TestSubjectsEndToEnd::listed(const QString &subject)
{
    const ServerReply reply = m_server.api().get(u"/subject?limit=200"_s, m_server.tokenFor(u"director"_s));
    for (const QJsonValue &each : reply.at(u"data"_s).toArray()) {
        if (each[u"subjectName"_s].toString() == subject)
            return true;
    }
    return false;
}

// Fills the form through its widgets, found by object name, and returns straight after the click.
// The save may still be running, so callers wait for the dialog to close before they check
// anything.
void TestSubjectsEndToEnd::addSubject(SubjectsPage &page, const QString &name)
{
    page.addSubjectButton()->click();
    ModalDialog *modal = page.subjectDialog()->modal();
    modal->findChild<QLineEdit *>(u"subjectName"_s)->setText(name);
    auto *section = modal->findChild<QComboBox *>(u"subjectSection"_s);
    section->setCurrentIndex(section->findText(u"Senior Secondary School"_s));
    page.subjectDialog()->saveButton()->click();
}

void TestSubjectsEndToEnd::subjectAndAllocationOnline()
{
    const auto page = openPage();
    addSubject(*page, u"Data Processing"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!page->subjectDialog()->isOpen(), 15000);
    QVERIFY(listed(u"Data Processing"_s));
    // The directory reads the list again, and the allocation form offers the new subject.
    auto *subjects = page->allocationDialog()->modal()->findChild<QComboBox *>(u"allocationSubject"_s);
    // findText() gives -1 for no match and the test does not count entry 0 as a subject, hence the
    // comparison with 0. MatchContains allows the entry to carry more than the name.
    QTRY_VERIFY_WITH_TIMEOUT(subjects->findText(u"Data Processing"_s, Qt::MatchContains) > 0, 15000);

    // The demo teacher gets it in one arm, chosen from the school's teachers.
    const QString teacherEmail = m_server.emailFor(u"teacher"_s);
    page->assignButton()->click();
    ModalDialog *modal = page->allocationDialog()->modal();
    // A text that is not found gives index -1, which clears the box, so the result is false both
    // for a missing entry and for entry 0. Each call sits in a QVERIFY to stop the test before an
    // incomplete form is saved.
    const auto choose = [modal](const QString &name, const QString &text) {
        auto *box = modal->findChild<QComboBox *>(name);
        box->setCurrentIndex(box->findText(text, Qt::MatchContains));
        return box->currentIndex() > 0;
    };
    QVERIFY(choose(u"allocationSubject"_s, u"Data Processing"_s));
    QVERIFY(choose(u"allocationClass"_s, u"SSS 1"_s));
    QVERIFY(choose(u"allocationTeacher"_s, teacherEmail));
    page->allocationDialog()->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->allocationDialog()->isOpen(), 15000);
    QCOMPARE(page->allocationDialog()->error(), QString());

    // Signed in as that teacher, the screen lists exactly the teacher's allocations.
    const QJsonObject teacher = m_server.signIn(teacherEmail)[u"staffMember"_s].toObject();
    const ServerReply own
        = m_server.api().get(u"/subject-class/get?limit=200&teacher="_s + teacher[u"_id"_s].toString(),
                             m_server.tokenFor(u"director"_s));
    // The reply nests allocations in groups, so the count runs over the inner lists: groups of 2
    // and 1 allocations give 3, not 2.
    qsizetype expected = 0;
    bool found = false;
    for (const QJsonValue &group : own.at(u"data"_s).toArray()) {
        for (const QJsonValue &allocation : group[u"classes"_s].toArray()) {
            ++expected;
            found = found || allocation[u"subject"_s][u"subjectName"_s].toString() == u"Data Processing"_s;
        }
    }
    QVERIFY2(found, "the allocation did not reach the teacher");
    // Only the user handed to the page changes here; the client keeps the director's login. The
    // director is put back before the next comparison, because a failing QCOMPARE leaves the
    // function at once and would pass the teacher on to the next test.
    m_user = teacher;
    const auto teacherPage = openPage();
    m_user = m_client->auth.user().value_or(QJsonObject());
    // The expected number of cards stops at 60: 12 allocations need 12 cards, 75 need 60.
    QCOMPARE(teacherPage->teachingCards()->cards().size(), std::min<qsizetype>(expected, 60));
}

void TestSubjectsEndToEnd::subjectOfflineWaitsThenReachesTheServer()
{
    const auto page = openPage();
    // The server goes away, with the connections the client keeps open to it.
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
    addSubject(*page, u"Fisheries"_s);
    // The dialog is expected to close offline too, because a queued write counts as accepted. The
    // notice and the queue then tell it apart from a delivered one.
    QTRY_VERIFY_WITH_TIMEOUT(!page->subjectDialog()->isOpen(), 15000);
    QVERIFY(page->writeNotice()->isQueuedShown());
    QCOMPARE(m_client->queue.mutations().size(), 1);
    const QueuedMutation &queued = m_client->queue.mutations().first();
    QCOMPARE(queued.feature, u"general"_s);
    QCOMPARE(queued.operation, u"CREATE"_s);
    QCOMPARE(queued.method, u"POST"_s);
    QCOMPARE(queued.path, u"/subject"_s);
    const QJsonObject payload = queued.payload.toObject();
    QCOMPARE(payload.value(u"subjectName"_s).toString(), u"Fisheries"_s);
    QCOMPARE(payload.value(u"section"_s).toString(), u"Senior Secondary School"_s);
    // The section's id comes from the server's own data, so the test can ask only that one was
    // sent.
    QVERIFY(!payload.value(u"sectionId"_s).toString().isEmpty());
    QVERIFY(m_server.restart());
    // The server is back but the proxy still points at port 0, so the write cannot have arrived
    // yet. Without this check, the last one could not show that the reconnection delivered it.
    QVERIFY(!listed(u"Fisheries"_s));

    // The port is read again after the restart and not carried over from before.
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    QuilloryTest::waitFor(m_client->sync.reconnect());
    QTRY_VERIFY_WITH_TIMEOUT(m_client->queue.mutations().isEmpty(), 15000);
    QVERIFY(listed(u"Fisheries"_s));
}

// The page needs a QApplication, which this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSubjectsEndToEnd)
#include "tst_subjectsendtoend.moc"
