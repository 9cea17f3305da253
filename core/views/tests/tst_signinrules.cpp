/*
 * Checks the decisions behind signing in as plain functions, with no window, store or server.
 * Where a test has a _data partner, Qt Test runs the partner first to fill a table and then the
 * test once per row; columns are fetched by name, so name and type must match in both. The form
 * and password checks give nothing for accepted input and otherwise a single problem, so the
 * expected answers also fix the order of the rules.
 */
#include "core/views/rootview.h"
#include "core/views/signinrules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using SignInRules::Field;

class TestSignInRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognisesEmailAddresses_data();
    void recognisesEmailAddresses();
    void signInFormRefusesTopToBottom();
    void newPasswordRulesInOrder_data();
    void newPasswordRulesInOrder();
    void greetsByName();
    void choosesTheScreen_data();
    void choosesTheScreen();
};

void TestSignInRules::recognisesEmailAddresses_data()
{
    // Each refused row breaks the address in one way, so a failing row points to the rule
    // concerned. A domain without a dot is accepted, an empty part between two dots is not.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << u"bursar@greenfield.edu.ng"_s << true;
    QTest::newRow("plus and dots") << u"ada.obi+staff@school.ng"_s << true;
    QTest::newRow("single label domain") << u"head@localhost"_s << true;
    QTest::newRow("no at") << u"bursar.greenfield.edu.ng"_s << false;
    QTest::newRow("two ats") << u"a@b@c.ng"_s << false;
    QTest::newRow("blank inside") << u"ada obi@school.ng"_s << false;
    QTest::newRow("empty domain label") << u"ada@school..ng"_s << false;
    QTest::newRow("nothing before at") << u"@school.ng"_s << false;
}

void TestSignInRules::recognisesEmailAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(SignInRules::isEmailAddress(text), valid);
}

void TestSignInRules::signInFormRefusesTopToBottom()
{
    // The first three calls have an email problem, and it wins even where the password is empty
    // too. Blanks alone are no address, and a malformed address is reported before a missing
    // password.
    QCOMPARE(SignInRules::checkSignIn({}, {})->field, Field::Email);
    QCOMPARE(SignInRules::checkSignIn(u"   "_s, u"secret"_s)->field, Field::Email);
    QCOMPARE(SignInRules::checkSignIn(u"not-an-address"_s, {})->field, Field::Email);
    QCOMPARE(SignInRules::checkSignIn(u"head@school.ng"_s, {})->field, Field::Password);
    // Blanks around the address do no harm, and a single blank is a password: that field is not
    // trimmed before it is tested for being empty.
    QVERIFY(!SignInRules::checkSignIn(u"  head@school.ng  "_s, u" "_s));
}

void TestSignInRules::newPasswordRulesInOrder_data()
{
    QTest::addColumn<QString>("temporary");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("problem"); // empty: accepted

    const QString tooShort = u"Choose a password with at least 8 characters."_s;
    // Seven characters and a differing confirmation break two rules at once; the length is the one
    // reported.
    QTest::newRow("7 characters, length first even when confirmation differs")
        << u"Temp-123"_s << u"abcdefg"_s << u"other"_s << tooShort;
    QTest::newRow("exactly 8 accepted") << u"Temp-123"_s << u"abcdefgh"_s << u"abcdefgh"_s << QString();
    QTest::newRow("confirmation differs")
        << u"Temp-123"_s << u"abcdefgh"_s << u"abcdefgi"_s << u"The new passwords do not match."_s;
    // Nine characters, confirmed alike, pass the length and match rules, so only the comparison
    // with the temporary password can refuse them.
    QTest::newRow("same as temporary") << u"Temp-1234"_s << u"Temp-1234"_s << u"Temp-1234"_s
                                       << u"Your new password must be different from the temporary one."_s;
}

void TestSignInRules::newPasswordRulesInOrder()
{
    QFETCH(QString, temporary);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, problem);
    // An accepted password gives no value, which value_or turns into the empty text of the table.
    QCOMPARE(SignInRules::checkNewPassword(temporary, newPassword, confirmation).value_or(QString()),
             problem);
}

void TestSignInRules::greetsByName()
{
    QCOMPARE(SignInRules::temporaryPasswordLine(u"Ada Obi"_s),
             u"Ada Obi, you're signed in with a temporary password. Set a new one to continue."_s);
    QCOMPARE(SignInRules::temporaryPasswordLine({}),
             u"You're signed in with a temporary password. Set a new one to continue."_s);
}

void TestSignInRules::choosesTheScreen_data()
{
    QTest::addColumn<bool>("cacheReady");
    QTest::addColumn<bool>("authReady");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<bool>("passwordUpdateRequired");
    QTest::addColumn<RootView::Screen>("screen");

    // Either restore alone holds the gate: the first row is already authenticated and still waits
    // for the cache. Once both are ready, a temporary password keeps an authenticated user out of
    // the workspace.
    QTest::newRow("cache restoring") << false << true << true << false << RootView::Screen::LoadingGate;
    QTest::newRow("session restoring") << true << false << false << false << RootView::Screen::LoadingGate;
    QTest::newRow("signed out") << true << true << false << false << RootView::Screen::SignIn;
    QTest::newRow("temporary password") << true << true << true << true << RootView::Screen::PasswordUpdate;
    QTest::newRow("signed in") << true << true << true << false << RootView::Screen::Workspace;
}

void TestSignInRules::choosesTheScreen()
{
    QFETCH(bool, cacheReady);
    QFETCH(bool, authReady);
    QFETCH(bool, authenticated);
    QFETCH(bool, passwordUpdateRequired);
    QFETCH(RootView::Screen, screen);
    QCOMPARE(RootView::screenFor(cacheReady, authReady, authenticated, passwordUpdateRequired), screen);
}

// No GUI application is created: screenFor is called on the class, so no RootView has to exist.
QTEST_GUILESS_MAIN(TestSignInRules)
#include "tst_signinrules.moc"
