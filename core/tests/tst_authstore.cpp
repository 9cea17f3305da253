/*
 * Follows a staff session through sign-in, restart, token refresh, refusal by the server and
 * sign-out, and checks what each step leaves in memory, on disk and on the wire. A Session holds
 * real stores over files in a temporary folder and talks to a scripted server. The server and
 * folder outlive a restart, so recorded requests add up across sessions while memory starts
 * afresh. A restarted session is signed in again only after initAuth or a new login. Much of the
 * suite concerns unsent writes: dropped when users sign out themselves, held for their owner when
 * the server ends the session.
 */
#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/localsettingsstore.h"
#include "core/mutationqueue.h"
#include "core/offlinecache.h"
#include "core/persisteddocument.h"
#include "core/schoolstore.h"
#include "core/securestorage.h"
#include "core/sessiontokens.h"
#include "core/storewiring.h"
#include "shell/shellhttpservice.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/scriptedhttpserver.h"

#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray json(const QJsonObject &value)
{
    return QJsonDocument(value).toJson(QJsonDocument::Compact);
}

// Text that is not a JSON object gives an empty object, so a malformed body shows up as a failed
// comparison in the calling test.
QJsonObject parse(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// The refresh token is derived from the access token: access-u1 goes with access-u1-refresh, which
// tests can then expect without reading the reply. The reply carries noOfCa, so a sign-in with it
// does not have to ask the server for the count.
QByteArray signInReply(const QString &userId, const QString &accessToken)
{
    return json(
        { { QStringLiteral("data"),
            QJsonObject {
                { QStringLiteral("token"), accessToken },
                { QStringLiteral("refresh_token"), QString(accessToken + QStringLiteral("-refresh")) },
                { QStringLiteral("noOfCa"), 2 },
                { QStringLiteral("staffMember"),
                  QJsonObject { { QStringLiteral("_id"), userId },
                                { QStringLiteral("firstName"), QStringLiteral("Ada") },
                                { QStringLiteral("staffType"), QStringLiteral("teacher") } } } } } });
}

// The number goes into both the local id and the payload's day, and everything else is fixed.
// Write 2 therefore ends in abc2 and carries day 2, so tests can recognise it, compare it whole
// with toJson, and read the sending order from the days.
QJsonObject queuedWrite(int number)
{
    QueuedMutation mutation;
    mutation.localId = QStringLiteral("offline-mut-1700000000000-abc%1").arg(number);
    mutation.feature = QStringLiteral("attendance");
    mutation.operation = QStringLiteral("RECORD");
    mutation.method = QStringLiteral("PUT");
    mutation.path = QStringLiteral("/attendance/register");
    mutation.payload = QJsonObject { { QStringLiteral("day"), number } };
    mutation.createdAt = QStringLiteral("2025-03-01T09:15:02.123Z");
    return mutation.toJson();
}

// The secure storage entries that make up a saved session. Tests loop over them to prove that
// nothing of a session is left behind.
const QStringList sessionKeys = { AuthStore::tokenKey, AuthStore::refreshTokenKey, AuthStore::userKey };

} // namespace

// Every store the session touches, on the test's own files and a scripted
// server, wired as the application wires them. Destroying it and making another
// over the same files is a restart of the program.
struct Session
{
    Session(const QTemporaryDir &folder, const QUrl &baseUrl)
        : settings(folder.filePath(QStringLiteral("quillory-settings.db")))
        , cache(settings, folder.filePath(QStringLiteral("quillory-offline.db")))
        , transport(baseUrl)
        , api(transport, baseUrl, tokens, cache)
        , secureStorage(settings, nullptr, nullptr)
        , school(api, settings)
        , queue(settings)
        , auth(api, tokens, secureStorage, cache, queue, school)
    {
        // Needs the client and both stores fully built, so it runs in the body and not among the
        // initialisers.
        connectApiClientToStores(api, school, auth);
    }

    // Blocks until the asynchronous read is done. The result is empty when nothing is stored under
    // the key, which is how tests tell a removed secret from a stored one.
    std::optional<QString> secret(const QString &key)
    {
        return QuilloryTest::waitFor(secureStorage.secureGet(key));
    }

    // The order of these members matters. C++ builds them from top to bottom and destroys them in
    // reverse, and each constructor takes references to members above it. Moving auth up, for
    // example, would hand it stores that do not exist yet.
    LocalSettingsStore settings;
    OfflineCache cache;
    ShellHttpService transport;
    SessionTokens tokens;
    ApiClient api;
    SecureStorage secureStorage;
    SchoolStore school;
    MutationQueue queue;
    AuthStore auth;
};

class TestAuthStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase once, but init and cleanup around each test and each of its data
    // rows, so no row sees files or requests of another.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a test with its rows by name: the slot ending in _data fills the table for the
    // slot without that ending. Rename both together.
    void signInReplyVariants_data();
    void signInReplyVariants();
    void caCountOnSignIn_data();
    void caCountOnSignIn();
    void failedSignInKeepsTheUserOut_data();
    void failedSignInKeepsTheUserOut();
    void sessionSurvivesRestart();
    void unreadableSavedSessionIsIgnored();
    void unusableSavedSessionIsDropped_data();
    void unusableSavedSessionIsDropped();
    void demoSignInNeedsNoServerAndMeetsTheRealOne();
    void demoShowsNoRealSchool();
    void ownSignOutForgetsEverything_data();
    void ownSignOutForgetsEverything();
    void completePasswordUpdate();
    void refreshedTokensAreSaved();
    void rejectedSessionKeepsUnsentWritesForTheSameUser_data();
    void rejectedSessionKeepsUnsentWritesForTheSameUser();
    void heldWritesOutlastOtherAccounts();
    void rejectedSessionDuringReplayHoldsTheRestInOrder();
    void writeAcceptedAfterItsSessionEndedIsNotReplayed();
    void writeUnansweredAfterItsSessionEndedWaitsForItsOwner();
    void readsOfAnEndedSessionStayOutOfTheCache_data();
    void readsOfAnEndedSessionStayOutOfTheCache();

private:
    void restart();
    // A failed check inside this helper or seedQueue returns from the helper only. The calling
    // test carries on, though it is already marked as failed.
    void signIn(const QString &userId);
    // Restarts the session, so references into the old one dangle afterwards. Tests that need the
    // user signed in call signIn first and initAuth after it.
    void seedQueue(int count);
    // The server refuses both the access and the refresh token of the signed-in user.
    void refuseTheSession();
    QList<int> replayedDays() const;

    // Declared so that the session is destroyed first and the folder last, the same order cleanup
    // uses.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<Session> m_session;
};

void TestAuthStore::initTestCase()
{
    // Lets the info lines of the quillory categories through. caCountOnSignIn expects two of them,
    // and Qt Test fails a test whose expected message does not arrive.
    QLoggingCategory::setFilterRules(QStringLiteral("quillory.*.info=true"));
}

void TestAuthStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // Serves the tests in which the assessment count is fetched instead of read from a sign-in
    // reply. The 3 is what the "absent" row of caCountOnSignIn expects to find in the school
    // store.
    m_server->route("GET", "/school-settings", ScriptedResponse { 200, "{\"data\":{\"noOfCa\":3}}" });
    restart();
}

