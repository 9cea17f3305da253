/*
 * Drives the sign-in and password screens with real key and mouse events against a local scripted
 * server, then checks three sides: what the screen shows, what the auth store and the queue hold,
 * and what the server received. Each test starts with a fresh server and fresh stores over one
 * shared temporary folder, which is emptied in between. A test sets its routes before it acts, and
 * since replies arrive through the event loop, their effects are awaited with the QTRY macros,
 * while checks made in the form itself can be compared at once.
 */
#include "core/views/authnotice.h"
#include "core/views/formfield.h"
#include "core/views/passwordupdatescreen.h"
#include "core/views/signinscreen.h"
#include "core/views/signoutconfirmation.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace { } // namespace

class TestSignInScreens final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typingAndEnterSignsInWithTheTrimmedAddress();
    void buttonIsInertWhileSigningIn();
    void refusedSignInShowsTheServersMessage();
    void throttledSignInSaysHowLongToWait_data();
    void throttledSignInSaysHowLongToWait();
    void passwordRulesComeBeforeTheServer();
    void passwordUpdateFailures_data();
    void passwordUpdateFailures();
    void signOutAsksWhileWritesWait_data();
    void signOutAsksWhileWritesWait();
    void signOutQuestionCountsInWords_data();
    void signOutQuestionCountsInWords();
    void demonstrationMetByAServerSaysWhyItEnded();

private:
    void signInWithTemporaryPassword();

    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestSignInScreens::init()
{
    // The server has to listen before the stores are built, because they are given its address. If
    // listening fails, QVERIFY leaves here and Qt Test skips the test function, so no test meets
    // null stores.
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder.path());
}

void TestSignInScreens::cleanup()
{
    // The stores go first, while the server they talk to still exists, and both are gone before
    // the files are removed. The folder outlives the single test, so a file left in it would be
    // there for the next test's stores.
    m_stores.reset();
    m_server.reset();
    for (const QString &file : QDir(m_folder.path()).entryList(QDir::Files))
        QFile::remove(m_folder.filePath(file));
}

void TestSignInScreens::signInWithTemporaryPassword()
{
    // Leaves the user signed in with passwordUpdateRequired set, the state in which the password
    // screen is used. The server must still be listening here, so tests that need it unreachable
    // close it after this call.
    m_server->route("POST", "/staff/login",
                    ScriptedResponse { 200, QuilloryTest::signInReply(u"teacher"_s, {}, true) });
    QVERIFY(QuilloryTest::waitFor(m_stores->auth.login(u"teacher@school.example"_s, u"Temp-1234"_s)).ok());
}

