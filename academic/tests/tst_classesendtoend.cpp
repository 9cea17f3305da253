// The classes and timetable screens end to end: the real client stores against the reference
// server behind a proxy that can take the server away; writes made offline are queued exactly
// and reach the server when it is back.
#include "academic/classes/classespage.h"
#include "academic/classes/classesrules.h"
#include "academic/tests/classesdriver.h"
#include "academic/timetable/addslotdialog.h"
#include "academic/timetable/timetablepage.h"
#include "academic/timetable/timetablerules.h"
#include "kit/modaldialog.h"
#include "kit/writenotice.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Both tests share one server, one signed-in client and one queue, so records saved by the first
// are still on the server in the second. Each test follows the same path: save online,
// goOffline(), save again and inspect the queued write, then comeBackAndReplay() and ask the
// server what it holds.
class TestClassesEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void armsAreAddedOnlineAndOffline();
    void timetableIsSavedOnlineAndOffline();

private:
    void goOffline();
    void comeBackAndReplay();
    QJsonArray serverClasses();
    QJsonObject serverWeek(const TimetableRules::Choice &choice);
    bool settle(const TimetablePage &page);
    void choose(QComboBox *chooser, const QString &text);
    void addPeriod(TimetablePage &page, const QString &day);

    DemoServer m_server;
    // The client knows just the proxy's address. That address stays the same while the server
    // behind it stops and starts again, possibly on another port.
    ForwardingProxy m_proxy;
    QTemporaryDir m_folder;
    // Declared after the folder it keeps its data in, so it is destroyed before the folder is
    // removed.
    std::unique_ptr<CoreStores> m_client;
    QWidget m_window;
    std::unique_ptr<PrintHost> m_printHost;
};

// The order matters: the proxy needs the port of a running server, and the client needs the
// proxy's address. The write kinds of both screens are put into the catalog before a page can
// queue anything, and the cache is hydrated before the login.
void TestClassesEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_proxy.listen());
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    m_client = std::make_unique<CoreStores>(m_proxy.apiBaseUrl(), m_folder.path());
    for (WriteKind &kind : ClassesRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    for (WriteKind &kind : TimetableRules::writeKinds())
        m_client->queue.catalog().add(std::move(kind));
    m_printHost = std::make_unique<PrintHost>(&m_window);
    QuilloryTest::waitFor(m_client->cache.hydrate());
    auto signingIn = m_client->auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
    const auto signedIn = QuilloryTest::waitFor(std::move(signingIn));
    // error() is read only if the login failed, since a successful result has none.
    QVERIFY2(signedIn.ok(), qPrintable(signedIn.ok() ? QString() : signedIn.error().message));
}

// Takes things down against the order of their creation: the print host goes before its parent
// window, and the client before the server it talks to.
void TestClassesEndToEnd::cleanupTestCase()
{
    m_printHost.reset();
    m_client.reset();
    m_server.terminate();
}

// Runs after each test, also after a failed one, so that a leftover write cannot upset the count
// of the next replay and the proxy points at the server again.
void TestClassesEndToEnd::cleanup()
{
    m_client->queue.clearQueue();
    m_proxy.setUpstreamPort(quint16(m_server.port()));
}

// Port 0 cuts the proxy off first, then the server has to end with exit code 0. The proxy itself
// keeps listening, so the client's base address stays valid.
void TestClassesEndToEnd::goOffline()
{
    m_proxy.setUpstreamPort(0);
    QCOMPARE(m_server.terminate(), 0);
}

// The port is read again after the restart, as it may have changed. The counts expect exactly one
// queued write, so a test must call this with one mutation waiting.
void TestClassesEndToEnd::comeBackAndReplay()
{
    QVERIFY2(m_server.restart(), qPrintable(m_server.log()));
    m_proxy.setUpstreamPort(quint16(m_server.port()));
    auto replaying = m_client->queue.processQueue(m_client->api);
    const QueuePassCounts counts = QuilloryTest::waitFor(std::move(replaying));
    QCOMPARE(counts.success, 1);
    QCOMPARE(counts.failed, 0);
    QVERIFY(m_client->queue.mutations().isEmpty());
}