void TestAuthStore::cleanup()
{
    // The session goes first because its stores have files in the folder and its client points at
    // the server.
    m_session.reset();
    m_server.reset();
    m_folder.reset();
}

void TestAuthStore::restart()
{
    // Without this line the new Session would be built before the old one is destroyed, and for a
    // moment two sets of stores would share the same files.
    m_session.reset();
    m_session = std::make_unique<Session>(*m_folder, m_server->apiBaseUrl());
}

void TestAuthStore::signIn(const QString &userId)
{
    // Sets the route again on every call, since the user who gets signed in is decided by the
    // reply and not by the e-mail address, which stays the same. The token names the user: u2 gets
    // access-u2, so a request's Authorization header shows whose session sent it.
    m_server->route("POST", "/staff/login",
                    ScriptedResponse { 200, signInReply(userId, QStringLiteral("access-") + userId) });
    const AuthStore::LoginResult result = QuilloryTest::waitFor(
        m_session->auth.login(QStringLiteral("ada@unity.edu.ng"), QStringLiteral("secret")));
    QVERIFY(result.ok());
    QVERIFY(m_session->auth.isAuthenticated());
}

// Queued writes as a restart finds them in the local settings store.
void TestAuthStore::seedQueue(int count)
{
    QJsonArray mutations;
    // Counts from 1 so that a write's number, its day and its place in the queue agree.
    for (int number = 1; number <= count; ++number)
        mutations.append(queuedWrite(number));
    QVERIFY(PersistedDocument::write(m_session->settings, MutationQueue::storageKey,
                                     { { QStringLiteral("mutations"), mutations } }));
    // The running queue does not know about what was just written to its storage. Only a new
    // session picks it up, and the next check shows that it does so without any further call.
    restart();
    QCOMPARE(m_session->queue.getPendingCount(), count);
}

// The rows differ in where the reply puts its parts: under "data" or at the top, with the staff
// record called user or staffMember or not wrapped at all. The expected columns hold the one form
// AuthStore makes of them.
void TestAuthStore::signInReplyVariants_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("passwordUpdateRequired");

    QTest::newRow("data with accessToken, refreshToken and user")
        << QByteArray("{\"data\":{\"accessToken\":\"a1\",\"refreshToken\":\"r1\",\"user\":{\"_id\":\"u1\","
                      "\"firstName\":\"Ada\",\"surname\":\"Obi\",\"staffType\":\"Teacher\"}}}")
        << "a1"
        << "r1"
        << "Ada Obi" << false;
    QTest::newRow("token, refresh_token and staffMember at the top")
        << QByteArray("{\"token\":\"a2\",\"refresh_token\":\"r2\",\"staffMember\":{\"_id\":\"u1\","
                      "\"firstName\":\"Ada\",\"otherName\":\"Nkechi\",\"surname\":\"Obi\"}}")
        << "a2"
        << "r2"
        << "Ada Nkechi Obi" << false;
    // Also settles which name wins: the ready-made "Mrs Obi" is used although a first name is
    // present.
    QTest::newRow("no refresh token: the access token stands in") << QByteArray(
        "{\"data\":{\"token\":\"a3\",\"user\":{\"_id\":\"u1\",\"name\":\"Mrs Obi\",\"firstName\":\"Ada\"}}}")
                                                                  << "a3"
                                                                  << "a3"
                                                                  << "Mrs Obi" << false;
    // The empty first name must count as missing. If it were taken as a name part, the user would
    // end up with a blank name instead of the e-mail address.
    QTest::newRow("no name parts: the e-mail address") << QByteArray(
        "{\"token\":\"a4\",\"user\":{\"_id\":\"u1\",\"firstName\":\"\",\"email\":\"ada@unity.edu.ng\"}}")
                                                       << "a4"
                                                       << "a4"
                                                       << "ada@unity.edu.ng" << false;
    QTest::newRow("nothing to name") << QByteArray("{\"token\":\"a5\",\"staffMember\":{\"_id\":\"u1\"}}")
                                     << "a5"
                                     << "a5"
                                     << "Staff Member" << false;
    // The two flags contradict each other on purpose; the next row drops the payload's flag and
    // the record's own value then counts.
    QTest::newRow("payload flag false wins over the record's true")
        << QByteArray("{\"token\":\"a6\",\"passwordUpdateRequired\":false,\"user\":{\"_id\":\"u1\","
                      "\"passwordUpdateRequired\":true,\"surname\":\"Obi\"}}")
        << "a6"
        << "a6"
        << "Obi" << false;
    QTest::newRow("the record's flag")
        << QByteArray("{\"token\":\"a7\",\"user\":{\"_id\":\"u1\",\"passwordUpdateRequired\":true}}") << "a7"
        << "a7"
        << "Staff Member" << true;
    // There is neither a user nor a staffMember key, so the record's fields are found beside the
    // token.
    QTest::newRow("the payload is the staff record")
        << QByteArray("{\"accessToken\":\"a8\",\"_id\":\"u1\",\"firstName\":\"Ada\"}") << "a8"
        << "a8"
        << "Ada" << false;
}

void TestAuthStore::signInReplyVariants()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    QFETCH(QString, name);
    QFETCH(bool, passwordUpdateRequired);
    m_server->route("POST", "/staff/login", ScriptedResponse { 200, reply });
    AuthStore &auth = m_session->auth;
    // Connected before the login so that its change of state is counted.
    QSignalSpy authenticated(&auth, &AuthStore::authenticatedChanged);

    const AuthStore::LoginResult result = QuilloryTest::waitFor(
        auth.login(QStringLiteral("ada@unity.edu.ng"), QStringLiteral(" pass word ")));

    QVERIFY(result.ok());
    const QJsonObject body = parse(reply);
    // The caller gets the payload as the server sent it, without the "data" wrapper if there is
    // one. The tidied record is found only in auth.user().
    QCOMPARE(result.value(), body.contains(QLatin1String("data")) ? body.value(QLatin1String("data")) : body);
    const RecordedRequest sent = m_server->requestsTo("/staff/login").first();
    // The spaces around and inside the password must reach the server unchanged, because they may
    // be part of it.
    QCOMPARE(parse(sent.body),
             QJsonObject({ { QStringLiteral("email"), QStringLiteral("ada@unity.edu.ng") },
                           { QStringLiteral("password"), QStringLiteral(" pass word ") } }));

    QVERIFY(auth.isAuthenticated());
    QVERIFY(!auth.isLoading());
    QVERIFY(!auth.error());
    // One sign-in announces itself once, although it sets the tokens, the user and the flags.
    QCOMPARE(authenticated.size(), 1);
    QCOMPARE(auth.accessToken(), access);
    QCOMPARE(auth.refreshToken(), refresh);
    QCOMPARE(m_session->tokens.accessToken(), access);
    // The name and the flag are checked in the user record even for replies that lack them,
    // because the store fills them in.
    const QJsonObject user = *auth.user();
    QCOMPARE(user.value(QLatin1String("_id")).toString(), QStringLiteral("u1"));
    QCOMPARE(user.value(QLatin1String("name")).toString(), name);
    QCOMPARE(user.value(QLatin1String("passwordUpdateRequired")), QJsonValue(passwordUpdateRequired));

    QCOMPARE(m_session->secret(AuthStore::tokenKey), access);
    QCOMPARE(m_session->secret(AuthStore::refreshTokenKey), refresh);
    // A missing secret becomes empty text and then an empty object, so the comparison fails
    // cleanly instead of reading an empty optional.
    QCOMPARE(parse(m_session->secret(AuthStore::userKey).value_or(QString()).toUtf8()), user);
}

