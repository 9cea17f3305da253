// Sign-in, token refresh and rotation, sign-out, token expiry, public paths, the temporary
// password and the password change, against the real server binary.
#include "demoserver.h"
#include "storage/database.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Uses up the token when the answer is 200, because each successful refresh replaces it. Ask once
// per token, and put this after anything else that needs the token to be live.
int refreshStatus(const DemoServer &server, const QString &refreshToken)
{
    return server.api().get(u"/staff/refresh-access-token"_s, refreshToken).status;
}

} // namespace

// The tests share one server and its accounts, and run in the order declared. Those that change a
// password or a staff row use an account of their own, such as counselor or proprietor, so that
// sign-ins with the standard test password keep working elsewhere. The expiry test starts a second
// server, as its short lifetimes would break the others.
class ServerAuthTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void signInReturnsTokensAndUserRecord();
    void signInIgnoresEmailLetterCase();
    void signInRefusesWrongPair_data();
    void signInRefusesWrongPair();
    void signInRefusesMalformedBody_data();
    void signInRefusesMalformedBody();

    void refreshIssuesWorkingTokens();
    void refreshRefusesOtherTokens_data();
    void refreshRefusesOtherTokens();
    void refreshTokenIsSingleUse();
    void signOutEndsTheSignIn();
    void resetAndDeactivationEndEverySignIn_data();
    void resetAndDeactivationEndEverySignIn();

    void protectedPathsNeedAValidToken_data();
    void protectedPathsNeedAValidToken();
    void publicPathsAnswerWithoutToken_data();
    void publicPathsAnswerWithoutToken();

    // Must stay ahead of passwordChangeClearsTheRequirement: both use the newcomer's account, and
    // after the change its first password no longer signs in.
    void temporaryPasswordReachesOnlyThePasswordChange_data();
    void temporaryPasswordReachesOnlyThePasswordChange();
    void passwordChangeClearsTheRequirement();
    void passwordChangeEndsOtherSignIns();
    void passwordChangeRefusesBadInput_data();
    void passwordChangeRefusesBadInput();

    void expiredTokensAreRefused();

private:
    DemoServer m_server;
};

void ServerAuthTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
}

// A clean exit is checked last, so a crash during any of the tests shows up here.
void ServerAuthTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

void ServerAuthTest::signInReturnsTokensAndUserRecord()
{
    const QString email = m_server.emailFor(u"director"_s);
    const ServerReply reply = m_server.api().post(
        u"/staff/login"_s, json({ { u"email"_s, email }, { u"password"_s, DemoServer::testPassword() } }));
    QCOMPARE(reply.status, 200);
    QVERIFY(!reply.at(u"data.token"_s).toString().isEmpty());
    QVERIFY(!reply.at(u"data.refresh_token"_s).toString().isEmpty());
    // The two tokens must differ, since each is accepted for its own purpose only; later tests
    // offer one in place of the other and expect 401.
    QVERIFY(reply.at(u"data.token"_s) != reply.at(u"data.refresh_token"_s));
    QCOMPARE(reply.at(u"data.staffMember.email"_s).toString(), email);
    QCOMPARE(reply.at(u"data.staffMember.staffType"_s).toString(), u"director"_s);
    QVERIFY(!reply.at(u"data.staffMember._id"_s).toString().isEmpty());
    QVERIFY(!reply.at(u"data.staffMember.school.schoolName"_s).toString().isEmpty());
    QVERIFY(reply.at(u"data.staffMember.permissions"_s).isArray());
    QCOMPARE(reply.at(u"data.passwordUpdateRequired"_s), QJsonValue(false));
    QVERIFY(reply.at(u"data.noOfCa"_s).isDouble());
    // The raw bytes are searched instead of the parsed record, so a hash would be found at
    // whatever depth or under whatever key it appeared.
    QVERIFY2(!reply.raw.contains("password_hash") && !reply.raw.contains("$argon2"),
             "a sign-in reply must never carry the password hash");

    // Proves that the token works and belongs to the same person. This reply is read both under
    // "staffMember" and under "data", so both keys must be present.
    const ServerReply me = m_server.api().get(u"/staff/me"_s, reply.at(u"data.token"_s).toString());
    QCOMPARE(me.status, 200);
    QCOMPARE(me.at(u"staffMember.email"_s).toString(), email);
    QCOMPARE(me.at(u"data._id"_s), reply.at(u"data.staffMember._id"_s));
}

