/*
 * Runs an API client against a scripted HTTP server over the real shell transport, then checks
 * what the caller, the token store, the offline cache and the server's request log show. Before
 * each test function or data row, init builds a new server and a client aimed at it that holds the
 * tokens old-access and old-refresh. A test scripts its routes first, makes calls whose futures go
 * to waitFor, and compares the ApiResult with the recorded requests. Closing the server is how a
 * test takes the network away, and the client's offline flag records how the client saw it.
 */
#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/offlinecache.h"
#include "core/replylimits.h"
#include "core/requesturl.h"
#include "core/sessiontokens.h"
#include "shell/shellhttpservice.h"
#include "testsupport/scriptedhttpserver.h"

#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// QJsonDocument takes an array or an object as its root, so the kind of value picks the
// constructor. Anything else, such as a number, comes out as {} because toObject falls back to an
// empty object.
QByteArray json(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The list sits inside a data member, so tests can tell the two views of a reply apart: data() of
// the result is the whole object, while payload() is expected to unwrap it to the one-element
// array.
QJsonObject studentsBody()
{
    return QJsonObject { { QStringLiteral("data"),
                           QJsonArray {
                               QJsonObject { { QStringLiteral("_id"), QStringLiteral("s1") },
                                             { QStringLiteral("firstName"), QStringLiteral("Ada") } } } } };
}

// One API client wired to a scripted server through the real shell transport.
struct Client
{
    explicit Client(const QUrl &baseUrl)
        : transport(baseUrl)
        , api(transport, baseUrl, tokens, cache)
    {
        // The flag holds whichever of the two signals came last, and a reply that raises neither
        // leaves it as it was. Using api as the context object ties both connections to its
        // lifetime, so the lambdas cannot run after it is gone.
        QObject::connect(&api, &ApiClient::networkFailed, &api, [this] { offline = true; });
        QObject::connect(&api, &ApiClient::serverReached, &api, [this] { offline = false; });
    }

    // Members are built in this order, whatever the initialiser list says. The client is built
    // from transport, tokens and cache, so it must stay declared after them; destruction runs in
    // reverse and takes it down first.
    ShellHttpService transport;
    SessionTokens tokens;
    OfflineCache cache;
    ApiClient api;
    bool offline = false;
};

} // namespace

// Qt Test runs the private slots in declaration order, with init before and cleanup after each
// run. A slot whose name ends in _data only supplies rows: its partner of the same name then runs
// once per row.
class TestApiClient final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void concurrentUnauthorizedRequestsShareOneRefresh();
    void secondUnauthorizedIsNotRefreshedAgain();
    void refreshAnsweredUnauthorizedEndsTheSession();
    void refreshReplyVariants_data();
    void refreshReplyVariants();

    void offlineFallbackServesCachedReads();
    void writeWithoutNetworkFailsAndFlagsOffline();
    void serverErrorsAreFailuresWithoutFallback_data();
    void serverErrorsAreFailuresWithoutFallback();

    void publicPathsCarryNoToken();
    void jsonBodiesAndDefaultHeaders();
    void multipartUsesTransportBoundary();
    void queryReachesServerEncoded();
    void bodyThatIsNotJsonIsKeptAsText();
    void unreadRepliesAreCachedUnparsed();
    void silentServerEndsInTimeout();
    void brokenTransfersAreNetworkFailures_data();
    void brokenTransfersAreNetworkFailures();
    void oversizedRepliesAreRefusedUnread_data();
    void oversizedRepliesAreRefusedUnread();
    void foreignOriginsNeverReachTheNetwork();

    void directWritesCarryAKeyKeptByTheirRepeat_data();
    void directWritesCarryAKeyKeptByTheirRepeat();
    void repliesToAnEndedSessionChangeNothing_data();
    void repliesToAnEndedSessionChangeNothing();

    void errorTextChoosesTheMessage();

private:
    // Both are replaced for every test function and data row, so scripted routes, recorded
    // requests, tokens and the offline flag start afresh.
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<Client> m_client;
};

void TestApiClient::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    // When a check fails in init, Qt Test skips the test function, so no test goes on to use a
    // null m_client.
    QVERIFY(m_server->listen());
    m_client = std::make_unique<Client>(m_server->apiBaseUrl());
    // The tests recognise requests by these values: Bearer old-access marks a first try, Bearer
    // old-refresh the refresh call, and Bearer new-access a request sent after a refresh.
    m_client->tokens.setTokens(QStringLiteral("old-access"), QStringLiteral("old-refresh"));
}

void TestApiClient::cleanup()
{
    // The client goes first, so it is not left holding connections to a server that has already
    // been destroyed.
    m_client.reset();
    m_server.reset();
}