void TestAuthStore::caCountOnSignIn_data()
{
    // "extra" is merged into the reply's payload and "staffExtra" into its staff record, so the
    // rows can place the count at different depths.
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QJsonObject>("staffExtra");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("log");
    // A count sent as text is accepted like a number.
    QTest::newRow("payload text \"3\"")
        << QJsonObject { { QStringLiteral("noOfCa"), QStringLiteral("3") } } << QJsonObject {} << 3
        << QStringLiteral("[authStore] Resolved noOfCa = 3 from login response");
    // The log shows the 4 that was found, while the school store ends up with 2.
    QTest::newRow("payload 4") << QJsonObject { { QStringLiteral("noOfCa"), 4 } } << QJsonObject {} << 2
                               << QStringLiteral("[authStore] Resolved noOfCa = 4 from login response");
    // Both places hold a count, 3 in the staff record and 2 in the school settings, so the
    // expected 3 proves which is looked at first.
    QTest::newRow("staff record before school settings")
        << QJsonObject { { QStringLiteral("schoolSettings"),
                           QJsonObject { { QStringLiteral("noOfCa"), 2 } } } }
        << QJsonObject { { QStringLiteral("noOfCa"), 3 } } << 3
        << QStringLiteral("[authStore] Resolved noOfCa = 3 from login response");
    QTest::newRow("staff's school settings")
        << QJsonObject {}
        << QJsonObject { { QStringLiteral("schoolSettings"),
                           QJsonObject { { QStringLiteral("noOfCa"), 3 } } } }
        << 3 << QStringLiteral("[authStore] Resolved noOfCa = 3 from login response");
    QTest::newRow("exam settings") << QJsonObject {
        { QStringLiteral("examSettings"), QJsonObject { { QStringLiteral("noOfCa"), 3 } } }
    } << QJsonObject {} << 3 << QStringLiteral("[authStore] Resolved noOfCa = 3 from login response");
    // Nothing in the reply holds a count, so the expected 3 can come only from the
    // /school-settings route set up in init.
    QTest::newRow("absent: fetched from the settings")
        << QJsonObject {} << QJsonObject {} << 3
        << QStringLiteral(
               "[authStore] noOfCa not present on login response; fetching from /school-settings & "
               "/exam-settings API...");
}

void TestAuthStore::caCountOnSignIn()
{
    QFETCH(QJsonObject, extra);
    QFETCH(QJsonObject, staffExtra);
    QFETCH(int, count);
    QFETCH(QString, log);
    QJsonObject staff { { QStringLiteral("_id"), QStringLiteral("u1") },
                        { QStringLiteral("firstName"), QStringLiteral("Ada") },
                        { QStringLiteral("staffType"), QStringLiteral("exam-officer") } };
    // insert replaces a key that is already there, so a row could also override the basic fields
    // above.
    for (auto it = staffExtra.constBegin(); it != staffExtra.constEnd(); ++it)
        staff.insert(it.key(), it.value());
    QJsonObject payload { { QStringLiteral("token"), QStringLiteral("a") },
                          { QStringLiteral("staffMember"), staff } };
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        payload.insert(it.key(), it.value());
    m_server->route("POST", "/staff/login", ScriptedResponse { 200, json(payload) });
    // Starts from a different count than the expected one: 2 when 3 is expected, otherwise 3.
    // Without this a login that sets nothing could pass by luck.
    m_session->school.setNoOfCa(count == 3 ? 2 : 3);

    // Despite its name, ignoreMessage also demands the message: the test fails if the exact text
    // does not appear.
    QTest::ignoreMessage(QtInfoMsg, qPrintable(log));
    QTest::ignoreMessage(QtInfoMsg, "[authStore] Successfully logged in as: Ada exam-officer");
    QVERIFY(QuilloryTest::waitFor(m_session->auth.login(QStringLiteral("a@b.c"), QStringLiteral("p"))).ok());

    // Polls because a fetched count may arrive after login has returned.
    QTRY_COMPARE(m_session->school.noOfCa(), count);
    // Exactly one request when the reply lacks a count, and none when it has one anywhere.
    QCOMPARE(m_server->requestsTo("/school-settings").size(),
             extra.isEmpty() && staffExtra.isEmpty() ? 1 : 0);
}

void TestAuthStore::failedSignInKeepsTheUserOut_data()
{
    // With serverUp false the server is closed before the attempt, so the status and body of that
    // row are not used.
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("refused with a message")
        << true << 401 << QByteArray("{\"message\":\"Invalid credentials\"}")
        << QStringLiteral("Invalid credentials");
    // The body is not JSON, so the error text is built from the status code.
    QTest::newRow("server error without a message")
        << true << 500 << QByteArray("oops") << QStringLiteral("Request failed with status code 500");
    QTest::newRow("no network") << false << 0 << QByteArray() << QStringLiteral("Network Error");
    // A reply without any token counts as a failed login. It gets a different text from the rows
    // below, which do carry a token but hold something of the wrong kind.
    QTest::newRow("answered without a token")
        << true << 200 << QByteArray("{\"message\":\"Welcome\",\"data\":{\"user\":{\"_id\":\"u1\"}}}")
        << QStringLiteral("Login failed. Please check credentials.");
    const QString unreadable
        = QStringLiteral("The server sent a sign-in reply Quillory could not read. Please try again later.");
    // Several wrong values at once. The rows that follow take such faults one by one, each in an
    // otherwise usable reply, so that no check can hide behind another.
    QTest::newRow("an empty list for the staff record, a date for a flag, 1e308 assessments")
        << true << 200
        << QByteArray(R"({"data":{"token":"a1","refresh_token":"r1","staffMember":[],)"
                      R"("passwordUpdateRequired":"2026-01-05T00:00:00.000Z","noOfCa":1e308}})")
        << unreadable;
    // The id is required even when there is a name to show, since unsent writes are later held
    // under the user's id.
    QTest::newRow("a staff record without an id")
        << true << 200 << QByteArray(R"({"token":"a1","staffMember":{"name":"Ada Obi"}})") << unreadable;
    QTest::newRow("a date for the password flag")
        << true << 200
        << QByteArray(R"({"token":"a1","passwordUpdateRequired":"2026-01-05","user":{"_id":"u1"}})")
        << unreadable;
    // The text "yes" is not read as true: a flag of the wrong type makes the whole reply
    // unreadable.
    QTest::newRow("a text for the director flag")
        << true << 200 << QByteArray(R"({"token":"a1","user":{"_id":"u1","isUniversalDirector":"yes"}})")
        << unreadable;
    QTest::newRow("1e308 assessments")
        << true << 200 << QByteArray(R"({"token":"a1","noOfCa":1e308,"user":{"_id":"u1"}})") << unreadable;
    QTest::newRow("a number for the token")
        << true << 200 << QByteArray(R"({"token":12345,"user":{"_id":"u1"}})") << unreadable;
    QTest::newRow("a record for the refresh token")
        << true << 200 << QByteArray(R"({"token":"a1","refresh_token":{},"user":{"_id":"u1"}})")
        << unreadable;
    // The reply is well formed and the token has harmless characters, so its length of 9000 alone
    // causes the refusal.
    QTest::newRow("a refresh token beyond any token's size")
        << true << 200
        << QByteArray(R"({"token":"a1","refresh_token":")" + QByteArray(9000, 'r')
                      + R"(","user":{"_id":"u1"}})")
        << unreadable;
    // The line break sits in the raw string itself, so indenting or joining its second line would
    // change the token under test. Tokens are sent in the Authorization header, where a line break
    // would end the header.
    QTest::newRow("a token with a line break") << true << 200 << QByteArray(R"({"token":"a1
X-Other: 1","user":{"_id":"u1"}})") << unreadable;
}