// The address is sent in capitals with spaces around it, as someone might type it, and must still
// find the account.
void ServerAuthTest::signInIgnoresEmailLetterCase()
{
    const QString email = m_server.emailFor(u"teacher"_s).toUpper();
    QVERIFY(!m_server.signIn(u"  "_s + email + u" "_s).value(u"token"_s).toString().isEmpty());
}

// The second row differs from the right password by letter case alone, which holds as long as the
// test password contains a lower-case letter.
void ServerAuthTest::signInRefusesWrongPair_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << m_server.emailFor(u"director"_s) << u"not-the-password"_s;
    QTest::newRow("password in other case")
        << m_server.emailFor(u"director"_s) << DemoServer::testPassword().toUpper();
    QTest::newRow("unknown email") << u"nobody@nowhere.example"_s << DemoServer::testPassword();
}

void ServerAuthTest::signInRefusesWrongPair()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    const ServerReply reply = m_server.api().post(
        u"/staff/login"_s, json({ { u"email"_s, email }, { u"password"_s, password } }));
    QCOMPARE(reply.status, 401);
    // An unknown address and a wrong password get the very same status and text, so the reply does
    // not tell a stranger which addresses have accounts.
    QCOMPARE(reply.message(), u"Incorrect email or password."_s);
    QVERIFY(!reply.body.contains(u"data"_s));
}

// The second column is a word the message must contain: "JSON" when the body is not a JSON record,
// otherwise the name of the field at fault. The empty record lacks both fields and must name at
// least the email. A password that is null or a nested record counts as malformed, not as a wrong
// password, so 400 is expected and not 401.
void ServerAuthTest::signInRefusesMalformedBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("not json") << QByteArray("email=a&password=b") << u"JSON"_s;
    QTest::newRow("json list") << QByteArray(R"(["a","b"])") << u"JSON"_s;
    QTest::newRow("empty record") << QByteArray("{}") << u"email"_s;
    QTest::newRow("email a number") << QByteArray(R"({"email":42,"password":"x"})") << u"email"_s;
    QTest::newRow("password missing") << QByteArray(R"({"email":"a@b.example"})") << u"password"_s;
    QTest::newRow("password null") << QByteArray(R"({"email":"a@b.example","password":null})")
                                   << u"password"_s;
    QTest::newRow("password a record")
        << QByteArray(R"({"email":"a@b.example","password":{"$ne":""}})") << u"password"_s;
}

void ServerAuthTest::signInRefusesMalformedBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, mentions);
    const ServerReply reply = m_server.api().post(u"/staff/login"_s, body);
    QCOMPARE(reply.status, 400);
    QVERIFY2(reply.message().contains(mentions), qPrintable(reply.message()));
}

void ServerAuthTest::refreshIssuesWorkingTokens()
{
    // A new sign-in gives this test a refresh token that no other test has spent.
    const QJsonObject session = m_server.signIn(m_server.emailFor(u"finance-officer"_s));
    const ServerReply refreshed
        = m_server.api().get(u"/staff/refresh-access-token"_s, session.value(u"refresh_token"_s).toString());
    QCOMPARE(refreshed.status, 200);
    const QString access = refreshed.at(u"data.token"_s).toString();
    const QString refresh = refreshed.at(u"data.refresh_token"_s).toString();
    // A refresh must hand out a new access token; returning the old one would not extend the
    // session.
    QVERIFY(!access.isEmpty() && access != session.value(u"token"_s).toString());
    QCOMPARE(m_server.api().get(u"/staff/me"_s, access).status, 200);
    // Spends the new refresh token as well, to show that the chain can go on past one refresh.
    QCOMPARE(m_server.api().get(u"/staff/refresh-access-token"_s, refresh).status, 200);
}