// Three reads leave with the old token, are refused, wait for one shared refresh and are then sent
// again. That makes 3 first tries plus 3 repeats, the 6 reads counted below, of which exactly 3
// carry the new token.
void TestApiClient::concurrentUnauthorizedRequestsShareOneRefresh()
{
    m_server->route("GET", "/student", [](const RecordedRequest &request) {
        return request.headers.value("authorization") == "Bearer new-access"
            ? ScriptedResponse { 200, json(studentsBody()) }
            : ScriptedResponse { 401, "{\"message\":\"jwt expired\"}" };
    });
    // The reply holds a new access token but no refresh token, so the stored refresh token has to
    // stay old-refresh, as the last check confirms.
    ScriptedResponse refreshed { 200, "{\"data\":{\"token\":\"new-access\"}}" };
    refreshed.delayMs = 100; // every 401 arrives while the refresh is still running
    m_server->route("GET", "/staff/refresh-access-token", refreshed);

    // The three calls are started before any is waited for. Waiting for each in turn would let the
    // first refresh finish before the second read began, and the sharing would not be tested.
    auto first = m_client->api.get(QStringLiteral("/student"));
    auto second = m_client->api.get(QStringLiteral("/student"), { { { QStringLiteral("limit"), 10 } } });
    auto third = m_client->api.get(QStringLiteral("/student"), { { { QStringLiteral("limit"), 20 } } });
    const ApiResult results[]
        = { QuilloryTest::waitFor(std::move(first)), QuilloryTest::waitFor(std::move(second)),
            QuilloryTest::waitFor(std::move(third)) };

    for (const ApiResult &result : results) {
        // QVERIFY2 may evaluate its message even when the check passes, so error() is read only
        // when the result really is a failure.
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().message));
        QCOMPARE(result.value().payload().toArray().size(), 1);
    }
    const auto refreshes = m_server->requestsTo("/staff/refresh-access-token");
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes.first().headers.value("authorization"), QByteArray("Bearer old-refresh"));
    const auto reads = m_server->requestsTo("/student");
    QCOMPARE(reads.size(), 6);
    int repeated = 0;
    for (const RecordedRequest &read : reads)
        repeated += read.headers.value("authorization") == "Bearer new-access";
    QCOMPARE(repeated, 3);
    QCOMPARE(m_client->tokens.accessToken(), QStringLiteral("new-access"));
    QCOMPARE(m_client->tokens.refreshToken(), QStringLiteral("old-refresh"));
}

// The route refuses whatever token it gets, so the refresh succeeds but the repeat is answered 401
// again. The client then has to hand back the failure: one refresh and two reads, not an endless
// loop.
void TestApiClient::secondUnauthorizedIsNotRefreshedAgain()
{
    m_server->route("GET", "/student", ScriptedResponse { 401, "{\"message\":\"jwt expired\"}" });
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse { 200, "{\"token\":\"new-access\"}" });

    const ApiResult result = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/student")));

    QVERIFY(!result.ok());
    QCOMPARE(result.error().status(), 401);
    QCOMPARE(result.error().kind, FailureKind::BadRequest);
    QCOMPARE(m_server->requestsTo("/staff/refresh-access-token").size(), 1);
    QCOMPARE(m_server->requestsTo("/student").size(), 2);
}

// A 401 to the refresh itself means that the refresh token is no longer accepted. The client
// raises sessionRejected once, does not repeat the read, and gives the caller a 401.
void TestApiClient::refreshAnsweredUnauthorizedEndsTheSession()
{
    m_server->route("GET", "/student", ScriptedResponse { 401, "{\"message\":\"jwt expired\"}" });
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse { 401, "{\"message\":\"expired\"}" });
    // A spy records only signals raised after it is created, so it has to be in place before the
    // call.
    QSignalSpy rejected(&m_client->api, &ApiClient::sessionRejected);

    const ApiResult result = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/student")));

    QVERIFY(!result.ok());
    QCOMPARE(result.error().status(), 401);
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(m_server->requestsTo("/student").size(), 1);

    // A refresh that fails for any other reason keeps the session.
    m_server->route("GET", "/staff/refresh-access-token", ScriptedResponse { 500, "{\"message\":\"down\"}" });
    QVERIFY(!QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/student"))).ok());
    // Still the 1 from the first half: the 500 raised no further signal. The refresh count below
    // rises from 1 to 2, which shows that the second read did ask for a refresh and was not simply
    // turned away.
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(m_server->requestsTo("/staff/refresh-access-token").size(), 2);
}

// Each row gives the body of a refresh reply, whether the refresh counts as a success, and the two
// tokens held afterwards. Rows that fail expect both old tokens, so a rejected reply must not be
// stored in part.
void TestApiClient::refreshReplyVariants_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");

    // The bare literals go into QString columns because QTestData's overload for const char *
    // stores a QString. The body column needs its explicit QByteArray for the same reason.
    QTest::newRow("token and refresh_token in data")
        << QByteArray("{\"data\":{\"token\":\"a2\",\"refresh_token\":\"r2\"}}") << true << "a2"
        << "r2";
    QTest::newRow("accessToken and refreshToken at top level")
        << QByteArray("{\"accessToken\":\"a3\",\"refreshToken\":\"r3\"}") << true << "a3"
        << "r3";
    QTest::newRow("only accessToken keeps the refresh token")
        << QByteArray("{\"accessToken\":\"a4\"}") << true << "a4"
        << "old-refresh";
    QTest::newRow("no token at all") << QByteArray("{\"data\":{\"ok\":true}}") << false << "old-access"
                                     << "old-refresh";
    QTest::newRow("not json") << QByteArray("token=abc") << false << "old-access"
                              << "old-refresh";
    // The access token a5 would do on its own, but the refresh token of 100000 characters spoils
    // the whole reply, so a5 is not stored either.
    QTest::newRow("a refresh token beyond any token's size")
        << QByteArray(R"({"token":"a5","refresh_token":")" + QByteArray(100000, 'r') + "\"}") << false
        << "old-access"
        << "old-refresh";
    // In the raw string, \r\n is a JSON escape, so the parsed token contains a real line break. In
    // an authorization header that break would end the line and make X-Other a header of its own.
    QTest::newRow("an access token with a line break")
        << QByteArray(R"({"token":"a6\r\nX-Other: 1"})") << false << "old-access"
        << "old-refresh";
}