void TestAuthStore::failedSignInKeepsTheUserOut()
{
    QFETCH(bool, serverUp);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    m_server->route("POST", "/staff/login", ScriptedResponse { status, body });
    // With nothing listening, the request fails before any status exists, which gives the "Network
    // Error" row its text.
    if (!serverUp)
        m_server->close();
    AuthStore &auth = m_session->auth;

    const AuthStore::LoginResult result
        = QuilloryTest::waitFor(auth.login(QStringLiteral("a@b.c"), QStringLiteral("p")));

    QVERIFY(!result.ok());
    QCOMPARE(auth.error(), error);
    // A refused or unreadable reply must leave nothing half done: no user in memory and, in the
    // loop below, no secret on disk, even when the reply held a usable token.
    QVERIFY(!auth.isAuthenticated());
    QVERIFY(!auth.isLoading());
    QVERIFY(!auth.user());
    for (const QString &key : sessionKeys)
        QVERIFY2(!m_session->secret(key), qPrintable(key));

    // The error stays until it is cleared explicitly, so a page can go on showing it after the
    // login call has ended.
    auth.clearError();
    QVERIFY(!auth.error());
}

void TestAuthStore::sessionSurvivesRestart()
{
    signIn(QStringLiteral("u1"));
    // Copied by value, because the restart destroys the store it comes from.
    const QJsonObject user = *m_session->auth.user();

    restart();
    AuthStore &auth = m_session->auth;
    // Making the stores does not restore the session. Until initAuth has finished, the application
    // cannot tell a signed-out user from one not loaded yet.
    QVERIFY(!auth.isAuthReady());
    QCoro::waitFor(auth.initAuth());

    QVERIFY(auth.isAuthReady());
    QVERIFY(auth.isAuthenticated());
    QCOMPARE(*auth.user(), user);
    QCOMPARE(m_session->tokens.accessToken(), QStringLiteral("access-u1"));
    QCOMPARE(m_session->tokens.refreshToken(), QStringLiteral("access-u1-refresh"));
    // The login reply carried its own count and caused no request. A restored session has no such
    // reply, so it fetches the settings once, and perhaps only after initAuth has returned.
    QTRY_COMPARE(m_server->requestsTo("/school-settings").size(), 1);
}

void TestAuthStore::unreadableSavedSessionIsIgnored()
{
    QVERIFY(
        QuilloryTest::waitFor(m_session->secureStorage.secureSet(AuthStore::tokenKey, QStringLiteral("a"))));
    // The token alone is usable; the broken user record is what must stop the session from being
    // restored.
    QVERIFY(QuilloryTest::waitFor(
        m_session->secureStorage.secureSet(AuthStore::userKey, QStringLiteral("{broken"))));
    restart();

    // Only the start of the warning is matched, so the wording of the reason after the colon may
    // change.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^\\[authStore\\] Failed to restore session from secure "
                                          "storage:")));
    QCoro::waitFor(m_session->auth.initAuth());

    // Ready and signed out is the wanted end state. If a failed restore left the store not ready,
    // anything waiting for it would wait for ever.
    QVERIFY(m_session->auth.isAuthReady());
    QVERIFY(!m_session->auth.isAuthenticated());
    QVERIFY(m_session->tokens.accessToken().isEmpty());
}

void TestAuthStore::unusableSavedSessionIsDropped_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("why");
    // A valid user for the rows that test tokens, so that the token is the only thing wrong.
    const QString user = QStringLiteral(R"({"_id":"u1","name":"Ada Obi"})");
    // 20 * 1024 * 1024 is 20971520 characters. The value is stored in full first, so the limit is
    // applied when the session is read back.
    QTest::newRow("a 20 MB refresh token")
        << QStringLiteral("a1") << QString(20 * 1024 * 1024, QLatin1Char('r')) << user
        << QStringLiteral("a stored token is not a token");
    QTest::newRow("an access token with a line break")
        << QStringLiteral("a1\r\nX-Other: 1") << QStringLiteral("r1") << user
        << QStringLiteral("a stored token is not a token");
    // Both tokens are fine and the record parses, but its name has 2000 characters. This row has
    // its own reason in the log.
    QTest::newRow("a name too long to show")
        << QStringLiteral("a1") << QStringLiteral("r1")
        << QStringLiteral(R"({"_id":"u1","name":"%1"})").arg(QString(2000, QLatin1Char('x')))
        << QStringLiteral("the stored user's name is too long to show");
}

void TestAuthStore::unusableSavedSessionIsDropped()
{
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    QFETCH(QString, user);
    QFETCH(QString, why);
    SecureStorage &storage = m_session->secureStorage;
    QVERIFY(QuilloryTest::waitFor(storage.secureSet(AuthStore::tokenKey, access)));
    QVERIFY(QuilloryTest::waitFor(storage.secureSet(AuthStore::refreshTokenKey, refresh)));
    QVERIFY(QuilloryTest::waitFor(storage.secureSet(AuthStore::userKey, user)));
    // The values were put into storage directly, past the checks made at sign-in. The new session
    // meets them as it would meet a damaged store.
    restart();

    // The reason is part of the expected text, so a session dropped for some other fault fails the
    // test.
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("[authStore] Failed to restore session from secure storage: ") + why));
    QCoro::waitFor(m_session->auth.initAuth());

    QVERIFY(m_session->auth.isAuthReady());
    QVERIFY(!m_session->auth.isAuthenticated());
    QVERIFY(m_session->tokens.refreshToken().isEmpty());
    // Polls, since the secrets may be removed only after initAuth has returned. Dropping them
    // keeps the next start from meeting the same unusable session.
    for (const QString &key : sessionKeys)
        QTRY_VERIFY2(!m_session->secret(key), qPrintable(key));
    // The session is rejected before anything is sent, so neither the bad tokens nor a settings
    // request reach the server.
    QCOMPARE(m_server->requests().size(), 0);
}

