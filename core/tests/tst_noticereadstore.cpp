// The notices a user has opened: kept per user on this computer, across a restart, and
// never more than the newest thousand ids in the stored list.
#include "core/noticereadstore.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each record carries nothing but its _id, so an unread count taken over the list depends on the
// ids alone.
QJsonArray notices(const QStringList &ids)
{
    QJsonArray records;
    for (const QString &id : ids)
        records.append(QJsonObject { { u"_id"_s, id } });
    return records;
}

// The ids run from n0 to n(count - 1), so a longer list begins with the whole of a shorter one:
// numberedIds(1005) repeats numberedIds(120) and adds n120 to n1004.
QStringList numberedIds(int count)
{
    QStringList ids;
    for (int index = 0; index < count; ++index)
        ids.append(u"n%1"_s.arg(index));
    return ids;
}

} // namespace

class TestNoticeReadStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void readStateIsPerUserAndSurvivesARestart();
    void storedListKeepsTheNewestThousand();
    void unreadableStoredValueIsAnEmptyList();

private:
    std::unique_ptr<CoreStores> startClient();
    void signIn(CoreStores &client, const QString &role);

    // One server and one client folder serve the whole run, so settings written by one test are
    // still there for the next.
    DemoServer m_server;
    QTemporaryDir m_clientFolder;
};

// A failure here makes Qt Test skip the test functions, and the server's log then shows as the
// reason.
void TestNoticeReadStore::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
}

void TestNoticeReadStore::cleanupTestCase()
{
    m_server.terminate();
}

// Opens stores on the shared folder and waits for both start-up steps, so a session kept by an
// earlier client is already restored when the caller gets the new one.
std::unique_ptr<CoreStores> TestNoticeReadStore::startClient()
{
    auto client = std::make_unique<CoreStores>(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(m_server.port())),
                                               m_clientFolder.path());
    QuilloryTest::waitFor(client->cache.hydrate());
    QuilloryTest::waitFor(client->auth.initAuth());
    return client;
}

// Signs out whoever is still signed in, which lets one running client pass from user to user.
void TestNoticeReadStore::signIn(CoreStores &client, const QString &role)
{
    if (client.auth.isAuthenticated())
        QuilloryTest::waitFor(client.auth.logout());
    QuilloryTest::waitFor(client.auth.login(m_server.emailFor(role), DemoServer::testPassword()));
    QVERIFY(client.auth.isAuthenticated());
}

void TestNoticeReadStore::readStateIsPerUserAndSurvivesARestart()
{
    const QJsonArray loaded = notices({ u"a"_s, u"b"_s, u"c"_s });
    {
        std::unique_ptr<CoreStores> client = startClient();
        // Made before anyone signs in, so the store has to follow the later changes of user by
        // itself.
        NoticeReadStore reads(client->settings, client->auth);
        signIn(*client, u"teacher"_s);
        QCOMPARE(reads.unreadAmong(loaded), 3);
        QSignalSpy changed(&reads, &NoticeReadStore::changed);
        reads.markRead({ u"b"_s });
        reads.markRead({ u"b"_s });
        // Marking b a second time changes nothing and must not emit the signal again.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(reads.unreadAmong(loaded), 2);

        signIn(*client, u"principal"_s);
        QCOMPARE(reads.unreadAmong(loaded), 3);
        signIn(*client, u"teacher"_s);
        QVERIFY(reads.isRead(u"b"_s));
    }
    std::unique_ptr<CoreStores> restarted = startClient();
    NoticeReadStore reads(restarted->settings, restarted->auth);
    QVERIFY(restarted->auth.isAuthenticated());
    QCOMPARE(reads.readIds(), QStringList { u"b"_s });
    // Leaves no session in the shared folder; unreadableStoredValueIsAnEmptyList() needs to start
    // signed out.
    QuilloryTest::waitFor(restarted->auth.logout());
}

void TestNoticeReadStore::storedListKeepsTheNewestThousand()
{
    std::unique_ptr<CoreStores> client = startClient();
    NoticeReadStore reads(client->settings, client->auth);
    signIn(*client, u"director"_s);
    reads.markRead(numberedIds(120));
    QCOMPARE(reads.readIds().size(), 120);
    // The first 120 ids are already read and must not be counted twice, so the total is 1005 and
    // not 1125.
    reads.markRead(numberedIds(1005));
    // This run still knows every id; the stored list only the newest thousand.
    QCOMPARE(reads.readIds().size(), 1005);
    QVERIFY(reads.isRead(u"n0"_s));
    const QString userId = client->auth.user()->value(u"_id"_s).toString();
    const QJsonArray stored
        = QJsonDocument::fromJson(client->settings.value(NoticeReadStore::storageKey(userId))->toUtf8())
              .array();
    QCOMPARE(stored.size(), NoticeReadStore::storedIds);
    // The list is stored oldest first and trimmed at the front: 1005 ids less the newest 1000
    // drops n0 to n4.
    QCOMPARE(stored.first().toString(), u"n5"_s);
    QCOMPARE(stored.last().toString(), u"n1004"_s);
    QuilloryTest::waitFor(client->auth.logout());
}

void TestNoticeReadStore::unreadableStoredValueIsAnEmptyList()
{
    std::unique_ptr<CoreStores> client = startClient();
    // An empty user id gives the key for nobody signed in, the same one read by its full name
    // below.
    QVERIFY(client->settings.setValue(NoticeReadStore::storageKey({}), u"{not json"_s));
    NoticeReadStore reads(client->settings, client->auth);
    QVERIFY(!client->auth.isAuthenticated());
    QVERIFY(reads.readIds().isEmpty());
    reads.markRead({ u"x"_s });
    // The next id marked replaces the damaged text with a proper list.
    QCOMPARE(client->settings.value(u"quillory-read-notifications-anon"_s).value_or(QString()), u"[\"x\"]"_s);
}

QTEST_GUILESS_MAIN(TestNoticeReadStore)
#include "tst_noticereadstore.moc"