void TestApiClient::refreshReplyVariants()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, succeeds);
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    m_server->route("GET", "/staff/refresh-access-token", ScriptedResponse { 200, body });

    // The refresh is called directly here, so the outcome depends on the reply body alone and not
    // on a read that was refused first.
    QCOMPARE(QuilloryTest::waitFor(m_client->api.refreshAccessToken()), succeeds);
    QCOMPARE(m_client->tokens.accessToken(), access);
    QCOMPARE(m_client->tokens.refreshToken(), refresh);

    // Without a refresh token there is nothing to send.
    m_client->tokens.clear();
    QVERIFY(!QuilloryTest::waitFor(m_client->api.refreshAccessToken()));
    // This is still the 1 request from the first call, so the second one ended without reaching
    // the server.
    QCOMPARE(m_server->requestsTo("/staff/refresh-access-token").size(), 1);
}

// Two successful reads fill the cache, then the server closes and reads are made again. The same
// path and parameters give the exact entry, other parameters give an approximate one, and a path
// that was not read before gives a network failure.
void TestApiClient::offlineFallbackServesCachedReads()
{
    const QJsonArray classes { QJsonObject { { QStringLiteral("_id"), QStringLiteral("c1") } } };
    m_server->route("GET", "/student", ScriptedResponse { 200, json(studentsBody()) });
    m_server->route("GET", "/class", ScriptedResponse { 200, json(classes) });
    const RequestOptions limit500 { { { QStringLiteral("limit"), 500 } } };
    QVERIFY(QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/student"), limit500)).ok());
    QVERIFY(QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/class"))).ok());
    QVERIFY(!m_client->offline);
    // The key is the path, a colon and the parameters as compact JSON. The time is noted before
    // the network goes, to be compared with the _cachedAt mark on the copy served later.
    const QString cachedAt = m_client->cache.get(QStringLiteral("/student:{\"limit\":500}"))->cachedAt;

    m_server->close();

    const ApiResult exact = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/student"), limit500));
    QVERIFY(exact.ok());
    // The caller gets a successful result, yet the client still reported the network failure: the
    // fallback does not hide the outage.
    QVERIFY(m_client->offline);
    QCOMPARE(exact.value().status, 200);
    QCOMPARE(exact.value().statusText, QStringLiteral("OK (Offline Cache)"));
    // The marks are added at the top level, beside data, so payload() still yields the list
    // exactly as the server sent it.
    const QJsonObject exactBody = exact.value().data.toObject();
    QCOMPARE(exactBody.value(QLatin1String("_fromOfflineCache")), QJsonValue(true));
    QCOMPARE(exactBody.value(QLatin1String("_offlineApproximate")), QJsonValue(false));
    QCOMPARE(exactBody.value(QLatin1String("_cachedAt")).toString(), cachedAt);
    QCOMPARE(exact.value().payload(), studentsBody().value(QLatin1String("data")));

    // Only limit 500 was read while online. Its entry stands in for limit 10, and the mark tells
    // the caller that the rows may not match the question.
    const ApiResult approximate = QuilloryTest::waitFor(
        m_client->api.get(QStringLiteral("/student"), { { { QStringLiteral("limit"), 10 } } }));
    QVERIFY(approximate.ok());
    QCOMPARE(approximate.value().data.toObject().value(QLatin1String("_offlineApproximate")),
             QJsonValue(true));

    // A bare array has no room for named marks, so it comes back equal to what was cached.
    const ApiResult bareList = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/class")));
    QVERIFY(bareList.ok());
    QCOMPARE(bareList.value().data, QJsonValue(classes));

    // Nothing is cached for this path under any parameters, so the fallback has nothing to offer
    // and the network failure reaches the caller.
    const ApiResult neverRead = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/expenses")));
    QVERIFY(!neverRead.ok());
    QCOMPARE(neverRead.error().kind, FailureKind::Network);
    QCOMPARE(neverRead.error().message, QStringLiteral("Network Error"));
}

void TestApiClient::writeWithoutNetworkFailsAndFlagsOffline()
{
    // An entry is planted under the write's own path, so a fallback would have something to serve.
    // The failure below shows that writes do not use it.
    m_client->cache.put(cacheKeyFor(QStringLiteral("/section/create"), {}), QJsonObject {},
                        QStringLiteral("/section/create"));
    m_server->close();

    const ApiResult result = QuilloryTest::waitFor(
        m_client->api.post(QStringLiteral("/section/create"),
                           QJsonObject { { QStringLiteral("name"), QStringLiteral("Nursery") } }));

    QVERIFY(!result.ok());
    QCOMPARE(result.error().kind, FailureKind::Network);
    // A missing reply tells a write that got no answer apart from one that was refused: a 422, for
    // example, comes with its reply attached.
    QVERIFY(!result.error().reply);
    QVERIFY(m_client->offline);
}

// The 4xx rows expect BadRequest and the 500 row BadResponse. The 401 and 502 replies in other
// tests fall on the same two sides.
void TestApiClient::serverErrorsAreFailuresWithoutFallback_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<FailureKind>("kind");
    QTest::newRow("404") << 404 << FailureKind::BadRequest;
    QTest::newRow("422") << 422 << FailureKind::BadRequest;
    QTest::newRow("500") << 500 << FailureKind::BadResponse;
}

void TestApiClient::serverErrorsAreFailuresWithoutFallback()
{
    QFETCH(int, status);
    QFETCH(FailureKind, kind);
    // A matching entry is cached on purpose: the call must fail even though the fallback could
    // have answered it.
    m_client->cache.put(cacheKeyFor(QStringLiteral("/term"), {}), QJsonArray { 1 }, QStringLiteral("/term"));
    // The flag starts out false, so only by setting it to true first can the test notice an error
    // status that clears it.
    m_client->offline = true;
    m_server->route("GET", "/term", ScriptedResponse { status, "{\"message\":\"no terms\"}" });

    const ApiResult result = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/term")));

    QVERIFY(!result.ok());
    QCOMPARE(result.error().kind, kind);
    QCOMPARE(result.error().status(), status);
    // The error's own message is generic, for example "Request failed with status code 404". What
    // the server said has to be taken from the reply, as serverMessage does below.
    QCOMPARE(result.error().message, QStringLiteral("Request failed with status code %1").arg(status));
    QVERIFY2(m_client->offline, "an error status neither sets nor clears the offline flag");
    QCOMPARE(serverMessage(*result.error().reply), QStringLiteral("no terms"));
}

// Two public paths must go out without a token and an ordinary path with one, although the client
// holds tokens throughout.
void TestApiClient::publicPathsCarryNoToken()
{
    m_server->route("GET", "/subscriptions-plan/public", ScriptedResponse { 200, "[]" });
    m_server->route("POST", "/staff/login",
                    ScriptedResponse { 401, "{\"message\":\"Invalid credentials\"}" });
    m_server->route("GET", "/staff/me", ScriptedResponse { 200, "{}" });

    QVERIFY(QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/subscriptions-plan/public"))).ok());
    const ApiResult login
        = QuilloryTest::waitFor(m_client->api.post(QStringLiteral("/staff/login"), QJsonObject {}));
    QVERIFY(QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/staff/me"))).ok());

    QVERIFY(!m_server->requestsTo("/subscriptions-plan/public").first().headers.contains("authorization"));
    QCOMPARE(login.error().status(), 401);
    QVERIFY(!m_server->requestsTo("/staff/login").first().headers.contains("authorization"));
    // Here a 401 means wrong credentials, not an expired token, so it goes back to the caller and
    // no refresh is tried.
    QCOMPARE(m_server->requestsTo("/staff/refresh-access-token").size(), 0);
    QCOMPARE(m_server->requestsTo("/staff/me").first().headers.value("authorization"),
             QByteArray("Bearer old-access"));
}

void TestApiClient::jsonBodiesAndDefaultHeaders()
{
    m_server->route("PATCH", "/term/9", ScriptedResponse { 200, "{\"data\":{\"_id\":\"9\"}}" });
    m_server->route("DELETE", "/expenses/3", ScriptedResponse { 200, "{}" });

    const ApiResult patched = QuilloryTest::waitFor(
        m_client->api.patch(QStringLiteral("/term/9?status=active"),
                            QJsonObject { { QStringLiteral("name"), QStringLiteral("First Term") } }));
    QVERIFY(patched.ok());
    QCOMPARE(patched.value().payload().toObject().value(QLatin1String("_id")).toString(),
             QStringLiteral("9"));
    QCOMPARE(patched.value().headers.value("content-type"), QStringLiteral("application/json"));

    const RecordedRequest sent = m_server->requestsTo("/term/9").first();
    // The path of the base URL is put in front, and a query written into the path is passed on as
    // it stands. requestsTo, by contrast, is asked without the prefix or the query.
    QCOMPARE(sent.target, QByteArray("/api/v1/term/9?status=active"));
    QCOMPARE(sent.body, QByteArray("{\"name\":\"First Term\"}"));
    QCOMPARE(sent.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(sent.headers.value("accept"), QByteArray("application/json, text/plain, */*"));

    QVERIFY(QuilloryTest::waitFor(m_client->api.del(QStringLiteral("/expenses/3"))).ok());
    // del is given no body, and none must be made up for it.
    QVERIFY(m_server->requestsTo("/expenses/3").first().body.isEmpty());
}

// The caller names the multipart type without a boundary. The header that is sent has to carry the
// boundary really used in the body, or the server could not split the parts.
void TestApiClient::multipartUsesTransportBoundary()
{
    m_server->route("POST", "/student/upload", ScriptedResponse { 201, "{\"message\":\"ok\"}" });
    MultipartForm form;
    // The file part carries a file name and a content type; the plain field after it leaves both
    // empty.
    form.parts.append({ QStringLiteral("file"), QByteArray("name,class\nAda,JSS 1"),
                        QStringLiteral("students.csv"), QStringLiteral("text/csv") });
    form.parts.append({ QStringLiteral("classId"), QByteArray("c1"), {}, {} });

    const ApiResult result = QuilloryTest::waitFor(m_client->api.post(
        QStringLiteral("/student/upload"), form,
        { {}, { { QStringLiteral("Content-Type"), QStringLiteral("multipart/form-data") } }, {} }));

    QVERIFY(result.ok());
    const RecordedRequest sent = m_server->requestsTo("/student/upload").first();
    const QByteArray contentType = sent.headers.value("content-type");
    QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), contentType.constData());
    // The header may quote the boundary, but the body uses it bare, so the quotes are removed
    // before searching. From boundary="abc" this leaves abc, and the body must contain --abc.
    const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1).replace("\"", "");
    QVERIFY(!boundary.isEmpty());
    QVERIFY(sent.body.contains(QByteArray(QByteArray("--") + boundary)));
    QVERIFY(sent.body.contains("filename=\"students.csv\""));
    QVERIFY(sent.body.contains("name,class\nAda,JSS 1"));
    QVERIFY(sent.body.contains("name=\"classId\""));
}

void TestApiClient::queryReachesServerEncoded()
{
    m_server->route("GET", "/student", ScriptedResponse { 200, "[]" });
    // The value mixes characters that are treated differently: é becomes %C3%A9, a space becomes +
    // and & becomes %26, since a bare & would start a new pair. The colon, dollar sign and comma
    // stay as they are.
    const RequestOptions options { { { QStringLiteral("search"), QStringLiteral("Adé Obi: $5,00 & co") },
                                     { QStringLiteral("limit"), 500 } } };

    QVERIFY(QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/student"), options)).ok());

    QCOMPARE(m_server->requestsTo("/student").first().target,
             QByteArray("/api/v1/student?search=Ad%C3%A9+Obi:+$5,00+%26+co&limit=500"));
    // The cache key uses the parameters as the caller wrote them, not as encoded for the URL, and
    // in the order given: search before limit.
    QVERIFY(
        m_client->cache.get(QStringLiteral("/student:{\"search\":\"Adé Obi: $5,00 & co\",\"limit\":500}")));
}

// A body that cannot be parsed is not lost. It arrives in data as a string, both in a successful
// result and in the reply attached to an error.
void TestApiClient::bodyThatIsNotJsonIsKeptAsText()
{
    ScriptedResponse text { 200, "plain words, not json" };
    text.contentType = "text/plain";
    m_server->route("GET", "/test", text);
    m_server->route("GET", "/broken", ScriptedResponse { 502, "<html>Bad gateway</html>" });

    const ApiResult result = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/test")));
    QVERIFY(result.ok());
    QCOMPARE(result.value().data, QJsonValue(QStringLiteral("plain words, not json")));

    const ApiResult broken = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/broken")));
    QVERIFY(!broken.ok());
    QCOMPARE(broken.error().kind, FailureKind::BadResponse);
    QCOMPARE(broken.error().reply->data, QJsonValue(QStringLiteral("<html>Bad gateway</html>")));
    // The HTML page has no message field, so the user sees the caller's fallback and not raw
    // markup.
    QCOMPARE(errorText(broken.error(), QStringLiteral("Could not load.")), QStringLiteral("Could not load."));
}

// With parseReply off, a successful JSON reply is not parsed on arrival: data stays undefined,
// jsonText holds the raw bytes, and the cache stores them until someone asks for the entry.
void TestApiClient::unreadRepliesAreCachedUnparsed()
{
    m_server->route("GET", "/student", ScriptedResponse { 200, json(studentsBody()) });
    // The array breaks off before its closing brackets, so the request succeeds and only the later
    // parse can find the fault.
    m_server->route("GET", "/broken", ScriptedResponse { 200, "{\"data\": [1, 2" });
    ScriptedResponse text { 200, "plain words, not json" };
    text.contentType = "text/plain";
    m_server->route("GET", "/test", text);
    m_server->route("GET", "/section", ScriptedResponse { 422, R"({"message":"Choose a class first."})" });
    RequestOptions unread { { { QStringLiteral("limit"), 500 } } };
    unread.parseReply = false;

    const ApiResult list = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/student"), unread));
    QVERIFY(list.ok());
    QVERIFY(list.value().data.isUndefined());
    QCOMPARE(list.value().jsonText, json(studentsBody()));
    // Parsed when the cache is first asked for it.
    QCOMPARE(m_client->cache.get(QStringLiteral("/student:{\"limit\":500}"))->data,
             QJsonValue(studentsBody()));

    // A body that only looks like JSON is found out then, and the entry goes.
    QVERIFY(QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/broken"), unread)).ok());
    // The expected warning has to be announced before the cache read that logs it. Qt Test also
    // fails the test if the message does not come, so this checks the warning as well as silencing
    // it.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Skipping the unreadable stored entry")));
    QVERIFY(!m_client->cache.get(QStringLiteral("/broken:{\"limit\":500}")));

    // Text is kept as text, and a refusal is read whole for its message, as with any request.
    const ApiResult words = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/test"), unread));
    QCOMPARE(words.value().data, QJsonValue(QStringLiteral("plain words, not json")));
    const ApiResult refused = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/section"), unread));
    QVERIFY(!refused.ok());
    QCOMPARE(errorText(refused.error(), QStringLiteral("Could not load.")),
             QStringLiteral("Choose a class first."));
}

// To the caller a time-out looks the same as a lost connection: a failure of kind Network with the
// generic message, no reply attached, and the offline flag set.
void TestApiClient::silentServerEndsInTimeout()
{
    ScriptedResponse silent;
    silent.neverAnswer = true;
    m_server->route("GET", "/student", silent);

    // The last option is the time-out in milliseconds. The server stays silent, so this is what
    // ends the call.
    const ApiResult result
        = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/student"), { {}, {}, 300 }));

    QVERIFY(!result.ok());
    QCOMPARE(result.error().kind, FailureKind::Network);
    QCOMPARE(result.error().message, QStringLiteral("Network Error"));
    QVERIFY(!result.error().reply);
    QVERIFY(m_client->offline);
}

void TestApiClient::brokenTransfersAreNetworkFailures_data()
{
    QTest::addColumn<ScriptedResponse>("reply");
    const QByteArray terms = R"({"data":[{"_id":"t9","name":"Third Term"}]})";
    // The full length is announced but only the first 20 bytes are sent, {"data":[{"_id":"t9", so
    // the client can tell that the body is incomplete.
    ScriptedResponse cut { 200, terms.left(20) };
    cut.announcedLength = terms.size();
    QTest::newRow("connection closed mid-body") << cut;
    // All the bytes arrive, but they are plain JSON and cannot be unpacked as gzip. The length is
    // right here; the decoding is what fails.
    ScriptedResponse falseCompression { 200, terms };
    falseCompression.headers = { { "Content-Encoding", "gzip" } };
    QTest::newRow("claims a compression it does not have") << falseCompression;
    // This has the same shortfall as the first row, but the connection stays open, so no close
    // reveals it and the call runs until its time-out.
    ScriptedResponse stalled { 200, terms.left(20) };
    stalled.announcedLength = terms.size();
    stalled.holdOpen = true;
    QTest::newRow("time-out after the headers") << stalled;
    // The JSON itself is complete, but 100 more bytes were announced. The 422 must therefore not
    // be taken for a refusal by the server, although its message could be read.
    ScriptedResponse cutRefusal { 422, R"({"message":"Choose a session first."})" };
    cutRefusal.announcedLength = cutRefusal.body.size() + 100;
    QTest::newRow("refusal closed mid-body") << cutRefusal;
}

// The fragment such a transfer leaves is neither shown nor cached: reads come from the
// offline cache and writes fail without a reply, so the mutation queue keeps them.
void TestApiClient::brokenTransfersAreNetworkFailures()
{
    QFETCH(ScriptedResponse, reply);
    // The cached term is t1 and the scripted one t9, so the comparisons below show which of them
    // was served and which is stored.
    const QJsonArray goodTerms { QJsonObject { { u"_id"_s, u"t1"_s } } };
    const QString key = cacheKeyFor(u"/term"_s, {});
    m_client->cache.put(key, goodTerms, u"/term"_s);
    m_server->route("GET", "/term", reply);
    m_server->route("POST", "/term/create", reply);
    const RequestOptions quickTimeout { {}, {}, 500 };

    const ApiResult read = QuilloryTest::waitFor(m_client->api.get(u"/term"_s, quickTimeout));
    QVERIFY(read.ok());
    QVERIFY(read.value().fromOfflineCache);
    QCOMPARE(read.value().data, QJsonValue(goodTerms));
    // The entry must outlive the failed read: the broken reply was not written over it.
    QCOMPARE(m_client->cache.get(key)->data, QJsonValue(goodTerms));
    QVERIFY(m_client->offline);

    // The POST gets the same broken reply. Having no cached answer to fall back on, it must fail,
    // and without a reply even in the 422 row.
    const ApiResult write
        = QuilloryTest::waitFor(m_client->api.post(u"/term/create"_s, QJsonObject {}, quickTimeout));
    QVERIFY(!write.ok());
    QCOMPARE(write.error().kind, FailureKind::Network);
    QVERIFY(!write.error().reply);
}

// With an announced length the reply can be refused from its headers. Without one, the size shows
// only as the bytes come in, so the limit has to hold during the transfer too.
void TestApiClient::oversizedRepliesAreRefusedUnread_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("length announced") << true;
    QTest::newRow("body ending when the connection closes") << false;
}

// A 20 MB session name held the window up for 42 s: no call reads more than it needs.
void TestApiClient::oversizedRepliesAreRefusedUnread()
{
    QFETCH(bool, announced);
    // 20 * 1024 * 1024 is 20971520 characters: over the limit a plain call has, yet within
    // listReplyBytes, so one body serves both halves of the test.
    const QByteArray hugeName(20 * 1024 * 1024, 'x');
    ScriptedResponse huge { 200, R"({"data":{"session":")" + hugeName + R"(","term":"First Term"}})" };
    huge.omitContentLength = !announced;
    m_server->route("GET", "/staff/last-term-session", huge);
    m_server->route("GET", "/student", huge);

    const ApiResult period = QuilloryTest::waitFor(m_client->api.get(u"/staff/last-term-session"_s));
    QVERIFY(!period.ok());
    QCOMPARE(period.error().kind, FailureKind::Unreadable);
    QCOMPARE(errorText(period.error(), u"Could not load."_s),
             u"The server sent a reply Quillory could not read."_s);
    // The server did answer, so an unreadable reply must not be reported as being offline, nor may
    // it be cached.
    QVERIFY(!m_client->offline);
    QVERIFY(!m_client->cache.get(cacheKeyFor(u"/staff/last-term-session"_s, {})));

    // A whole list may be larger.
    RequestOptions list;
    list.maxReplyBytes = ReplyLimits::listReplyBytes;
    const ApiResult students = QuilloryTest::waitFor(m_client->api.get(u"/student"_s, list));
    QVERIFY(students.ok());
    QCOMPARE(students.value().payload().toObject().value("session"_L1).toString().size(), hugeName.size());
}

void TestApiClient::foreignOriginsNeverReachTheNetwork()
{
    // This second server is listening and would answer the request. Its empty log at the end
    // therefore shows that the client held back, not that nobody was there.
    ScriptedHttpServer elsewhere;
    QVERIFY(elsewhere.listen());
    elsewhere.route("GET", "/steal", ScriptedResponse { 200, "{}" });
    const QString foreign = elsewhere.apiBaseUrl().toString() + QStringLiteral("/steal");

    const ApiResult direct = QuilloryTest::waitFor(m_client->api.get(foreign));
    QVERIFY(!direct.ok());
    QCOMPARE(direct.error().kind, FailureKind::Network);
    // The message names the refused URL in full, which tells this failure apart from a plain
    // "Network Error" of the same kind.
    QCOMPARE(direct.error().message,
             QStringLiteral("url not allowed on the configured scope: %1").arg(foreign));

    // A redirect that would leave the origin is refused as well.
    ScriptedResponse redirect { 302, {} };
    redirect.headers.append({ "Location", foreign.toUtf8() });
    m_server->route("GET", "/student", redirect);
    const ApiResult redirected = QuilloryTest::waitFor(m_client->api.get(QStringLiteral("/student")));
    QVERIFY(!redirected.ok());

    QVERIFY(elsewhere.requests().isEmpty());
}

// There are three outcomes: the server's own message if the reply has one, the caller's fallback
// if it has none, and a fixed offline sentence, in preference to the fallback, if no reply came at
// all.
void TestApiClient::errorTextChoosesTheMessage()
{
    m_server->route("POST", "/section/create",
                    ScriptedResponse { 422, "{\"message\":\"Section name already exists\"}" });
    m_server->route("POST", "/term", ScriptedResponse { 422, "{\"errors\":[\"bad\"]}" });
    const QString fallback = QStringLiteral("Could not save the section.");

    const ApiResult withMessage
        = QuilloryTest::waitFor(m_client->api.post(QStringLiteral("/section/create"), QJsonObject {}));
    QCOMPARE(errorText(withMessage.error(), fallback), QStringLiteral("Section name already exists"));
    const ApiResult withoutMessage
        = QuilloryTest::waitFor(m_client->api.post(QStringLiteral("/term"), QJsonObject {}));
    QCOMPARE(errorText(withoutMessage.error(), fallback), fallback);

    m_server->close();
    const ApiResult offline
        = QuilloryTest::waitFor(m_client->api.post(QStringLiteral("/term"), QJsonObject {}));
    QCOMPARE(errorText(offline.error(), fallback),
             QStringLiteral("You appear to be offline. This needs an internet connection."));
}

// A path that needs a token is sent twice, because the first try is refused with 401 and repeated
// after the refresh. A public path is answered at once, so its sends is 1.
void TestApiClient::directWritesCarryAKeyKeptByTheirRepeat_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("sends"); // the first, and the repeat after a token refresh
    QTest::newRow("password update") << QByteArray("PUT") << u"/staff/update-password"_s << true << 2;
    QTest::newRow("password reset, a public path")
        << QByteArray("POST") << u"/staff/reset-password"_s << true << 1;
    QTest::newRow("removal") << QByteArray("DELETE") << u"/calendar/7"_s << true << 2;
    QTest::newRow("change") << QByteArray("PATCH") << u"/term/9"_s << true << 2;
    QTest::newRow("sign-in writes no record") << QByteArray("POST") << u"/staff/login"_s << false << 1;
}

void TestApiClient::directWritesCarryAKeyKeptByTheirRepeat()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, keyed);
    QFETCH(int, sends);
    // A public path carries no token, so a route that insisted on new-access would refuse it for
    // good. The client's own rule decides which kind of route is scripted.
    const bool isPublic = ApiClient::isPublicPath(path);
    m_server->route(method, path.toLatin1(), [isPublic](const RecordedRequest &request) {
        return isPublic || request.headers.value("authorization") == "Bearer new-access"
            ? ScriptedResponse { 200, "{}" }
            : ScriptedResponse { 401, "{\"message\":\"jwt expired\"}" };
    });
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse { 200, "{\"data\":{\"token\":\"new-access\"}}" });
    ApiRequest request;
    request.method = method;
    request.path = path;

    QVERIFY(QuilloryTest::waitFor(m_client->api.request(request)).ok());
    QVERIFY(QuilloryTest::waitFor(m_client->api.request(request)).ok());

    const QList<RecordedRequest> sent = m_server->requestsTo(path.toLatin1());
    // The second call already holds new-access and needs one send. A private path thus gives 2 + 1
    // = 3 requests, and a public one 1 + 1 = 2.
    QCOMPARE(sent.size(), sends + 1);
    // A header that was not sent reads as empty, so the next check covers both sides: a key where
    // one is expected and none for the sign-in.
    const QByteArray key = sent.first().headers.value("idempotency-key");
    QCOMPARE(!key.isEmpty(), keyed);
    // This covers only the sends that belong to the first call. The repeat must bear the same key,
    // so that the server can see it as the same write; with sends at 1 the loop does nothing.
    for (qsizetype index = 1; index < sends; ++index)
        QCOMPARE(sent.at(index).headers.value("idempotency-key"), key);
    // Another call is another write: it gets a key of its own.
    if (keyed)
        QVERIFY(sent.last().headers.value("idempotency-key") != key);
}

