#include "core/apiconfiguration.h"
#include "core/loopbackhost.h"

#include <QTest>

class TestApiConfiguration final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolvesTheAddress_data();
    void resolvesTheAddress();
    void loopbackHosts_data();
    void loopbackHosts();
};

void TestApiConfiguration::resolvesTheAddress_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("expected"); // empty: refused

    // Taken from the code under test, so changing the built-in address does not break the first
    // row.
    const QString builtIn = ApiConfiguration::builtInBaseUrl().toString();
    const QStringList program { QStringLiteral("quillory") };
    QTest::newRow("built in") << program << QString() << builtIn;
    QTest::newRow("environment") << program << QStringLiteral("https://school.example.ng/api/v1")
                                 << QStringLiteral("https://school.example.ng/api/v1");
    // Both sources hold a valid address here, so precedence alone decides the outcome.
    QTest::newRow("option wins over environment")
        << (program
            + QStringList { QStringLiteral("--api-url"), QStringLiteral("http://127.0.0.1:8787/api/v1") })
        << QStringLiteral("https://school.example.ng/api/v1")
        << QStringLiteral("http://127.0.0.1:8787/api/v1");
    QTest::newRow("option with equals sign")
        << (program + QStringList { QStringLiteral("--api-url=http://localhost:9000/api/v1") }) << QString()
        << QStringLiteral("http://localhost:9000/api/v1");
    // Differs from the accepted environment row only in its scheme, so the scheme must be what
    // causes the refusal.
    QTest::newRow("plain http to another computer")
        << program << QStringLiteral("http://school.example.ng/api/v1") << QString();
    QTest::newRow("not an address") << program << QStringLiteral("school server") << QString();
    QTest::newRow("other scheme") << program << QStringLiteral("ftp://school.example.ng/api/v1") << QString();
    QTest::newRow("option without value")
        << (program + QStringList { QStringLiteral("--api-url") }) << QString() << QString();
    QTest::newRow("query smuggled in")
        << program << QStringLiteral("https://school.example.ng/api/v1?x=1") << QString();
}

void TestApiConfiguration::resolvesTheAddress()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, expected);

    const auto resolved = ApiConfiguration::resolve(arguments, environment);
    if (expected.isEmpty()) {
        QVERIFY(!resolved.ok());
        QVERIFY(!resolved.error().isEmpty());
    } else {
        // error() is asked for only when the result failed, so building the message does not read
        // the error of a success.
        QVERIFY2(resolved.ok(), qPrintable(resolved.ok() ? QString() : resolved.error()));
        QCOMPARE(resolved.value().baseUrl.toString(), expected);
    }
}

void TestApiConfiguration::loopbackHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("loopback");
    const QList<std::pair<const char *, bool>> cases {
        { "localhost", true },
        { "LocalHost", true },
        { "127.0.0.1", true },
        { "127.255.255.254", true },
        { "127.1", true },
        { "0x7f.0.0.1", true },
        { "2130706433", true },
        { "::1", true },
        { "0:0:0:0:0:0:0:1", true },
        { "::ffff:127.0.0.1", true },
        { "128.0.0.1", false },
        { "10.0.0.1", false },
        { "::2", false },
        { "::ffff:10.0.0.1", false },
        { "example.org", false },
        { "localhost.example.org", false },
        { "127.0.0.1.example.org", false },
        { "", false },
    };
    // The empty host would otherwise leave its row without a name in the test output.
    for (const auto &[host, loopback] : cases)
        QTest::newRow(*host ? host : "empty") << QString::fromLatin1(host) << loopback;
}

void TestApiConfiguration::loopbackHosts()
{
    QFETCH(QString, host);
    QFETCH(bool, loopback);
    QCOMPARE(isLoopbackHost(host), loopback);
}

QTEST_GUILESS_MAIN(TestApiConfiguration)
#include "tst_apiconfiguration.moc"