void TestAuthStore::demoSignInNeedsNoServerAndMeetsTheRealOne()
{
    // The session's base address is fixed when it is made, so the server has to come back on this
    // same port later in the test.
    const quint16 port = m_server->port();
    m_server->close();
    AuthStore &auth = m_session->auth;

    QCoro::waitFor(auth.demoLogin());

    QVERIFY(auth.isAuthenticated());
    QVERIFY(!auth.isLoading());
    QCOMPARE(auth.user()->value(QLatin1String("_id")).toString(), QStringLiteral("director-demo-1"));
    QCOMPARE(auth.user()->value(QLatin1String("staffType")).toString(), QStringLiteral("director"));
    QCOMPARE(auth.user()->value(QLatin1String("features")).toArray().size(), 7);
    QCOMPARE(auth.accessToken().size(), 25);
    QCOMPARE(auth.refreshToken().size(), 26);
    // Lowercase words joined by hyphens, such as one-two-three. The demonstration's tokens are
    // plain placeholders, and a real server has no reason to accept them.
    const QRegularExpression words(QStringLiteral("^[a-z]+(-[a-z]+)+$"));
    QVERIFY(words.match(auth.accessToken()).hasMatch());
    QVERIFY(words.match(auth.refreshToken()).hasMatch());
    // The demonstration is saved like a real session.
    QCOMPARE(m_session->secret(AuthStore::tokenKey), auth.accessToken());
    QVERIFY(m_server->requests().isEmpty());

    // Made without a server, a write of the demonstration waits in its queue.
    const WriteDescriptor section { QStringLiteral("general"), QStringLiteral("CREATE"), "POST",
                                    QStringLiteral("/section/create"),
                                    QJsonObject { { QStringLiteral("name"), QStringLiteral("Evening") } } };
    // pending tells the caller that the write was queued and not yet accepted by a server.
    QVERIFY(QuilloryTest::waitFor(m_session->queue.run(m_session->api, section)).value().pending);
    QCOMPARE(m_session->queue.mutations().size(), 1);

    // A real server refuses the placeholders, and the refusal of the refresh signs the user out.
    QVERIFY(m_server->listen(port));
    m_server->route("GET", "/student", ScriptedResponse { 401, "{\"message\":\"jwt malformed\"}" });
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse { 401, "{\"message\":\"invalid\"}" });
    // The read is refused, the client tries to refresh, and that is refused too. Only the second
    // refusal ends the session.
    QVERIFY(!QuilloryTest::waitFor(m_session->api.get(QStringLiteral("/student"))).ok());
    QTRY_VERIFY(!auth.isAuthenticated());
    QVERIFY(!m_session->secret(AuthStore::tokenKey));
    // Never silently, and nothing the demonstration wrote is kept for anybody.
    QCOMPARE(auth.error(), AuthStore::demonstrationEndedText);
    // This differs from a real user's session, whose writes are held when the server ends it: here
    // both the queue and the held count must be empty.
    QVERIFY(m_session->queue.mutations().isEmpty());
    QCOMPARE(m_session->queue.heldForOtherAccounts(), 0);
    QVERIFY(m_server->requestsTo("/section/create").isEmpty());
}

void TestAuthStore::demoShowsNoRealSchool()
{
    signIn(QStringLiteral("u1"));
    // Gives the school store a term and a total that are easy to recognise, so anything that leaks
    // into the demonstration shows.
    m_session->school.setAcademicPeriod(QStringLiteral("2024/2025"), QStringLiteral("First Term"));
    m_session->school.setDashboardOverview(
        { { QStringLiteral("summary"), QJsonObject { { QStringLiteral("totalStudents"), 412 } } } });
    QCoro::waitFor(m_session->auth.logout());

    QCoro::waitFor(m_session->auth.demoLogin());

    // The demonstration starts without a term and with the empty overview, not with the 412
    // students of the real school.
    QVERIFY(!m_session->school.currentTerm());
    QCOMPARE(m_session->school.dashboardOverview(), SchoolStore::emptyDashboardOverview());
    // The school shown must be the one in the demonstration user's own record.
    QCOMPARE(m_session->school.school()->value(QLatin1String("schoolName")).toString(),
             m_session->auth.user()
                 ->value(QLatin1String("school"))
                 .toObject()
                 .value(QLatin1String("schoolName"))
                 .toString());
}

void TestAuthStore::ownSignOutForgetsEverything_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("online") << true;
    QTest::newRow("offline: nothing is sent") << false;
}

void TestAuthStore::ownSignOutForgetsEverything()
{
    QFETCH(bool, online);
    signIn(QStringLiteral("u1"));
    seedQueue(2);
    // seedQueue restarted the program, so the saved session is loaded again here. Otherwise there
    // would be nobody to sign out.
    QCoro::waitFor(m_session->auth.initAuth());
    // Taken only now, because seedQueue replaced the session and an earlier reference would
    // dangle.
    Session &session = *m_session;
    session.cache.put(QStringLiteral("/term:{}"), QJsonArray { 1 }, QStringLiteral("/term"));
    // Cached data can also sit in the settings store under this prefix, apart from the cache's own
    // file, and sign-out has to clear both.
    session.settings.setValue(QStringLiteral("quillory-cache:/class:{}"), QStringLiteral("{}"));
    session.school.setAcademicPeriod(QStringLiteral("2024/2025"), QStringLiteral("First Term"));
    session.school.setOfflineMode(!online);
    if (!online)
        m_server->close();
    // The count and the refresh token are noted before the sign-out, which wipes the token.
    const qsizetype requestsBefore = m_server->requests().size();
    const QString refreshToken = session.auth.refreshToken();
    QSignalSpy authenticated(&session.auth, &AuthStore::authenticatedChanged);

    QCoro::waitFor(session.auth.logout());

    QVERIFY(!session.auth.isAuthenticated());
    QCOMPARE(authenticated.size(), 1);
    QVERIFY(!session.auth.user());
    QVERIFY(session.tokens.accessToken().isEmpty());
    for (const QString &key : sessionKeys)
        QVERIFY2(!session.secret(key), qPrintable(key));
    // The user chose to leave, so the two queued writes are dropped, and the next check shows that
    // they were not set aside either.
    QCOMPARE(session.queue.getPendingCount(), 0);
    QVERIFY(!session.settings.contains(MutationQueue::heldStorageKey));
    QVERIFY(!session.cache.get(QStringLiteral("/term:{}")));
    QVERIFY(session.settings.keysWithPrefix(QStringLiteral("quillory-cache:")).isEmpty());
    QVERIFY(!session.settings.contains(SchoolStore::storageKey));
    QVERIFY2(!session.school.currentTerm(), "the next user must not see this user's school");
    if (!online)
        QCOMPARE(m_server->requests().size(), requestsBefore);
    if (online) {
        const QList<RecordedRequest> signOuts = m_server->requestsTo("/staff/logout");
        QCOMPARE(signOuts.size(), 1);
        QCOMPARE(signOuts.first().method, QByteArray("POST"));
        // The request carries the refresh token and not the access token: for u1 the header reads
        // Bearer access-u1-refresh.
        QCOMPARE(signOuts.first().headers.value("authorization"), "Bearer " + refreshToken.toUtf8());
    }

    // So far only the running stores were checked. Fresh ones over the same files show that
    // nothing comes back from disk, and hydrate makes the cache load what it has.
    restart();
    QCoro::waitFor(m_session->cache.hydrate());
    QCOMPARE(m_session->cache.size(), 0);
    QCOMPARE(m_session->queue.getPendingCount(), 0);
    QVERIFY(!m_session->school.currentTerm());
}