void ServerAuthTest::refreshRefusesOtherTokens_data()
{
    // One sign-in supplies the rows that need real tokens, as this function runs once before them
    // all.
    const QJsonObject session = m_server.signIn(m_server.emailFor(u"teacher"_s));
    QString tampered = session.value(u"refresh_token"_s).toString();
    // Changes the fourth character whatever it is: "x" becomes "A", and "A" becomes "B". Writing
    // "A" every time would leave some tokens as they were, and the row would then fail at random.
    tampered[3] = tampered[3] == u'A' ? u'B' : u'A';
    QTest::addColumn<QString>("token");
    QTest::newRow("no token") << QString();
    // A genuine, live token of the wrong kind: it must not be enough to obtain new tokens.
    QTest::newRow("access token") << session.value(u"token"_s).toString();
    QTest::newRow("tampered refresh token") << tampered;
    QTest::newRow("placeholder text") << u"offline-demo-refresh-token"_s;
}

void ServerAuthTest::refreshRefusesOtherTokens()
{
    QFETCH(QString, token);
    const ServerReply reply = m_server.api().get(u"/staff/refresh-access-token"_s, token);
    QCOMPARE(reply.status, 401);
    QVERIFY(!reply.message().isEmpty());
}

// Follows one sign-in through a refresh and then a replay of the old token. The replay must end
// the whole sign-in, so the newer token fails too although it was never used.
void ServerAuthTest::refreshTokenIsSingleUse()
{
    const QJsonObject session = m_server.signIn(m_server.emailFor(u"exam-officer"_s));
    const QString first = session.value(u"refresh_token"_s).toString();
    const ServerReply refreshed = m_server.api().get(u"/staff/refresh-access-token"_s, first);
    QCOMPARE(refreshed.status, 200);
    const QString second = refreshed.at(u"data.refresh_token"_s).toString();
    QVERIFY(!second.isEmpty() && second != first);

    // The replay has to come before the check of the second token. The other way round, the second
    // token would still be good and would be spent by the check.
    QCOMPARE(refreshStatus(m_server, first), 401);
    // The spent token came back, so a copy is loose: the sign-in it belongs to is over.
    QCOMPARE(refreshStatus(m_server, second), 401);
    // Only the one sign-in is ended; the account is not locked.
    QVERIFY2(!m_server.signIn(m_server.emailFor(u"exam-officer"_s)).isEmpty(),
             "the account itself still signs in");
}

void ServerAuthTest::signOutEndsTheSignIn()
{
    const QString email = m_server.emailFor(u"admin-officer"_s);
    // Two sign-ins to one account, as from two devices, so the test can tell ending one from
    // ending both.
    const QString signedOut = m_server.signIn(email).value(u"refresh_token"_s).toString();
    const QString elsewhere = m_server.signIn(email).value(u"refresh_token"_s).toString();

    const ServerReply reply = m_server.api().post(u"/staff/logout"_s, {}, signedOut);
    QCOMPARE(reply.status, 200);
    QCOMPARE(refreshStatus(m_server, signedOut), 401);
    QCOMPARE(refreshStatus(m_server, elsewhere), 200);
    // Signing out again with an ended token, or with text that is no token, still answers 200: a
    // client can drop its session without handling an error.
    QCOMPARE(m_server.api().post(u"/staff/logout"_s, {}, signedOut).status, 200);
    QCOMPARE(m_server.api().post(u"/staff/logout"_s, {}, u"a.b"_s).status, 200);
}