// In the last row the server stays silent, so its 200 is not sent and the call fails by time-out.
void TestApiClient::repliesToAnEndedSessionChangeNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("silent");
    QTest::newRow("read answered") << 200 << false;
    QTest::newRow("read refused as unauthorised") << 401 << false;
    QTest::newRow("read timed out") << 200 << true;
}

// A read that starts in one session ends in the next. The caller still gets its result, but the
// late reply must not touch the cache or the tokens, raise a signal, or start a refresh.
void TestApiClient::repliesToAnEndedSessionChangeNothing()
{
    QFETCH(int, status);
    QFETCH(bool, silent);
    // This gives the clearing below something to remove. A size of 0 at the end then means that
    // the old entry went and the late reply was not stored.
    m_client->cache.put(cacheKeyFor(u"/student"_s, {}), QJsonArray { u"kept from before"_s }, u"/student"_s);
    ScriptedResponse slow { status, json(studentsBody()) };
    // The delay of 300 ms leaves time to switch sessions before the answer comes, and is shorter
    // than the 600 ms time-out, so only the silent row runs into that.
    slow.delayMs = 300;
    slow.neverAnswer = silent;
    m_server->route("GET", "/student", slow);
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse { 200, "{\"data\":{\"token\":\"new-access\"}}" });
    QSignalSpy reached(&m_client->api, &ApiClient::serverReached);
    QSignalSpy failed(&m_client->api, &ApiClient::networkFailed);

    RequestOptions options;
    options.timeoutMs = 600;
    auto reading = m_client->api.get(u"/student"_s, options);
    // The test goes on once the server has recorded the read. Switching sessions earlier could
    // catch a request that had not left yet, which is another case.
    QTRY_COMPARE(m_server->requestsTo("/student").size(), 1);
    // The session ends and the next one begins while the read is on its way.
    m_client->api.startSessionGeneration();
    // Clearing runs asynchronously, so it is waited for; otherwise it might still be under way
    // while the reply comes in.
    QuilloryTest::waitFor(m_client->cache.clear());
    const ApiResult result = QuilloryTest::waitFor(std::move(reading));

    QCOMPARE(result.ok(), status == 200 && !silent);
    QCOMPARE(m_client->cache.size(), 0);
    QCOMPARE(reached.size(), 0);
    QCOMPARE(failed.size(), 0);
    // A 401 would otherwise lead to a refresh. Here it belongs to the old session, and a refresh
    // would change the tokens of the new one, so neither a refresh nor a repeated read may follow.
    QCOMPARE(m_server->requestsTo("/staff/refresh-access-token").size(), 0);
    QCOMPARE(m_server->requestsTo("/student").size(), 1);
    QCOMPARE(m_client->tokens.accessToken(), u"old-access"_s);
}

// This main function runs the tests with a QCoreApplication, which gives the network code an event
// loop without needing a display. The moc include after it is required because a class with
// Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"
