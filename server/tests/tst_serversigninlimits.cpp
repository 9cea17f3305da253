// Password guessing and sign-in storms against the real server binary: failed sign-ins are
// limited per account and per client address, and password hashing holds bounded memory.
#include "demoserver.h"

#include <QJsonDocument>
#include <QTest>

#include <latch>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Short, so that a test can see the limit lift; a server with the usual window checks the rest.
constexpr int FailureWindowSeconds = 3;
constexpr int FailuresPerAccount = 5;
constexpr int FailuresPerAddress = 30;

QByteArray credentials(const QString &email, const QString &password)
{
    return QJsonDocument(QJsonObject { { u"email"_s, email }, { u"password"_s, password } })
        .toJson(QJsonDocument::Compact);
}

ServerReply signIn(const DemoServer &server, const QString &address, const QString &email,
                   const QString &password)
{
    return server.api().signInFrom(address, credentials(email, password));
}

} // namespace

class ServerSignInLimitsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void failuresLockTheAccountForAWhile();
    void failuresFromOneAddressLockThatAddress();
    void aSignInStormHoldsBoundedMemory();

private:
    DemoServer m_server;
};

void ServerSignInLimitsTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
}

void ServerSignInLimitsTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

void ServerSignInLimitsTest::failuresLockTheAccountForAWhile()
{
    DemoServer server;
    QVERIFY2(server.start({ u"--sign-in-failure-window"_s, QString::number(FailureWindowSeconds) }),
             qPrintable(server.log()));
    const QString address = u"203.0.113.10"_s;
    const QString email = server.emailFor(u"teacher"_s);
    for (int attempt = 0; attempt < FailuresPerAccount; ++attempt)
        QCOMPARE(signIn(server, address, email, u"guess-%1"_s.arg(attempt)).status, 401);

    const QString elsewhere = u"198.51.100.7"_s;
    for (const QString &password : { u"one-more-guess"_s, DemoServer::testPassword() }) {
        const ServerReply refused = signIn(server, elsewhere, email.toUpper(), password);
        QCOMPARE(refused.status, 429);
        const int retryAfter = refused.headers.value("retry-after").toInt();
        QVERIFY2(retryAfter >= 1 && retryAfter <= FailureWindowSeconds, refused.headers.value("retry-after"));
        QVERIFY2(refused.message().contains(u"wait 1 minute"_s), qPrintable(refused.message()));
        QVERIFY(!refused.body.contains(u"data"_s));
    }
    QCOMPARE(signIn(server, address, server.emailFor(u"principal"_s), DemoServer::testPassword()).status,
             200);

    QTRY_COMPARE_WITH_TIMEOUT(signIn(server, address, email, DemoServer::testPassword()).status, 200,
                              (FailureWindowSeconds + 2) * 1000);
    QCOMPARE(server.terminate(), 0);
}

void ServerSignInLimitsTest::failuresFromOneAddressLockThatAddress()
{
    const QString address = u"203.0.113.20"_s;
    // Made-up accounts: each guess on its own account stays under the per-account limit.
    for (int attempt = 0; attempt < FailuresPerAddress; ++attempt)
        QCOMPARE(signIn(m_server, address, u"nobody-%1@nowhere.example"_s.arg(attempt), u"guess"_s).status,
                 401);

    const QString email = m_server.emailFor(u"librarian"_s);
    const ServerReply refused = signIn(m_server, address, email, DemoServer::testPassword());
    QCOMPARE(refused.status, 429);
    QVERIFY(refused.headers.contains("retry-after"));
    QCOMPARE(signIn(m_server, u"203.0.113.21"_s, email, DemoServer::testPassword()).status, 200);
}

void ServerSignInLimitsTest::aSignInStormHoldsBoundedMemory()
{
    // Sixteen Argon2id hashes at 64 MiB each would take a gigabyte at once.
    constexpr int Storm = 16;
    constexpr qint64 BoundKiB = 400 * 1024;
    const QString email = m_server.emailFor(u"director"_s);
    std::vector<int> statuses(Storm, 0);
    std::latch ready(Storm);
    std::vector<std::thread> threads;
    for (int i = 0; i < Storm; ++i) {
        threads.emplace_back([&, i] {
            const ApiCaller caller(m_server.port());
            ready.arrive_and_wait();
            statuses[size_t(i)]
                = caller
                      .signInFrom(u"192.0.2.%1"_s.arg(i + 1), credentials(email, DemoServer::testPassword()))
                      .status;
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    const qint64 peak = m_server.peakMemoryKiB();
    QVERIFY2(peak > 0 && peak < BoundKiB, qPrintable(u"peak %1 KiB"_s.arg(peak)));
    QVERIFY2(std::count(statuses.begin(), statuses.end(), 200) >= 2, "some sign-ins go through");
    for (int status : statuses)
        QVERIFY2(status == 200 || status == 503, qPrintable(QString::number(status)));
}

QTEST_GUILESS_MAIN(ServerSignInLimitsTest)
#include "tst_serversigninlimits.moc"
