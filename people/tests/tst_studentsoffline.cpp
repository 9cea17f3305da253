// The student directory without a connection, after a sync down of a school with more
// students than one page of the server's list: every student is there, from the offline cache.
#include "kit/offlinenotice.h"
#include "people/students/studentspage.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QJsonDocument>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Not enough alone to pass the 1000 students that the test requires; those the demo school already
// has make up the rest, and the test checks the sum before it relies on it.
constexpr int admitted = 900;

} // namespace

class TestStudentsOffline final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void aSyncedDownDirectoryIsWholeOffline();

private:
    DemoServer m_server;
};

void TestStudentsOffline::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    const QString token = m_server.tokenFor(u"director"_s);
    // The path leads to the first class of the first group. Every row below needs a class, so an
    // empty id stops the set-up here.
    const QString classId
        = m_server.api().get(u"/class?limit=200"_s, token).at(u"data.0.classes.0._id"_s).toString();
    QVERIFY(!classId.isEmpty());
    QJsonArray rows;
    // Numbers are padded to four digits, so index 7 gives OFF/0007 and the last one is OFF/0899;
    // none repeats within the request.
    for (int index = 0; index < admitted; ++index)
        rows.append(QJsonObject { { u"firstName"_s, u"Ife"_s },
                                  { u"lastName"_s, u"Offline %1"_s.arg(index) },
                                  { u"gender"_s, index % 2 ? u"female"_s : u"male"_s },
                                  { u"registrationNumber"_s, u"OFF/%1"_s.arg(index, 4, 10, QChar(u'0')) },
                                  { u"address"_s, u"9 Awolowo Road"_s },
                                  { u"city"_s, u"Ikoyi"_s },
                                  { u"state"_s, u"Lagos"_s },
                                  { u"classId"_s, classId },
                                  { u"nextOfKinFullname"_s, u"Bola Offline"_s },
                                  { u"nextOfKinPhoneNumber"_s, u"08030000000"_s },
                                  { u"nextOfKinRelationship"_s, u"Mother"_s } });
    // The students go straight to the server, past any client store, so a client can learn of them
    // only by syncing down.
    const ServerReply reply
        = m_server.api().post(u"/student/bulk-create"_s, QJsonDocument(rows).toJson(), token);
    QVERIFY2(reply.status == 201, qPrintable(reply.message()));
}

void TestStudentsOffline::cleanupTestCase()
{
    m_server.terminate();
}

void TestStudentsOffline::aSyncedDownDirectoryIsWholeOffline()
{
    // One student is asked for, but "total" counts them all. It is read from the server itself, to
    // have a figure that doesn't depend on the client under test.
    const qint64 total = m_server.api()
                             .get(u"/student?limit=1"_s, m_server.tokenFor(u"director"_s))
                             .body.value(u"total"_s)
                             .toInteger();
    QVERIFY2(total > 2 * 500, "the school needs more than two pages of the server's list");
    QTemporaryDir folder;
    {
        // These stores live only inside this block. They are gone before the second client opens
        // the same folder, so what reaches that client is what was written to disk.
        CoreStores online(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(m_server.port())), folder.path());
        QuilloryTest::waitFor(online.cache.hydrate());
        const auto signedIn = QuilloryTest::waitFor(
            online.auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword()));
        QVERIFY(signedIn.ok());
        QVERIFY(QuilloryTest::waitFor(online.sync.syncDown()));
    }

    // The next start, with the server out of reach.
    CoreStores client(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(ScriptedHttpServer::closedPort())),
                      folder.path());
    // Loads what the sync down left in the folder. No sign-in is made here, as there is no server
    // to answer it.
    QuilloryTest::waitFor(client.cache.hydrate());
    StudentsPage page(client.api, client.queue, client.school);
    page.resize(1366, 768);
    page.show();
    // With a closed port the loads still have to come to an end and fall back on the cache, not
    // run on.
    QVERIFY(QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 20000));

    QCOMPARE(page.students().size(), total);
    // The right size alone could also come from one page of the list stored twice and another
    // missed. As many different ids as students rules that out.
    QSet<QString> ids;
    for (const QJsonValue &student : page.students())
        ids.insert(student[u"_id"_s].toString());
    QCOMPARE(ids.size(), total);
    // The page must say that it is offline, but not that the list is incomplete.
    QVERIFY(!page.offlineNotice()->isHidden());
    QVERIFY2(page.partialNotice()->isHidden(), qPrintable(page.partialNotice()->text()));
}

QTEST_MAIN(TestStudentsOffline)
#include "tst_studentsoffline.moc"