void TestSignInScreens::typingAndEnterSignsInWithTheTrimmedAddress()
{
    m_server->route("POST", "/staff/login",
                    ScriptedResponse { 200, QuilloryTest::signInReply(u"teacher"_s) });
    SignInScreen screen(m_stores->auth, m_stores->network);
    screen.resize(1100, 760);
    screen.show();
    // Keyboard focus needs an active window, not merely an exposed one. The keys below go to
    // whichever widget has the focus, so the test also proves that the screen puts the focus in
    // the right field by itself.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QTRY_VERIFY(screen.emailField()->edit()->hasFocus());

    QTest::keyClicks(QApplication::focusWidget(), u"  teacher@school.example "_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The empty password refuses the form and takes the focus, saying why.
    QTRY_VERIFY(screen.passwordField()->edit()->hasFocus());
    QCOMPARE(screen.passwordField()->problem(), u"Please fill out this field."_s);
    // The refusal was made in the form: not even a failed attempt reached the server.
    QVERIFY(m_server->requests().isEmpty());

    QTest::keyClicks(QApplication::focusWidget(), u" secret pass"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QTRY_VERIFY(m_stores->auth.isAuthenticated());
    // The address was typed with blanks on both sides and is sent without them, while the leading
    // blank of the password is kept, as it may be part of it.
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/staff/login").first().body).object();
    QCOMPARE(sent.value(u"email"_s).toString(), u"teacher@school.example"_s);
    QCOMPARE(sent.value(u"password"_s).toString(), u" secret pass"_s);
}

void TestSignInScreens::buttonIsInertWhileSigningIn()
{
    ScriptedResponse slow { 200, QuilloryTest::signInReply(u"teacher"_s) };
    // The reply is held back for 400 ms, so that the state between click and answer lasts long
    // enough to be observed.
    slow.delayMs = 400;
    m_server->route("POST", "/staff/login", slow);
    SignInScreen screen(m_stores->auth, m_stores->network);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.emailField()->edit()->setText(u"teacher@school.example"_s);
    screen.passwordField()->edit()->setText(u"secret"_s);

    QTest::mouseClick(screen.submitButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen.submitButton()->isEnabled());
    QCOMPARE(screen.submitButton()->text(), u"Authenticating..."_s);
    QVERIFY(!screen.demoButton()->isEnabled());
    // Enter in the password field is a second way to submit and does not pass through the disabled
    // button. It must be ignored too while an attempt runs: the count of requests below stays at
    // 1.
    QTest::keyClick(screen.passwordField()->edit(), Qt::Key_Return);

    QTRY_VERIFY(m_stores->auth.isAuthenticated());
    QCOMPARE(m_server->requestsTo("/staff/login").size(), 1);
    QVERIFY(screen.submitButton()->isEnabled());
    QCOMPARE(screen.submitButton()->text(), u"Sign In to School"_s);
}

void TestSignInScreens::refusedSignInShowsTheServersMessage()
{
    m_server->route("POST", "/staff/login",
                    ScriptedResponse { 401, R"({"message":"Invalid email or password"})" });
    SignInScreen screen(m_stores->auth, m_stores->network);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.emailField()->edit()->setText(u"teacher@school.example"_s);
    screen.passwordField()->edit()->setText(u"wrong"_s);

    QTest::keyClick(screen.passwordField()->edit(), Qt::Key_Return);

    // The text comes from the "message" of the reply's body. After the refusal the typed password
    // stays in its field and the button works again, so the user can correct and retry.
    QTRY_COMPARE(m_stores->auth.error().value_or(QString()), u"Invalid email or password"_s);
    QVERIFY(!m_stores->auth.isAuthenticated());
    QCOMPARE(screen.passwordField()->edit()->text(), u"wrong"_s);
    QVERIFY(screen.submitButton()->isEnabled());
}

void TestSignInScreens::throttledSignInSaysHowLongToWait_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<QString>("shown");
    // The server's words win over the header. The two texts differ ("failed sign-in attempts"
    // against "sign-in attempts"), so the row tells which source was used, although 230 seconds
    // would also round up to 4 minutes.
    QTest::newRow("the server's own words")
        << QByteArray(
               R"({"message":"Too many failed sign-in attempts. Please wait 4 minutes and try again."})")
        << QByteArray("230") << u"Too many failed sign-in attempts. Please wait 4 minutes and try again."_s;
    // 61 seconds are 1 minute and 1 second; rounding down or to the nearest would say 1 minute and
    // send the user back too early.
    QTest::newRow("a bare refusal, minutes rounded up")
        << QByteArray() << QByteArray("61")
        << u"Too many sign-in attempts. Please wait 2 minutes and try again."_s;
    // With no header the wait falls back to one minute, and the noun is singular.
    QTest::newRow("a bare refusal without a wait")
        << QByteArray() << QByteArray()
        << u"Too many sign-in attempts. Please wait 1 minute and try again."_s;
}

void TestSignInScreens::throttledSignInSaysHowLongToWait()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, retryAfter);
    QFETCH(QString, shown);
    ScriptedResponse refusal { 429, body };
    // An empty column leaves the header out altogether instead of sending it without a value.
    if (!retryAfter.isEmpty())
        refusal.headers = { { "Retry-After", retryAfter } };
    m_server->route("POST", "/staff/login", refusal);
    SignInScreen screen(m_stores->auth, m_stores->network);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.emailField()->edit()->setText(u"teacher@school.example"_s);
    screen.passwordField()->edit()->setText(u"guess"_s);

    QTest::keyClick(screen.passwordField()->edit(), Qt::Key_Return);

    QTRY_COMPARE(m_stores->auth.error().value_or(QString()), shown);
    const QList<AuthNotice *> notices = screen.findChildren<AuthNotice *>();
    // The store holding the message is not enough, it must also be on screen. The search finds
    // hidden notices too, hence the test for visibility, and contains allows other text around the
    // message.
    QVERIFY2(std::any_of(notices.cbegin(), notices.cend(),
                         [&shown](const AuthNotice *notice) {
                             return notice->isVisible() && notice->text().contains(shown);
                         }),
             "the sign-in screen shows the wait");
    QVERIFY(screen.submitButton()->isEnabled());
}