// Asks the server directly and not through the proxy or the client, so the answer cannot come from
// the client's cache.
QJsonArray TestClassesEndToEnd::serverClasses()
{
    const ServerReply reply = m_server.api().get(u"/class?limit=200"_s, m_server.tokenFor(u"director"_s));
    return ClassesRules::flattenGroups(reply.at(u"data"_s).toArray());
}

QJsonObject TestClassesEndToEnd::serverWeek(const TimetableRules::Choice &choice)
{
    // The four-argument arg() fills the places in one pass, so a percent sign inside a value is
    // not taken for another placeholder.
    const ServerReply reply
        = m_server.api().get(u"/timetable/get?session=%1&term=%2&class=%3&section=%4"_s.arg(
                                 choice.session, choice.term, choice.schoolClass, choice.section),
                             m_server.tokenFor(u"director"_s));
    return reply.at(u"data.0"_s).toObject();
}

void TestClassesEndToEnd::armsAreAddedOnlineAndOffline()
{
    ClassesPage page(m_client->api, m_client->queue, m_client->school);
    page.resize(1280, 900);
    page.show();
    QVERIFY(ClassesDriver::settle(page));
    QVERIFY(!page.classes().isEmpty());

    // "gold" repeats "Gold" in another case and must not become a third arm; the list read from
    // the server at the end of the test confirms it.
    ClassesDriver::saveBulk(page, u"JSS 3"_s, u"Gold, gold, Ruby"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!ClassesDriver::anyDialogOpen(page), 15000);
    QVERIFY(ClassesDriver::settle(page));
    QTest::keyClicks(page.searchField(), u"jss 3"_s);
    QVERIFY(ClassesDriver::cardTitles(page).contains(u"JSS 3 (Gold)"_s));
    QVERIFY(ClassesDriver::cardTitles(page).contains(u"JSS 3 (Ruby)"_s));
    QVERIFY(m_client->queue.mutations().isEmpty());

    goOffline();
    ClassesDriver::saveBulk(page, u"JSS 3"_s, u"Emerald"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!ClassesDriver::anyDialogOpen(page), 15000);
    QVERIFY(ClassesDriver::settle(page));
    QVERIFY(page.writeNotice()->isQueuedShown());
    // A queued arm is announced by the notice but gets no card until the server has it. The search
    // for "jss 3" is still in force, so the filter is not what hides it.
    QVERIFY(!ClassesDriver::cardTitles(page).contains(u"JSS 3 (Emerald)"_s));
    QCOMPARE(m_client->queue.mutations().size(), 1);
    const QueuedMutation &queued = m_client->queue.mutations().first();
    QCOMPARE(queued.feature, u"classes"_s);
    QCOMPARE(queued.operation, u"CREATE"_s);
    QCOMPARE(queued.method, u"POST"_s);
    QCOMPARE(queued.path, u"/class/bulk"_s);
    const QJsonObject entry = queued.payload[u"classes"_s][0].toObject();
    QCOMPARE(queued.payload[u"classes"_s].toArray().size(), 1);
    QCOMPARE(entry[u"code"_s].toString(), u"JSS 3"_s);
    QCOMPARE(entry[u"subclass"_s].toString(), u"Emerald"_s);
    QCOMPARE(entry[u"section"_s].toString(), u"Nursery"_s);
    QVERIFY(!entry[u"sectionId"_s].toString().isEmpty());

    comeBackAndReplay();
    QStringList arms;
    for (const QJsonValue &schoolClass : serverClasses()) {
        // The section is checked as well, because the same level code may exist in another
        // section. The expected list also fixes the order, with the replayed arm last.
        if (schoolClass[u"code"_s].toString() == u"JSS 3"_s
            && schoolClass[u"section"_s][u"name"_s] == u"Nursery"_s)
            arms.append(schoolClass[u"subclass"_s].toString());
    }
    QCOMPARE(arms, (QStringList { u"Gold"_s, u"Ruby"_s, u"Emerald"_s }));
}