void TestAuthStore::completePasswordUpdate()
{
    QJsonObject reply = parse(signInReply(QStringLiteral("u1"), QStringLiteral("a")));
    QJsonObject data = reply.value(QLatin1String("data")).toObject();
    data.insert(QStringLiteral("passwordUpdateRequired"), true);
    // toObject returned a copy, so the changed data has to be put back into the reply.
    reply.insert(QStringLiteral("data"), data);
    m_server->route("POST", "/staff/login", ScriptedResponse { 200, json(reply) });
    QVERIFY(
        QuilloryTest::waitFor(m_session->auth.login(QStringLiteral("a@b.c"), QStringLiteral("temp"))).ok());
    QCOMPARE(m_session->auth.user()->value(QLatin1String("passwordUpdateRequired")), QJsonValue(true));

    m_server->route("PUT", "/staff/update-password",
                    ScriptedResponse { 400, "{\"message\":\"Wrong password\"}" });
    const ApiResult refused = QuilloryTest::waitFor(
        m_session->auth.completePasswordUpdate(QStringLiteral("x"), QStringLiteral("y")));
    QCOMPARE(refused.error().status(), 400);
    // A refused change leaves the requirement standing. Clearing it earlier would let the user go
    // on with the temporary password.
    QCOMPARE(m_session->auth.user()->value(QLatin1String("passwordUpdateRequired")), QJsonValue(true));

    m_server->route("PUT", "/staff/update-password", ScriptedResponse { 200, "{\"message\":\"Updated\"}" });
    // Set up after the refused attempt, so the count of 1 below belongs to the successful one.
    QSignalSpy userChanged(&m_session->auth, &AuthStore::userChanged);
    QVERIFY(QuilloryTest::waitFor(
                m_session->auth.completePasswordUpdate(QStringLiteral("temp"), QStringLiteral("New-1")))
                .ok());

    // last, because the refused attempt was recorded on the same path.
    QCOMPARE(parse(m_server->requestsTo("/staff/update-password").last().body),
             QJsonObject({ { QStringLiteral("currentPassword"), QStringLiteral("temp") },
                           { QStringLiteral("newPassword"), QStringLiteral("New-1") } }));
    QCOMPARE(userChanged.size(), 1);
    QCOMPARE(m_session->auth.user()->value(QLatin1String("passwordUpdateRequired")), QJsonValue(false));
    // The saved copy must change as well, or a restart would ask for a new password again.
    QCOMPARE(
        parse(m_session->secret(AuthStore::userKey)->toUtf8()).value(QLatin1String("passwordUpdateRequired")),
        QJsonValue(false));
}

void TestAuthStore::refreshedTokensAreSaved()
{
    signIn(QStringLiteral("u1"));
    // Answers by token: access-u1 is refused and fresh-access is accepted. The read can succeed
    // only if the client refreshes and then sends it again with the new token.
    m_server->route("GET", "/student", [](const RecordedRequest &request) {
        return request.headers.value("authorization") == "Bearer fresh-access"
            ? ScriptedResponse { 200, "[]" }
            : ScriptedResponse { 401, "{\"message\":\"jwt expired\"}" };
    });
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse {
                        200, "{\"data\":{\"token\":\"fresh-access\",\"refresh_token\":\"fresh-refresh\"}}" });

    QVERIFY(QuilloryTest::waitFor(m_session->api.get(QStringLiteral("/student"))).ok());

    // Memory has the new token as soon as the read returns, while saving it may take longer, hence
    // the polling in the next two checks.
    QCOMPARE(m_session->auth.accessToken(), QStringLiteral("fresh-access"));
    QTRY_COMPARE(m_session->secret(AuthStore::tokenKey), QStringLiteral("fresh-access"));
    QTRY_COMPARE(m_session->secret(AuthStore::refreshTokenKey), QStringLiteral("fresh-refresh"));

    // Waiting for setTokens includes the saving, so plain comparisons are enough here.
    QCoro::waitFor(m_session->auth.setTokens(QStringLiteral("set-access"), QStringLiteral("set-refresh")));
    QCOMPARE(m_session->tokens.accessToken(), QStringLiteral("set-access"));
    QCOMPARE(m_session->secret(AuthStore::tokenKey), QStringLiteral("set-access"));
    QCOMPARE(m_session->secret(AuthStore::refreshTokenKey), QStringLiteral("set-refresh"));
}

void TestAuthStore::rejectedSessionKeepsUnsentWritesForTheSameUser_data()
{
    QTest::addColumn<QString>("nextUser");
    QTest::addColumn<int>("restoredWrites");
    // restoredWrites is how many of the two held writes return to the queue at the next sign-in.
    QTest::newRow("the same user signs in again") << QStringLiteral("u1") << 2;
    QTest::newRow("another user signs in: they stay held") << QStringLiteral("u2") << 0;
}