void TestSignInScreens::signOutQuestionCountsInWords_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("start");
    // Noun and verb both follow the count: "1 change ... has", "3 changes ... have". Only the
    // start is compared here; signOutAsksWhileWritesWait checks the whole question for two.
    QTest::newRow("one") << 1 << u"1 change made on this computer has not reached"_s;
    QTest::newRow("three") << 3 << u"3 changes made on this computer have not reached"_s;
}

void TestSignInScreens::signOutQuestionCountsInWords()
{
    QFETCH(int, count);
    QFETCH(QString, start);
    QVERIFY2(SignOutConfirmation::question(count).startsWith(start),
             qPrintable(SignOutConfirmation::question(count)));
}

void TestSignInScreens::demonstrationMetByAServerSaysWhyItEnded()
{
    // Both routes refuse: the first answers the request made during the demonstration, the second
    // the attempt to renew the session. With no way to renew, the store signs out.
    m_server->route("GET", "/student", ScriptedResponse { 401, R"({"message":"jwt malformed"})" });
    m_server->route("GET", "/staff/refresh-access-token",
                    ScriptedResponse { 401, R"({"message":"invalid"})" });
    SignInScreen screen(m_stores->auth, m_stores->network);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    QTest::mouseClick(screen.demoButton(), Qt::LeftButton);
    // No sign-in route is set, so this succeeds without an answer from the server.
    QTRY_VERIFY(m_stores->auth.isAuthenticated());
    QuilloryTest::waitFor(m_stores->api.get(u"/student"_s));

    QTRY_VERIFY(!m_stores->auth.isAuthenticated());
    // A function and not a stored bool, because QTRY_VERIFY2 evaluates it again on each poll while
    // the notice may still be on its way. The notice holds its text HTML-escaped, so the expected
    // text is escaped before the two are compared.
    const auto shown = [&screen] {
        const QList<AuthNotice *> notices = screen.findChildren<AuthNotice *>();
        return std::any_of(notices.cbegin(), notices.cend(), [](const AuthNotice *notice) {
            return notice->isVisible() && notice->text() == AuthStore::demonstrationEndedText.toHtmlEscaped();
        });
    };
    QTRY_VERIFY2(shown(), "the sign-in screen says why the demonstration ended");
}

void TestSignInScreens::passwordRulesComeBeforeTheServer()
{
    signInWithTemporaryPassword();
    m_server->route("PUT", "/staff/update-password",
                    ScriptedResponse { 200, R"({"message":"Password updated"})" });
    PasswordUpdateScreen screen(m_stores->auth, m_stores->queue);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QTRY_VERIFY(screen.temporaryField()->edit()->hasFocus());

    screen.temporaryField()->edit()->setText(u"Temp-1234"_s);
    // Seven characters and a differing confirmation break two rules; the length is reported, at
    // once and without a request, although the route would have accepted it.
    screen.newPasswordField()->edit()->setText(u"abcdefg"_s);
    screen.confirmationField()->edit()->setText(u"different"_s);
    QTest::mouseClick(screen.saveButton(), Qt::LeftButton);
    QCOMPARE(screen.errorText(), u"Choose a password with at least 8 characters."_s);
    QVERIFY(m_server->requestsTo("/staff/update-password").isEmpty());

    screen.newPasswordField()->edit()->setText(u"abcdefgh"_s);
    screen.confirmationField()->edit()->setText(u"abcdefgh"_s);
    QTest::mouseClick(screen.saveButton(), Qt::LeftButton);

    // The reply carries a message but no user record, so the cleared flag shows that the store
    // updates the signed-in user after a success.
    QTRY_VERIFY(!m_stores->auth.user()->value(u"passwordUpdateRequired"_s).toBool());
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/staff/update-password").first().body).object();
    // Comparing the whole object also fails on an extra key: the confirmation serves the form
    // alone and is not sent.
    QCOMPARE(sent,
             (QJsonObject { { u"currentPassword"_s, u"Temp-1234"_s }, { u"newPassword"_s, u"abcdefgh"_s } }));
}