void ServerAuthTest::resetAndDeactivationEndEverySignIn_data()
{
    // The server has no route for these yet; the school's tools change the staff row, as a
    // head's reset or deactivation will.
    QTest::addColumn<QString>("staffType");
    QTest::addColumn<QString>("change");
    // This overwrites the stored hash, so the row takes an account that no other test here signs
    // in to.
    QTest::newRow("password reset to a temporary one")
        << u"non-academic"_s
        << u"UPDATE staff SET password_hash = 'reset', password_update_required = 1 WHERE email = ?"_s;
    // The account is active again at the end, so a refused refresh cannot be explained by its
    // present status: the deactivation itself must have ended the sign-in.
    QTest::newRow("deactivated, then active again")
        << u"proprietor"_s
        << u"UPDATE staff SET status = 'inactive' WHERE email = ?; "
           "UPDATE staff SET status = 'active' WHERE email = ?"_s;
}

// Signs in, changes the staff row directly in the database, then tries the refresh token issued
// before the change.
void ServerAuthTest::resetAndDeactivationEndEverySignIn()
{
    QFETCH(QString, staffType);
    QFETCH(QString, change);
    const QString email = m_server.emailFor(staffType);
    const QString refresh = m_server.signIn(email).value(u"refresh_token"_s).toString();
    QVERIFY(!refresh.isEmpty());
    {
        // Opens the database file that the running server uses. The enclosing block destroys the
        // object, and with it this second connection, before the server is asked again.
        Database database(QDir(m_server.dataDir()).filePath(u"quillory.db"_s));
        // A row may hold several statements separated by a semicolon and a space; "deactivated,
        // then active again" splits into two. Each runs with the email as its one bound value, so
        // each needs exactly one placeholder.
        for (const QString &statement : change.split(u"; "_s))
            database.execute(statement.toStdString(), { email });
    }
    QCOMPARE(refreshStatus(m_server, refresh), 401);
}

// Five paths with three bad tokens each make fifteen rows. The path that does not exist is among
// them on purpose: it must answer 401 and not 404, so a caller without a valid token cannot find
// out which paths exist.
void ServerAuthTest::protectedPathsNeedAValidToken_data()
{
    const QString refresh
        = m_server.signIn(m_server.emailFor(u"director"_s)).value(u"refresh_token"_s).toString();
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    for (const QString &path : { u"/staff/me"_s, u"/student?limit=500"_s, u"/schools/dashboard/overview"_s,
                                 u"/expenses?limit=200"_s, u"/no-such-path"_s }) {
        QTest::addRow("%s without token", qPrintable(path)) << path << QString();
        QTest::addRow("%s with refresh token", qPrintable(path)) << path << refresh;
        QTest::addRow("%s with garbage", qPrintable(path)) << path << u"a.b"_s;
    }
}

void ServerAuthTest::protectedPathsNeedAValidToken()
{
    QFETCH(QString, path);
    QFETCH(QString, token);
    const ServerReply reply = m_server.api().get(path, token);
    QCOMPARE(reply.status, 401);
    QVERIFY(!reply.message().isEmpty());
}

// The expected status is the handler's own verdict on the body: 400 for a reset request with
// nothing in it, 401 for a sign-in that does not match.
void ServerAuthTest::publicPathsAnswerWithoutToken_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("probe") << u"GET"_s << u"/test"_s << QByteArray() << 200;
    QTest::newRow("probe at the origin") << u"GET"_s << u"//test"_s << QByteArray() << 200;
    QTest::newRow("sign-in") << u"POST"_s << u"/staff/login"_s
                             << QByteArray(R"({"email":"x@y.example","password":"z"})") << 401;
    QTest::newRow("forgotten password")
        << u"POST"_s << u"/staff/forget-password"_s << QByteArray(R"({"email":"x@y.example"})") << 200;
    QTest::newRow("reset code") << u"POST"_s << u"/staff/verify-email-otp"_s << QByteArray("{}") << 400;
    QTest::newRow("password reset") << u"POST"_s << u"/staff/reset-password"_s << QByteArray("{}") << 400;
}