void TestAuthStore::rejectedSessionKeepsUnsentWritesForTheSameUser()
{
    QFETCH(QString, nextUser);
    QFETCH(int, restoredWrites);
    signIn(QStringLiteral("u1"));
    seedQueue(2);
    QCoro::waitFor(m_session->auth.initAuth());
    QVERIFY(m_session->auth.isAuthenticated());
    m_session->cache.put(QStringLiteral("/term:{}"), QJsonArray { 1 }, QStringLiteral("/term"));
    refuseTheSession();

    // The warning gives the number of writes kept, so it also proves that both were counted.
    QTest::ignoreMessage(QtWarningMsg,
                         "[authStore] The server ended the session; keeping 2 unsent changes on this "
                         "computer until the same user signs in again");
    QVERIFY(!QuilloryTest::waitFor(m_session->api.get(QStringLiteral("/student"))).ok());
    QTRY_VERIFY(!m_session->auth.isAuthenticated());

    // Signed out like any sign-out, except for the writes set aside for u1.
    QCOMPARE(m_session->queue.getPendingCount(), 0);
    for (const QString &key : sessionKeys)
        QVERIFY2(!m_session->secret(key), qPrintable(key));
    QVERIFY(!m_session->cache.get(QStringLiteral("/term:{}")));
    QVERIFY(!m_session->settings.contains(SchoolStore::storageKey));
    // Held writes live under a key that contains the user's id, away from the queue's own key.
    // That is how they stay out of another user's queue.
    const std::optional<QJsonObject> held = PersistedDocument::readState(
        m_session->settings, MutationQueue::heldStorageKeyFor(QStringLiteral("u1")));
    QVERIFY(held);
    QCOMPARE(held->value(QLatin1String("userId")).toString(), QStringLiteral("u1"));
    QCOMPARE(held->value(QLatin1String("mutations")).toArray().size(), 2);

    restart();
    QCoro::waitFor(m_session->auth.initAuth());
    QVERIFY(!m_session->auth.isAuthenticated());
    // Starting without a session must not bring the writes back: they need their owner, not just a
    // restart.
    QCOMPARE(m_session->queue.getPendingCount(), 0);
    // Attached after the restart and before the sign-in, because signIn keeps the same session and
    // its queue.
    QSignalSpy queueChanged(&m_session->queue, &MutationQueue::mutationsChanged);
    signIn(nextUser);

    QCOMPARE(m_session->queue.getPendingCount(), restoredWrites);
    // Both writes come back in one step with one signal. With nothing to restore the queue stays
    // silent.
    QCOMPARE(queueChanged.size(), restoredWrites > 0 ? 1 : 0);
    // Once restored, the held entry is removed, or the same writes would return a second time. For
    // u2 it stays in place.
    QCOMPARE(m_session->settings.contains(MutationQueue::heldStorageKeyFor(QStringLiteral("u1"))),
             restoredWrites == 0);
    // Of the 2 held writes, 2 return for u1 and leave 0; none return for u2 and leave 2.
    QCOMPARE(m_session->queue.heldForOtherAccounts(), 2 - restoredWrites);
    if (restoredWrites > 0) {
        const QList<QueuedMutation> &mutations = m_session->queue.mutations();
        // Compared whole, so ids, times and payloads must survive being held, and the order must
        // too.
        QCOMPARE(mutations.first().toJson(), queuedWrite(1));
        QCOMPARE(mutations.last().toJson(), queuedWrite(2));
    }
    // The restored queue must be on disk already, since its held entry is gone and a crash here
    // would otherwise lose the writes.
    restart();
    QCOMPARE(m_session->queue.getPendingCount(), restoredWrites);

    // The next pass sends them, in order, with the new session's token.
    QCoro::waitFor(m_session->auth.initAuth());
    m_server->route("PUT", "/attendance/register", ScriptedResponse { 200, "{\"data\":{}}" });
    const QueuePassCounts sent = QuilloryTest::waitFor(m_session->queue.processQueue(m_session->api));
    QCOMPARE(sent.success, restoredWrites);
    const QList<RecordedRequest> replayed = m_server->requestsTo("/attendance/register");
    QCOMPARE(replayed.size(), restoredWrites);
    for (qsizetype index = 0; index < replayed.size(); ++index) {
        // The request at index 0 must carry day 1 and the next one day 2. For u2 nothing was sent
        // and the loop does not run.
        QCOMPARE(parse(replayed.at(index).body),
                 queuedWrite(int(index) + 1).value(QLatin1String("payload")).toObject());
        QCOMPARE(replayed.at(index).headers.value("authorization"),
                 QByteArray("Bearer access-") + nextUser.toLatin1());
    }
}

// Affects the next read of /student: its 401 makes the client ask for new tokens, and the 401
// there leaves no way to go on. A refused read alone would not end the session.
void TestAuthStore::refuseTheSession()
{
    m_server->route("GET", "/student", ScriptedResponse { 401, "{\"message\":\"jwt expired\"}" });
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse { 401, "{\"message\":\"jwt expired\"}" });
}

// The days of the attendance registers the server received, in the order it received them.
QList<int> TestAuthStore::replayedDays() const
{
    // Requests from before a restart are included, since the server outlives the session. A write
    // that was sent twice appears twice.
    QList<int> days;
    for (const RecordedRequest &request : m_server->requestsTo("/attendance/register"))
        days.append(parse(request.body).value(QLatin1String("day")).toInt());
    return days;
}

void TestAuthStore::heldWritesOutlastOtherAccounts()
{
    signIn(QStringLiteral("u1"));
    seedQueue(2);
    QCoro::waitFor(m_session->auth.initAuth());
    refuseTheSession();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("The server ended the session")));
    QVERIFY(!QuilloryTest::waitFor(m_session->api.get(QStringLiteral("/student"))).ok());
    QTRY_VERIFY(!m_session->auth.isAuthenticated());

    // Another account comes and goes, its own queue dropped at its own sign-out, and the
    // offline demonstration after it: the writes wait for u1 through all of it and restarts.
    restart();
    QCoro::waitFor(m_session->auth.initAuth());
    signIn(QStringLiteral("u2"));
    // u2 starts with an empty queue, and the held count only says that somebody else's writes are
    // waiting.
    QCOMPARE(m_session->queue.getPendingCount(), 0);
    QCOMPARE(m_session->queue.heldForOtherAccounts(), 2);
    // In offline mode the sign-out sends nothing, so it needs no route.
    m_session->school.setOfflineMode(true);
    QCoro::waitFor(m_session->auth.logout());
    QCoro::waitFor(m_session->auth.demoLogin());
    // The sign-out of u2 dropped the queue of u2 alone. Clearing held writes there would lose the
    // work of u1.
    QCOMPARE(m_session->queue.heldForOtherAccounts(), 2);
    QCoro::waitFor(m_session->auth.logout());
    restart();
    QCOMPARE(m_session->queue.heldForOtherAccounts(), 2);

    signIn(QStringLiteral("u1"));
    // The count covers other accounts, so it falls to 0 as soon as u1 is the one signed in and
    // owns the writes again.
    QCOMPARE(m_session->queue.heldForOtherAccounts(), 0);
    const QList<QueuedMutation> &mutations = m_session->queue.mutations();
    QCOMPARE(mutations.size(), 2);
    QCOMPARE(mutations.first().toJson(), queuedWrite(1));
    QCOMPARE(mutations.last().toJson(), queuedWrite(2));
}

void TestAuthStore::rejectedSessionDuringReplayHoldsTheRestInOrder()
{
    signIn(QStringLiteral("u1"));
    seedQueue(3);
    QCoro::waitFor(m_session->auth.initAuth());
    // The first write goes through; the session ends while the second is being sent.
    m_server->route("PUT", "/attendance/register", [this](const RecordedRequest &) {
        // The server records a request before it asks for the answer, so the first write already
        // sees a size of 1 and is accepted; the second sees 2 and is refused.
        return m_server->requestsTo("/attendance/register").size() == 1
            ? ScriptedResponse { 200, "{\"data\":{}}" }
            : ScriptedResponse { 401, "{\"message\":\"jwt expired\"}" };
    });
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse { 401, "{\"message\":\"jwt expired\"}" });
    // The two kept are write 2, refused on its way, and write 3, not sent yet.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("keeping 2 unsent changes")));

    const QueuePassCounts pass = QuilloryTest::waitFor(m_session->queue.processQueue(m_session->api));

    QCOMPARE(pass.success, 1);
    // The refused write does not count as failed: the session was at fault and not the write, so
    // it is kept for another try.
    QCOMPARE(pass.failed, 0);
    QTRY_VERIFY(!m_session->auth.isAuthenticated());
    // Day 3 is missing because the pass stops once the session has ended.
    QCOMPARE(replayedDays(), (QList<int> { 1, 2 }));
    QVERIFY(m_session->queue.mutations().isEmpty());

    restart();
    m_server->route("PUT", "/attendance/register", ScriptedResponse { 200, "{\"data\":{}}" });
    signIn(QStringLiteral("u1"));
    QCOMPARE(m_session->queue.mutations().size(), 2);
    // Write 2 was being sent when the session ended. It has to come back as pending, like write 3,
    // to be picked up by the next pass.
    for (const QueuedMutation &mutation : m_session->queue.mutations())
        QCOMPARE(mutation.status, MutationStatus::Pending);
    const QueuePassCounts replay = QuilloryTest::waitFor(m_session->queue.processQueue(m_session->api));
    QCOMPARE(replay.success, 2);
    // The first 1 and 2 are from the earlier pass and the last 2 and 3 from this one. Write 1 was
    // accepted before and is not repeated.
    QCOMPARE(replayedDays(), (QList<int> { 1, 2, 2, 3 }));
    QVERIFY(m_session->queue.mutations().isEmpty());
}

