/*
 * Pins down the exact bytes of request addresses and the exact text of cache keys. Query
 * components are tested alone first, then whole URLs made from a base, a path and parameters, then
 * the keys under which answers are cached. Both URLs and keys follow the caller's parameter order,
 * but they differ in form: the URL is percent-encoded, while the key holds compact JSON. The
 * functions are free functions without shared state, so the tests are independent of each other.
 */
#include "core/requesturl.h"

#include <QTest>

class TestRequestUrl final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesQueryComponents_data();
    void encodesQueryComponents();
    void buildsUrls_data();
    void buildsUrls();
    void cacheKeyKeepsCallerOrder();
};

void TestRequestUrl::encodesQueryComponents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("blank becomes plus") << QStringLiteral("Ada Obi") << QByteArray("Ada+Obi");
    QTest::newRow("colon dollar comma kept") << QStringLiteral("a:b$c,d") << QByteArray("a:b$c,d");
    QTest::newRow("unreserved kept") << QStringLiteral("AZaz09-_.!~*'()") << QByteArray("AZaz09-_.!~*'()");
    // A literal plus must become %2B, because a bare plus already stands for a blank.
    QTest::newRow("reserved escaped")
        << QStringLiteral("a&b=c/d?e#f+g") << QByteArray("a%26b%3Dc%2Fd%3Fe%23f%2Bg");
    // The percent sign itself is escaped, otherwise the text could be read back as the start of an
    // escape.
    QTest::newRow("percent escaped") << QStringLiteral("100%") << QByteArray("100%25");
    // The last letter is two code points, a dotted o (E1 BB 8D) and a combining grave accent (CC
    // 80). They are encoded as they come, without being composed or normalised.
    QTest::newRow("utf-8 bytes") << QStringLiteral("Adébáyọ̀")
                                 << QByteArray("Ad%C3%A9b%C3%A1y%E1%BB%8D%CC%80");
    // The sign takes three bytes, E2 82 A6, and the 5 after it is an ordinary digit, so %A65 is
    // %A6 followed by 5.
    QTest::newRow("naira sign") << QStringLiteral("₦5") << QByteArray("%E2%82%A65");
}

void TestRequestUrl::encodesQueryComponents()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(encodeQueryComponent(text), encoded);
}

void TestRequestUrl::buildsUrls_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QueryParams>("params");
    QTest::addColumn<QByteArray>("url");

    const QString base = QStringLiteral("https://api.example.ng/api/v1");
    // Base and path are joined by exactly one slash, whether the path brings two, as here, or the
    // base ends in one, as in the next row.
    QTest::newRow("leading slashes folded") << base << QStringLiteral("//student") << QueryParams {}
                                            << QByteArray("https://api.example.ng/api/v1/student");
    QTest::newRow("base with trailing slash")
        << base + QLatin1Char('/') << QStringLiteral("class") << QueryParams {}
        << QByteArray("https://api.example.ng/api/v1/class");
    QTest::newRow("parameters in caller order")
        << base << QStringLiteral("/student")
        << QueryParams { { QStringLiteral("limit"), 500 },
                         { QStringLiteral("search"), QStringLiteral("Ada Obi") } }
        << QByteArray("https://api.example.ng/api/v1/student?limit=500&search=Ada+Obi");
    // The path already has a question mark, so the first parameter is joined with an ampersand.
    QTest::newRow("appended to an existing query")
        << base << QStringLiteral("/session/deactivate/7?status=active")
        << QueryParams { { QStringLiteral("page"), 2 } }
        << QByteArray("https://api.example.ng/api/v1/session/deactivate/7?status=active&page=2");
    // Null and undefined values are skipped along with their names. The question mark goes to the
    // first parameter that remains, here the third.
    QTest::newRow("parameters without value left out")
        << base << QStringLiteral("/term")
        << QueryParams { { QStringLiteral("session"), QJsonValue::Null },
                         { QStringLiteral("a"), QJsonValue::Undefined },
                         { QStringLiteral("active"), true } }
        << QByteArray("https://api.example.ng/api/v1/term?active=true");
    // A path that is a full URL replaces the base instead of being appended to it.
    QTest::newRow("absolute url unchanged") << base << QStringLiteral("https://other.example/x")
                                            << QueryParams {} << QByteArray("https://other.example/x");
}

void TestRequestUrl::buildsUrls()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QueryParams, params);
    QFETCH(QByteArray, url);
    // Comparing the encoded form also shows any change QUrl makes to escapes when it takes in the
    // text.
    QCOMPARE(buildRequestUrl(QUrl(base), path, params).toEncoded(), url);
}

// The same parameters in another order give a different key, so callers must keep to one order to
// find a cached answer again. Building the key through a QJsonObject would break this, as it sorts
// its names and would put limit before page in both cases.
void TestRequestUrl::cacheKeyKeepsCallerOrder()
{
    const QueryParams limitFirst { { QStringLiteral("limit"), 200 }, { QStringLiteral("page"), 1 } };
    const QueryParams pageFirst { { QStringLiteral("page"), 1 }, { QStringLiteral("limit"), 200 } };
    QCOMPARE(cacheKeyFor(QStringLiteral("/class"), limitFirst),
             QStringLiteral("/class:{\"limit\":200,\"page\":1}"));
    QCOMPARE(cacheKeyFor(QStringLiteral("/class"), pageFirst),
             QStringLiteral("/class:{\"page\":1,\"limit\":200}"));
    // Without parameters the key still ends in an empty object.
    QCOMPARE(cacheKeyFor(QStringLiteral("/term"), {}), QStringLiteral("/term:{}"));
    // A quote is escaped as JSON requires, while the non-ASCII letter stays as it is, unlike in
    // the URL.
    QCOMPARE(cacheKeyFor(QStringLiteral("/student"), { { QStringLiteral("q"), QStringLiteral("Ọ\"1") } }),
             QStringLiteral("/student:{\"q\":\"Ọ\\\"1\"}"));
}

QTEST_GUILESS_MAIN(TestRequestUrl)
#include "tst_requesturl.moc"
