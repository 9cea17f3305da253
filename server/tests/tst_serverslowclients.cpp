// Clients that send their request heads a byte at a time, or open connections and say
// nothing, against the real server binary: they cost the others nothing, and a head that
// does not arrive in time loses its connection.
#include "demoserver.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A raw connection to the server that sends what it is told, when it is told.
class SlowClient final
{
public:
    explicit SlowClient(int port)
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~SlowClient() { ::close(m_socket); }
    SlowClient(const SlowClient &) = delete;
    SlowClient &operator=(const SlowClient &) = delete;

    bool connected() const { return m_connected; }
    bool send(const QByteArray &bytes) const
    {
        return ::send(m_socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // True when the server closed the connection within `waitMs`.
    bool closedBy(int waitMs) const
    {
        pollfd descriptor { m_socket, POLLIN, 0 };
        if (::poll(&descriptor, 1, waitMs) <= 0)
            return false;
        char byte = 0;
        return ::recv(m_socket, &byte, 1, MSG_DONTWAIT) <= 0;
    }

private:
    int m_socket;
    bool m_connected = false;
};

} // namespace

class ServerSlowClientsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void slowAndSilentClientsDoNotHoldUpOthers_data();
    void slowAndSilentClientsDoNotHoldUpOthers();
    void aHeadThatDripsLosesItsConnection();

private:
    DemoServer m_server;
    QString m_token;
};

void ServerSlowClientsTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_token = m_server.tokenFor(u"director"_s);
    QVERIFY(!m_token.isEmpty());
}

void ServerSlowClientsTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

void ServerSlowClientsTest::slowAndSilentClientsDoNotHoldUpOthers_data()
{
    QTest::addColumn<bool>("drip");
    QTest::newRow("heads sent a byte at a time") << true;
    QTest::newRow("connections that say nothing") << false;
}

void ServerSlowClientsTest::slowAndSilentClientsDoNotHoldUpOthers()
{
    QFETCH(bool, drip);
    constexpr int Connections = 200;
    std::vector<std::unique_ptr<SlowClient>> clients;
    for (int i = 0; i < Connections; ++i) {
        clients.push_back(std::make_unique<SlowClient>(m_server.port()));
        QVERIFY(clients.back()->connected());
        if (drip)
            QVERIFY(clients.back()->send("GET /api/v1/test HTTP/1.1\r\n"));
    }
    std::atomic<bool> dripping = drip;
    std::thread dripper([&] {
        while (dripping) {
            for (const auto &client : clients)
                client->send("X");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });

    // While they drip (or wait), others are served as if they were not there.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const ServerReply reply = m_server.api().get(u"/student?limit=50"_s, m_token);
        const qint64 tookMs = timer.elapsed();
        QCOMPARE(reply.status, 200);
        QVERIFY2(tookMs < 1000, qPrintable(u"took %1 ms"_s.arg(tookMs)));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    dripping = false;
    dripper.join();
}

void ServerSlowClientsTest::aHeadThatDripsLosesItsConnection()
{
    // The head deadline is 10 s from the first byte; a byte every second keeps every read
    // well inside any per-read time-out.
    SlowClient client(m_server.port());
    QVERIFY(client.connected());
    QVERIFY(client.send("GET /api/v1/test HTTP/1.1\r\n"));
    QElapsedTimer timer;
    timer.start();
    bool closed = false;
    while (!closed && timer.elapsed() < 15000) {
        client.send("X");
        closed = client.closedBy(1000);
    }
    QVERIFY2(closed, "the server kept a head that never ended");
    QVERIFY2(timer.elapsed() >= 9000, qPrintable(u"closed after %1 ms"_s.arg(timer.elapsed())));
}

QTEST_GUILESS_MAIN(ServerSlowClientsTest)
#include "tst_serverslowclients.moc"