void TestAuthStore::writeAcceptedAfterItsSessionEndedIsNotReplayed()
{
    signIn(QStringLiteral("u1"));
    seedQueue(1);
    QCoro::waitFor(m_session->auth.initAuth());
    ScriptedResponse slowAcceptance { 200, "{\"data\":{}}" };
    // The delay leaves time for the read, the refused refresh and the sign-out to finish while the
    // write is still waiting for its answer.
    slowAcceptance.delayMs = 600;
    m_server->route("PUT", "/attendance/register", slowAcceptance);
    refuseTheSession();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("keeping 1 unsent changes")));

    // A read ends the session while the write is on its way; the server then accepts the write.
    auto replaying = m_session->queue.processQueue(m_session->api);
    // Makes sure the write has reached the server before the session is ended; otherwise it would
    // be held as one not sent.
    QTRY_COMPARE(m_server->requestsTo("/attendance/register").size(), 1);
    QVERIFY(!QuilloryTest::waitFor(m_session->api.get(QStringLiteral("/student"))).ok());
    QTRY_VERIFY(!m_session->auth.isAuthenticated());
    // The task is moved because waiting for it uses it up. The pass still reports the late
    // acceptance as a success.
    QCOMPARE(QuilloryTest::waitFor(std::move(replaying)).success, 1);

    // The write was set aside when the session ended, as the warning says, and must be taken out
    // again once its acceptance arrives. Otherwise u1 would send it a second time after signing
    // in.
    QCOMPARE(m_session->queue.heldForOtherAccounts(), 0);
    restart();
    signIn(QStringLiteral("u1"));
    QVERIFY(m_session->queue.mutations().isEmpty());
    // One request in total, over both sessions.
    QCOMPARE(replayedDays(), QList<int> { 1 });
}

void TestAuthStore::writeUnansweredAfterItsSessionEndedWaitsForItsOwner()
{
    ForwardingProxy proxy;
    QVERIFY(proxy.listen());
    proxy.setUpstreamPort(m_server->port());
    // The session made in init talks to the server directly. It is replaced by one over the same
    // folder that goes through the proxy, so that replies can be lost on the way.
    m_session.reset();
    m_session = std::make_unique<Session>(*m_folder, proxy.apiBaseUrl());
    signIn(QStringLiteral("u1"));
    ScriptedResponse slow { 201, "{\"data\":{}}" };
    slow.delayMs = 600;
    m_server->route("POST", "/section/create", slow);
    // The server receives the write and answers it, but the client does not learn of it. That is
    // what separates this case from the accepted write in the test before.
    proxy.loseRepliesTo("/section/create");
    refuseTheSession();

    // The session ends while the write waits for its reply, which is then lost.
    const WriteDescriptor section { QStringLiteral("general"), QStringLiteral("CREATE"), "POST",
                                    QStringLiteral("/section/create"),
                                    QJsonObject { { QStringLiteral("name"), QStringLiteral("Evening") } } };
    auto writing = m_session->queue.run(m_session->api, section);
    // The write must be on its way before the read ends the session.
    QTRY_COMPARE(m_server->requestsTo("/section/create").size(), 1);
    QVERIFY(!QuilloryTest::waitFor(m_session->api.get(QStringLiteral("/student"))).ok());
    QTRY_VERIFY(!m_session->auth.isAuthenticated());
    const WriteResult written = QuilloryTest::waitFor(std::move(writing));

    QVERIFY(proxy.lostReplies() >= 1);
    // Without an answer nobody can say whether the write was accepted, so it counts as pending and
    // not as failed.
    QVERIFY(written.ok() && written.value().pending);
    QVERIFY(m_session->queue.mutations().isEmpty());
    // Ending up in the ordinary queue would make it the next user's write. It goes to the held
    // writes of u1 although the session was over by the time the reply was lost.
    QCOMPARE(m_session->queue.heldForOtherAccounts(), 1);
    // From here on the session talks to the server directly, because restart uses the server's own
    // address.
    restart();
    signIn(QStringLiteral("u2"));
    QVERIFY(m_session->queue.mutations().isEmpty());
    m_session->school.setOfflineMode(true);
    QCoro::waitFor(m_session->auth.logout());
    signIn(QStringLiteral("u1"));
    QCOMPARE(m_session->queue.mutations().size(), 1);
    // The id handed to the caller at the time still names the write after two restarts of the
    // queue's owner, so it can be followed to its end.
    QCOMPARE(m_session->queue.mutations().first().localId, written.value().localId);
}

void TestAuthStore::readsOfAnEndedSessionStayOutOfTheCache_data()
{
    QTest::addColumn<int>("status");
    // Both answers arrive after the sign-out. A 200 could put the data of u1 into the cache, and a
    // 401 could start a refresh in the session of u2.
    QTest::newRow("answered") << 200;
    QTest::newRow("refused as unauthorised") << 401;
}

void TestAuthStore::readsOfAnEndedSessionStayOutOfTheCache()
{
    QFETCH(int, status);
    signIn(QStringLiteral("u1"));
    ScriptedResponse held { status, "{\"data\":[{\"_id\":\"s1\",\"firstName\":\"Ada\"}]}" };
    // Long enough for a complete sign-out and sign-in to happen before the reply.
    held.delayMs = 1000;
    m_server->route("GET", "/student", held);
    // The refresh would succeed here, so a client that wrongly tried it would replace the token of
    // u2 with "refreshed", and the checks below would notice.
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse { 200, "{\"data\":{\"token\":\"refreshed\"}}" });

    // u1 signs out and u2 signs in while u1's read is still on its way.
    auto reading = m_session->api.get(QStringLiteral("/student"));
    // The request has to be sent with the session of u1 before that session ends.
    QTRY_COMPARE(m_server->requestsTo("/student").size(), 1);
    QCoro::waitFor(m_session->auth.logout());
    signIn(QStringLiteral("u2"));
    QVERIFY2(!reading.isReady(), "the reply must arrive after the sign-out for this test to mean anything");
    // The result is not checked, since it differs between the rows. Only what the late reply
    // leaves behind matters.
    QuilloryTest::waitFor(std::move(reading));

    QCOMPARE(m_session->cache.size(), 0);
    QCOMPARE(m_server->requestsTo("/staff/refresh-access-token").size(), 0);
    // The read was not sent again on behalf of u2.
    QCOMPARE(m_server->requestsTo("/student").size(), 1);
    QCOMPARE(m_session->tokens.accessToken(), QStringLiteral("access-u2"));
    restart();
    // Loads the cache from disk, so a reply that was written to the file but not kept in memory
    // would be found too.
    QCoro::waitFor(m_session->cache.hydrate());
    QCOMPARE(m_session->cache.size(), 0);
}

QTEST_GUILESS_MAIN(TestAuthStore)
#include "tst_authstore.moc"