void TestSignInScreens::passwordUpdateFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    // Three sources of the text: the server's own message, a general sentence when the reply has
    // none, and a sentence about the connection when no reply comes. Status 0 is this table's mark
    // for the last case.
    QTest::newRow("server message") << 400 << QByteArray(R"({"message":"Current password is wrong"})")
                                    << u"Current password is wrong"_s;
    QTest::newRow("no message") << 500 << QByteArray("{}") << u"Could not update your password."_s;
    QTest::newRow("no server") << 0 << QByteArray()
                               << u"You need an internet connection to set your password."_s;
}

void TestSignInScreens::passwordUpdateFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    signInWithTemporaryPassword();
    // The sign-in above needed the server, so it is closed only now.
    if (status == 0)
        m_server->close();
    else
        m_server->route("PUT", "/staff/update-password", ScriptedResponse { status, body });
    PasswordUpdateScreen screen(m_stores->auth, m_stores->queue);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.temporaryField()->edit()->setText(u"Temp-1234"_s);
    screen.newPasswordField()->edit()->setText(u"a-new-password"_s);
    screen.confirmationField()->edit()->setText(u"a-new-password"_s);

    QTest::keyClick(screen.confirmationField()->edit(), Qt::Key_Return);

    QTRY_COMPARE(screen.errorText(), shown);
    // The button must come back after a failure, or the user could not try again. The flag checked
    // below stays set, so the account still counts as having a temporary password.
    QTRY_VERIFY(screen.saveButton()->isEnabled());
    QVERIFY(m_stores->auth.user()->value(u"passwordUpdateRequired"_s).toBool());
}

void TestSignInScreens::signOutAsksWhileWritesWait_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("signedOut");
    // No box opens in this row, so its answer goes unused.
    QTest::newRow("nothing waiting: no question") << 0 << int(QMessageBox::No) << true;
    QTest::newRow("two waiting, the user keeps them") << 2 << int(QMessageBox::No) << false;
    QTest::newRow("two waiting, the user lets them go") << 2 << int(QMessageBox::Yes) << true;
}

void TestSignInScreens::signOutAsksWhileWritesWait()
{
    QFETCH(int, waiting);
    QFETCH(int, answer);
    QFETCH(bool, signedOut);
    signInWithTemporaryPassword();
    // With the server closed the writes below cannot be delivered and stay in the queue as
    // pending, which is what the question counts. Both have the same content and still count as
    // two.
    m_server->close();
    for (int write = 0; write < waiting; ++write) {
        WriteDescriptor section { u"general"_s, u"CREATE"_s, "POST", u"/section/create"_s,
                                  QJsonObject { { u"name"_s, u"Evening"_s } } };
        const WriteResult queued = QuilloryTest::waitFor(m_stores->queue.run(m_stores->api, section));
        QVERIFY(queued.ok() && queued.value().pending);
    }
    PasswordUpdateScreen screen(m_stores->auth, m_stores->queue);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    QString asked;
    // Scheduled before the click, because the click does not return until the box is answered. The
    // modal box runs its own event loop, in which this timer fires, reads the question and presses
    // the answer. When nothing waits there is no box; the timer then finds no modal widget and
    // leaves the text empty.
    QTimer::singleShot(0, &screen, [&asked, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        QTest::mouseClick(box->button(QMessageBox::StandardButton(answer)), Qt::LeftButton);
    });
    QTest::mouseClick(screen.signOutButton(), Qt::LeftButton);

    QCOMPARE(asked,
             waiting == 0 ? QString()
                          : u"2 changes made on this computer have not reached the server yet and will be "
                            "lost if you sign out. Sign out anyway?"_s);
    // The user is still signed in at this moment, so without the pause the check below would pass
    // at once, even with a sign-out under way.
    if (!signedOut)
        QTest::qWait(200); // time enough for a sign-out that should not have started to finish
    QTRY_COMPARE(!m_stores->auth.isAuthenticated(), signedOut);
    // Signing out drops the waiting writes, as the question warned; answering No keeps both.
    QCOMPARE(m_stores->queue.mutations().size(), signedOut ? 0 : waiting);
}

// The screens and the message box are widgets, so this needs a full QApplication.
QTEST_MAIN(TestSignInScreens)
#include "tst_signinscreens.moc"