void ServerAuthTest::publicPathsAnswerWithoutToken()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // Rows are either GET or POST; anything but "GET" is sent as a POST with the row's body.
    const ServerReply reply = method == u"GET"_s ? m_server.api().get(path) : m_server.api().post(path, body);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.message().isEmpty());
    // Status alone is not enough, because a failed sign-in and a missing token both give 401. The
    // text tells them apart.
    QVERIFY2(reply.message() != u"Your session has expired. Please sign in again."_s,
             "a public path must be answered by its own handler");
}

// While the first password is in force, the user's own record stays readable and the other paths
// listed here answer 403.
void ServerAuthTest::temporaryPasswordReachesOnlyThePasswordChange_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("own record") << u"/staff/me"_s << 200;
    QTest::newRow("students") << u"/student?limit=1000"_s << 403;
    QTest::newRow("school") << u"/schools/director/school"_s << 403;
    QTest::newRow("settings") << u"/school-settings"_s << 403;
    QTest::newRow("current term") << u"/staff/last-term-session"_s << 403;
    QTest::newRow("staff directory") << u"/staff?limit=300"_s << 403;
}

void ServerAuthTest::temporaryPasswordReachesOnlyThePasswordChange()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    // Each row signs in afresh with the standard test password, which works only while the
    // newcomer has not changed it.
    const QString token = m_server.signIn(m_server.emailOfNewcomer()).value(u"token"_s).toString();
    QVERIFY(!token.isEmpty());
    const ServerReply reply = m_server.api().get(path, token);
    QCOMPARE(reply.status, status);
    // The refusal must tell the user what to do; the allowed path has no such message to check.
    if (status == 403)
        QVERIFY2(reply.message().contains(u"new password"_s), qPrintable(reply.message()));
}

void ServerAuthTest::passwordChangeClearsTheRequirement()
{
    const QString newcomer = m_server.emailOfNewcomer();
    QVERIFY2(!newcomer.isEmpty(), "the demo needs an account that must change its password");
    const QJsonObject session = m_server.signIn(newcomer);
    // Checked before the change, so that the later false is known to be a result of it.
    QCOMPARE(session.value(u"passwordUpdateRequired"_s), QJsonValue(true));
    const QString token = session.value(u"token"_s).toString();

    const QString chosen = u"a-new-password-2026"_s;
    const ServerReply changed = m_server.api().put(
        u"/staff/update-password"_s,
        json({ { u"currentPassword"_s, DemoServer::testPassword() }, { u"newPassword"_s, chosen } }), token);
    QCOMPARE(changed.status, 200);
    QVERIFY(!changed.message().isEmpty());

    // The same token is used after the change: the restriction is lifted at once, without a new
    // sign-in. The student list, refused in the test before, now answers 200.
    QCOMPARE(m_server.api().get(u"/staff/me"_s, token).at(u"data.passwordUpdateRequired"_s),
             QJsonValue(false));
    QCOMPARE(m_server.api().get(u"/student?limit=5"_s, token).status, 200);
    // The first password must stop working, and the chosen one must sign in without asking for
    // another change.
    QVERIFY(m_server.signIn(newcomer).isEmpty());
    const QJsonObject again = m_server.signIn(newcomer, chosen);
    QCOMPARE(again.value(u"passwordUpdateRequired"_s), QJsonValue(false));
}

// Changing a password ends the account's other sign-ins but keeps the one that made the change, so
// the user is not thrown out on the device in hand.
void ServerAuthTest::passwordChangeEndsOtherSignIns()
{
    const QString email = m_server.emailFor(u"counselor"_s);
    const QJsonObject changing = m_server.signIn(email);
    const QString elsewhere = m_server.signIn(email).value(u"refresh_token"_s).toString();
    const ServerReply changed
        = m_server.api().put(u"/staff/update-password"_s,
                             json({ { u"currentPassword"_s, DemoServer::testPassword() },
                                    { u"newPassword"_s, u"counsel-2026-x"_s } }),
                             changing.value(u"token"_s).toString());
    QCOMPARE(changed.status, 200);
    QCOMPARE(refreshStatus(m_server, elsewhere), 401);
    QCOMPARE(refreshStatus(m_server, changing.value(u"refresh_token"_s).toString()), 200);
}