// Waiting for idle loads alone could succeed before the first load has begun, so day cards must be
// present too.
bool TestClassesEndToEnd::settle(const TimetablePage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0 && !page.dayCards().isEmpty(); }, 15000);
}

void TestClassesEndToEnd::choose(QComboBox *chooser, const QString &text)
{
    chooser->setCurrentIndex(chooser->findText(text));
    // Qt sends activated() for a user's choice and not for setCurrentIndex(), so it is emitted by
    // hand to make the page react.
    Q_EMIT chooser->activated(chooser->currentIndex());
}

void TestClassesEndToEnd::addPeriod(TimetablePage &page, const QString &day)
{
    page.addButton()->click();
    ModalDialog *modal = page.addDialog()->modal();
    auto *days = modal->findChild<QComboBox *>(u"slotDay"_s);
    days->setCurrentIndex(days->findText(day));
    auto *subjects = modal->findChild<QComboBox *>(u"slotSubject"_s);
    // The subjects arrive later than the dialog opens. A second entry has to exist before index 1
    // can be chosen.
    QTRY_VERIFY_WITH_TIMEOUT(subjects->count() > 1, 10000);
    subjects->setCurrentIndex(1);
    page.addDialog()->saveButton()->click();
}

// Traces the week's version through both saves: the online save makes it 2 with 31 slots, the
// offline removal is queued with version 2 and 30 slots, and the replay makes it 3. The page must
// therefore take over the new version after saving, or the queued write would name an outdated
// one.
void TestClassesEndToEnd::timetableIsSavedOnlineAndOffline()
{
    TimetablePage page(m_client->api, m_client->queue, m_client->school, *m_printHost);
    page.resize(1366, 800);
    page.show();
    QVERIFY(settle(page));
    choose(page.sectionChooser(), u"Junior Secondary School"_s);
    QVERIFY(settle(page));
    QCOMPARE(page.classChooser()->currentText(), u"JSS 1 A"_s);
    QCOMPARE(page.slots().size(), 30);
    const TimetableRules::Choice choice = page.choice();

    addPeriod(page, u"Friday"_s);
    page.saveButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(page.saveButton()->text(), u"Saved!"_s, 15000);
    QVERIFY(settle(page));
    QCOMPARE(serverWeek(choice)[u"version"_s].toInteger(), 2);
    QCOMPARE(serverWeek(choice)[u"timeSlots"_s].toArray().size(), 31);
    QCOMPARE(page.version(), 2);

    goOffline();
    page.dayCards().at(0)->findChildren<QPushButton *>(u"removeSlot"_s).first()->click();
    page.saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.writeNotice()->isQueuedShown(), 15000);
    QCOMPARE(m_client->queue.mutations().size(), 1);
    const QueuedMutation &queued = m_client->queue.mutations().first();
    QCOMPARE(queued.feature, u"general"_s);
    QCOMPARE(queued.operation, u"UPDATE"_s);
    QCOMPARE(queued.path, u"/timetable/manage"_s);
    QCOMPARE(queued.payload[u"version"_s].toInteger(), 2);
    QCOMPARE(queued.payload[u"timeSlots"_s].toArray().size(), 30);

    comeBackAndReplay();
    const QJsonObject week = serverWeek(choice);
    QCOMPARE(week[u"version"_s].toInteger(), 3);
    QCOMPARE(week[u"timeSlots"_s].toArray().size(), 30);
}

// Widgets need a QApplication, which this macro creates before the test object; the QWidget member
// depends on that order.
QTEST_MAIN(TestClassesEndToEnd)
#include "tst_classesendtoend.moc"
