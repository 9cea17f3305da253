#include "kit/listrefresh.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

WriteDescriptor created(const QString &path)
{
    return { u"general"_s, u"CREATE"_s, "POST", path, QJsonObject { { u"name"_s, u"Evening"_s } } };
}

} // namespace

// A screen's lists against the real queue, sent by a real replay to a scripted server.
class TestListRefresh final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sentWritesToTheListReloadItOnce();
    void returningConnectionReloads();

private:
    // Queued as without a network, then sent when the server is back.
    void queueWhileAway(const QList<QString> &paths);

    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestListRefresh::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_stores = std::make_unique<CoreStores>(
        m_server->apiBaseUrl(), m_folder.path() + u"/"_s + QString::fromLatin1(QTest::currentTestFunction()));
}

void TestListRefresh::cleanup()
{
    m_stores.reset();
    m_server.reset();
}

void TestListRefresh::queueWhileAway(const QList<QString> &paths)
{
    const quint16 port = m_server->port();
    m_server->close();
    for (const QString &path : paths)
        QVERIFY(QuilloryTest::waitFor(m_stores->queue.run(m_stores->api, created(path))).value().pending);
    QVERIFY(m_server->listen(port));
    // The connection is back before the replay; that alone asks for a reload, which is not what is tested
    // here.
    m_stores->school.setOfflineMode(false);
    QTest::qWait(ListRefresh::settleMs * 2);
}

void TestListRefresh::sentWritesToTheListReloadItOnce()
{
    m_server->route("POST", "/student/create", ScriptedResponse { 201, "{}" });
    m_server->route("POST", "/session/create", ScriptedResponse { 201, "{}" });
    m_server->route("PUT", "/term/t1", ScriptedResponse { 200, "{}" });
    ListRefresh refresh(m_stores->queue, m_stores->school, { u"/session"_s, u"/term"_s }, nullptr);
    QSignalSpy wanted(&refresh, &ListRefresh::reloadWanted);

    // Another screen's write going out changes nothing here.
    queueWhileAway({ u"/student/create"_s });
    wanted.clear();
    QuilloryTest::waitFor(m_stores->queue.processQueue(m_stores->api));
    QVERIFY(m_stores->queue.mutations().isEmpty());
    QTest::qWait(ListRefresh::settleMs * 2);
    QCOMPARE(wanted.size(), 0);

    // Two of this screen's writes sent in one replay: one reload, once they are through.
    queueWhileAway({ u"/session/create"_s, u"/student/create"_s, u"/session/create"_s });
    wanted.clear();
    QuilloryTest::waitFor(m_stores->queue.processQueue(m_stores->api));
    QTRY_COMPARE(wanted.size(), 1);
    QTest::qWait(ListRefresh::settleMs * 2);
    QCOMPARE(wanted.size(), 1);
}

void TestListRefresh::returningConnectionReloads()
{
    m_stores->school.setOfflineMode(true);
    ListRefresh refresh(m_stores->queue, m_stores->school, { u"/session"_s }, nullptr);
    QSignalSpy wanted(&refresh, &ListRefresh::reloadWanted);
    m_stores->school.setOfflineMode(false);
    QTRY_COMPARE(wanted.size(), 1);
    // Losing it again leaves the cached lists as they are.
    m_stores->school.setOfflineMode(true);
    QTest::qWait(ListRefresh::settleMs * 2);
    QCOMPARE(wanted.size(), 1);
}

QTEST_MAIN(TestListRefresh)
#include "tst_listrefresh.moc"