// A wrong current password belongs here with the malformed bodies: it answers 400, not the 401
// that a client would take for an ended session. The last row is written as raw text to send the
// new password as a number.
void ServerAuthTest::passwordChangeRefusesBadInput_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("wrong current password")
        << json({ { u"currentPassword"_s, u"nope-nope-nope"_s }, { u"newPassword"_s, u"long-enough-1"_s } });
    QTest::newRow("new password too short")
        << json({ { u"currentPassword"_s, DemoServer::testPassword() }, { u"newPassword"_s, u"short"_s } });
    QTest::newRow("new password missing") << json({ { u"currentPassword"_s, DemoServer::testPassword() } });
    QTest::newRow("new password a number") << QByteArray(R"({"currentPassword":"x","newPassword":12345678})");
}

void ServerAuthTest::passwordChangeRefusesBadInput()
{
    QFETCH(QByteArray, body);
    const QString token = m_server.tokenFor(u"librarian"_s);
    const ServerReply reply = m_server.api().put(u"/staff/update-password"_s, body, token);
    QCOMPARE(reply.status, 400);
    QVERIFY(!reply.message().isEmpty());
    // Signs in with the old password after each refusal, which would fail if the server had stored
    // the new one before checking it.
    QVERIFY2(!m_server.signIn(m_server.emailFor(u"librarian"_s)).isEmpty(),
             "a refused change keeps the password");
}

// Runs a server of its own where access tokens last one second and a sign-in four. The access
// token must lapse first, the refresh token must still work after that, and the refreshed token
// must end with the original sign-in.
void ServerAuthTest::expiredTokensAreRefused()
{
    DemoServer shortLived;
    QVERIFY2(shortLived.start({ u"--access-token-ttl"_s, u"1"_s, u"--refresh-token-ttl"_s, u"4"_s }),
             qPrintable(shortLived.log()));
    // Read before signing in, so the sign-in happens at this second or a little later. If it falls
    // in the next one, its four seconds end at signedInAt + 5.
    const qint64 signedInAt = QDateTime::currentSecsSinceEpoch();
    const QJsonObject session = shortLived.signIn(shortLived.emailFor(u"principal"_s));
    const QString access = session.value(u"token"_s).toString();
    QCOMPARE(shortLived.api().get(u"/staff/me"_s, access).status, 200);
    // Expiry is counted in whole seconds: a little over the lifetime must have passed.
    QTRY_COMPARE_WITH_TIMEOUT(shortLived.api().get(u"/staff/me"_s, access).status, 401, 5000);

    // Puts the refresh at least two seconds in, so a lifetime counted anew from it would reach 2 +
    // 4 = 6. Refreshing at once would make both ends fall together, and the last check could not
    // tell a fixed lifetime from a renewed one.
    QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() >= signedInAt + 2);
    const ServerReply refreshed = shortLived.api().get(u"/staff/refresh-access-token"_s,
                                                       session.value(u"refresh_token"_s).toString());
    QCOMPARE(refreshed.status, 200);
    // The new refresh token would last until at least signedInAt + 6 if each use started a
    // new lifetime; the sign-in's own lifetime ends by signedInAt + 5.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() >= signedInAt + 5, 6000);
    QCOMPARE(refreshStatus(shortLived, refreshed.at(u"data.refresh_token"_s).toString()), 401);
    // cleanupTestCase stops the shared server only, so this one is ended here and its exit code
    // checked too.
    QCOMPARE(shortLived.terminate(), 0);
}

// Supplies main() with a QCoreApplication, so the tests have an event loop but need no display.
QTEST_GUILESS_MAIN(ServerAuthTest)
#include "tst_serverauth.moc"
