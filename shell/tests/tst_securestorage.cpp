/*
 * Exercises SecureStorage and CredentialStore against real files and, when the environment
 * provides one, a real Secret Service. Tests that depend on the credential store's presence skip
 * themselves in the other kind of run, while the rest pass in both and adjust what they expect
 * through hasSecretService(). init() gives each test a fresh folder and a Vault over it. A restart
 * of the program is acted out by building a second Vault over the same folder, so that what is
 * read afterwards comes from the files or the credential store and not from memory.
 */
#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/localsettingsstore.h"
#include "core/mutationqueue.h"
#include "core/offlinecache.h"
#include "core/schoolstore.h"
#include "core/securestorage.h"
#include "core/sessiontokens.h"
#include "shell/credentialstore.h"
#include "shell/platformsecretsealer.h"
#include "shell/shellhttpservice.h"
#include "testsupport/scriptedhttpserver.h"

#include "testsupport/waitfor.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

// Each run of this test checks one side: with a Secret Service (started by the
// test's wrapper script) or without any, so that the fallback is exercised.
bool hasSecretService()
{
    // An unset variable gives an empty text, so a run without the wrapper script counts as one
    // without a Secret Service.
    return qEnvironmentVariable("QUILLORY_SECRET_SERVICE") == QLatin1String("present");
}

// Keys of their own per run, so that runs never read each other's entries.
QString uniqueKey(const char *name)
{
    // Gives, for example, "quillory_access_token-" followed by 36 characters of UUID. A second
    // call gives another key, so callers keep the result.
    return QString::fromLatin1(name) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Global because a Qt message handler is a plain function pointer and can carry no state of its
// own.
QStringList capturedLog;

// Does not pass messages on to the previous handler, so nothing is printed while this one is
// installed.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog.append(message);
}

} // namespace

// Secure storage as the program builds it inside the shell, over the test's own files.
struct Vault
{
    // The folder must outlive the vault, whose settings file lies in it. The entry names are
    // static, so a later Vault in the same process finds the credentials an earlier one wrote.
    explicit Vault(const QTemporaryDir &folder)
        : settings(folder.filePath(QStringLiteral("quillory-settings.db")))
        , credentials(names)
        , storage(settings, &credentials, &sealer)
    { }

    // Reads the settings entry directly, past SecureStorage, so a test can tell where a value was
    // kept. Empty when there is no fallback copy.
    std::optional<QString> fallbackCopy(const QString &key) const
    {
        return settings.value(SecureStorage::fallbackPrefix + key);
    }

    // Entry names of this run's own, never the installed program's.
    static inline const CredentialNames names
        = CredentialNames::isolated(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The order of these members matters: storage is given the other three, so it is declared
    // last, which makes it the last to be built and the first to be destroyed.
    LocalSettingsStore settings;
    CredentialStore credentials;
    PlatformSecretSealer sealer;
    SecureStorage storage;
};

class TestSecureStorage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void commandsRefuseMissingArguments_data();
    void commandsRefuseMissingArguments();
    void credentialStoreKeepsTheValues();
    void entriesOfAnEarlierReleaseAreMovedOnce();
    void fallbackKeepsTheValuesWithoutCredentialStore();
    void signedInSessionSurvivesRestart();
    void outsideTheShellOnlyTheFallbackIsUsed();
    void secretsNeverReachTheLog();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Vault> m_vault;
};

void TestSecureStorage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes Qt Test skip the test function itself.
    QVERIFY(m_folder->isValid());
    m_vault = std::make_unique<Vault>(*m_folder);
}

void TestSecureStorage::cleanup()
{
    // The vault goes first because its settings file is in the folder, and some platforms refuse
    // to delete a file that is still open.
    m_vault.reset();
    m_folder.reset();
}

void TestSecureStorage::commandsRefuseMissingArguments_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("error");
    const QString key = QStringLiteral("key");
    QTest::newRow("set without value")
        << CredentialCommands::setCommand << QJsonObject { { key, QStringLiteral("k") } }
        << QStringLiteral("secure_set needs a text argument \"value\"");
    // A number is refused and not converted to the text "5".
    QTest::newRow("set with a number")
        << CredentialCommands::setCommand
        << QJsonObject { { key, QStringLiteral("k") }, { QStringLiteral("value"), 5 } }
        << QStringLiteral("secure_set needs a text argument \"value\"");
    QTest::newRow("get without key") << CredentialCommands::getCommand << QJsonObject {}
                                     << QStringLiteral("secure_get needs a text argument \"key\"");
    // The key is present here but null, and gets the same answer as a missing one.
    QTest::newRow("delete with a null key")
        << CredentialCommands::deleteCommand << QJsonObject { { key, QJsonValue::Null } }
        << QStringLiteral("secure_delete needs a text argument \"key\"");
    QTest::newRow("unknown command") << QStringLiteral("secure_list")
                                     << QJsonObject { { key, QStringLiteral("k") } }
                                     << QStringLiteral("unknown command secure_list");
}

void TestSecureStorage::commandsRefuseMissingArguments()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, error);
    const CredentialCommands::Reply reply
        = QuilloryTest::waitFor(m_vault->credentials.invoke(command, arguments));
    QVERIFY(!reply.ok());
    // This test does not skip itself without a Secret Service. The exact text then shows that
    // arguments are checked before the store is contacted, which would have given a "credential
    // store error".
    QCOMPARE(reply.error(), error);
}

void TestSecureStorage::credentialStoreKeepsTheValues()
{
    if (!hasSecretService())
        QSKIP("Needs a Secret Service; the run with the keyring covers it");
    CredentialStore &credentials = m_vault->credentials;
    const QString key = uniqueKey("quillory_access_token");

    // Reading an unknown key is a success with a JSON null, which callers can tell apart from a
    // store that failed. Deleting an unknown key succeeds as well.
    const auto missing = QuilloryTest::waitFor(
        credentials.invoke(CredentialCommands::getCommand, { { QStringLiteral("key"), key } }));
    QVERIFY2(missing.ok(), qPrintable(missing.ok() ? QString() : missing.error()));
    QCOMPARE(missing.value(), QJsonValue(QJsonValue::Null));
    QVERIFY(QuilloryTest::waitFor(
                credentials.invoke(CredentialCommands::deleteCommand, { { QStringLiteral("key"), key } }))
                .ok());

    // A fallback copy from a time the store failed is dropped by the next successful write.
    m_vault->settings.setValue(SecureStorage::fallbackPrefix + key, QStringLiteral("stale"));
    QVERIFY(QuilloryTest::waitFor(m_vault->storage.secureSet(key, QStringLiteral("eyJhbGciOi.ñ.₦"))));
    QVERIFY(!m_vault->fallbackCopy(key));
    QVERIFY(QuilloryTest::waitFor(m_vault->storage.secureSet(key, QStringLiteral("eyJhbGciOi.second"))));

    // The new Vault is built before the assignment destroys the old one, so for a moment both have
    // the settings file open.
    m_vault = std::make_unique<Vault>(*m_folder);
    QCOMPARE(QuilloryTest::waitFor(m_vault->storage.secureGet(key)), QStringLiteral("eyJhbGciOi.second"));

    QCoro::waitFor(m_vault->storage.secureDelete(key));
    QVERIFY(!QuilloryTest::waitFor(m_vault->storage.secureGet(key)));
    // Asks the store itself, since the empty secureGet() above does not show on its own that the
    // entry was removed there.
    QCOMPARE(QuilloryTest::waitFor(m_vault->credentials.invoke(CredentialCommands::getCommand,
                                                               { { QStringLiteral("key"), key } }))
                 .value(),
             QJsonValue(QJsonValue::Null));
}

// Where the backend keeps only entry names (Windows), releases before namespacing stored
// bare names: such an entry is read once, kept under the new name and removed.
void TestSecureStorage::entriesOfAnEarlierReleaseAreMovedOnce()
{
    if (!hasSecretService())
        QSKIP("needs a credential store");
    // Acts as the older program: the earlier prefix becomes its current one, and with no earlier
    // prefix of its own this store looks under the old names alone and moves nothing.
    CredentialNames earlierNames = Vault::names;
    earlierNames.prefix = *earlierNames.earlierPrefix;
    earlierNames.earlierPrefix.reset();
    CredentialStore earlierRelease(earlierNames);
    CredentialStore &current = m_vault->credentials;
    const QString key = uniqueKey("quillory_refresh_token");
    // Returns the error text in place of the value when the read fails, so that the comparison
    // prints the reason.
    const auto get = [key](CredentialStore &store) {
        const CredentialCommands::Reply reply = QuilloryTest::waitFor(
            store.invoke(CredentialCommands::getCommand, { { QStringLiteral("key"), key } }));
        return reply.ok() ? reply.value() : QJsonValue(reply.error());
    };

    QVERIFY(
        QuilloryTest::waitFor(earlierRelease.invoke(CredentialCommands::setCommand,
                                                    { { QStringLiteral("key"), key },
                                                      { QStringLiteral("value"), QStringLiteral("r-1") } }))
            .ok());
    // The order of these three reads carries the test. The first one finds "r-1" under the old
    // name and moves it, the second shows the old name empty, and the third can therefore be
    // answered from the new name alone.
    QCOMPARE(get(current), QJsonValue(QStringLiteral("r-1")));
    QCOMPARE(get(earlierRelease), QJsonValue(QJsonValue::Null));
    QCOMPARE(get(current), QJsonValue(QStringLiteral("r-1")));

    QVERIFY(QuilloryTest::waitFor(
                current.invoke(CredentialCommands::deleteCommand, { { QStringLiteral("key"), key } }))
                .ok());
    // A null here also means that the delete did not let an old entry come back.
    QCOMPARE(get(current), QJsonValue(QJsonValue::Null));
}

void TestSecureStorage::fallbackKeepsTheValuesWithoutCredentialStore()
{
    if (hasSecretService())
        QSKIP("Needs the credential store to be missing; the run without a Secret Service covers it");
    const QString key = AuthStore::refreshTokenKey;
    const auto failed = QuilloryTest::waitFor(
        m_vault->credentials.invoke(CredentialCommands::getCommand, { { QStringLiteral("key"), key } }));
    QVERIFY(!failed.ok());
    // Compared by its beginning because the rest of the text comes from the backend.
    QVERIFY(failed.error().startsWith(QStringLiteral("credential store error")));

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[secureStorage\\] Failed to store "
                                                           "\"quillory_refresh_token\" in native OS "
                                                           "keychain: credential store error")));
    // The result is true although the credential store failed, because the fallback copy counts as
    // kept. The warning expected above is the visible sign of the failure.
    QVERIFY(QuilloryTest::waitFor(m_vault->storage.secureSet(key, QStringLiteral("refresh-1"))));
    QCOMPARE(m_vault->fallbackCopy(key), QStringLiteral("refresh-1"));

    // The copy is the newest value, so the credential store is not asked again.
    m_vault = std::make_unique<Vault>(*m_folder);
    QCOMPARE(QuilloryTest::waitFor(m_vault->storage.secureGet(key)), QStringLiteral("refresh-1"));

    // The delete still tries the credential store and warns about it, yet must remove the fallback
    // copy all the same.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[secureStorage\\] Failed to delete "
                                                           "\"quillory_refresh_token\" from native OS "
                                                           "keychain:")));
    QCoro::waitFor(m_vault->storage.secureDelete(key));
    QVERIFY(!m_vault->fallbackCopy(key));
}

void TestSecureStorage::signedInSessionSurvivesRestart()
{
    ScriptedHttpServer server;
    QVERIFY(server.listen());
    server.route(
        "POST", "/staff/login",
        ScriptedResponse { 200,
                           "{\"data\":{\"token\":\"access-7\",\"refresh_token\":\"refresh-7\","
                           "\"noOfCa\":3,\"staffMember\":{\"_id\":\"u7\",\"firstName\":\"Ada\"}}}" });
    // Without a Secret Service the steps below would print a warning for each failed store access.
    QLoggingCategory::setFilterRules(QStringLiteral("quillory.secureStorage.warning=false"));
    // Builds the whole chain of objects for one step and destroys it on return. Two calls share
    // just m_vault, the files in the folder and the server, so the second step cannot draw on
    // state held in memory. The objects are declared in the order they depend on each other.
    const auto run = [&](const std::function<void(AuthStore &)> &step) {
        ShellHttpService transport(server.apiBaseUrl());
        SessionTokens tokens;
        OfflineCache cache(m_vault->settings, m_folder->filePath(QStringLiteral("quillory-offline.db")));
        ApiClient api(transport, server.apiBaseUrl(), tokens, cache);
        SchoolStore school(api, m_vault->settings);
        MutationQueue queue(m_vault->settings);
        AuthStore auth(api, tokens, m_vault->storage, cache, queue, school);
        step(auth);
    };

    // A failing QVERIFY in these lambdas leaves the lambda alone: the failure is recorded, and the
    // outer function goes on.
    run([](AuthStore &auth) {
        QVERIFY(
            QuilloryTest::waitFor(auth.login(QStringLiteral("ada@unity.edu.ng"), QStringLiteral("p"))).ok());
    });
    m_vault = std::make_unique<Vault>(*m_folder);
    run([](AuthStore &auth) {
        // No login takes place in this step, so the tokens and the user must come from what the
        // first step stored.
        QCoro::waitFor(auth.initAuth());
        QVERIFY(auth.isAuthenticated());
        QCOMPARE(auth.accessToken(), QStringLiteral("access-7"));
        QCOMPARE(auth.refreshToken(), QStringLiteral("refresh-7"));
        QCOMPARE(auth.user()->value(QLatin1String("_id")).toString(), QStringLiteral("u7"));
    });
    // Filter rules apply to the whole process and would otherwise reach the tests that follow.
    QLoggingCategory::setFilterRules(QString());

    // Where the session went: the credential store alone, or the fallback alone.
    for (const QString &key : { AuthStore::tokenKey, AuthStore::refreshTokenKey, AuthStore::userKey })
        QCOMPARE(m_vault->fallbackCopy(key).has_value(), !hasSecretService());
    // Removing the temporary folder does not touch the keyring, so these entries have to be
    // deleted by hand.
    if (hasSecretService()) {
        for (const QString &key : { AuthStore::tokenKey, AuthStore::refreshTokenKey, AuthStore::userKey })
            QCoro::waitFor(m_vault->storage.secureDelete(key));
    }
}

void TestSecureStorage::outsideTheShellOnlyTheFallbackIsUsed()
{
    // Without a credential store and a sealer the values go to the settings alone. That does not
    // depend on the Secret Service, so this test runs in both kinds of run.
    SecureStorage storage(m_vault->settings, nullptr, nullptr);
    QVERIFY(QuilloryTest::waitFor(storage.secureSet(AuthStore::tokenKey, QStringLiteral("plain-1"))));
    QCOMPARE(m_vault->fallbackCopy(AuthStore::tokenKey), QStringLiteral("plain-1"));
    QCOMPARE(QuilloryTest::waitFor(storage.secureGet(AuthStore::tokenKey)), QStringLiteral("plain-1"));
    QVERIFY(!QuilloryTest::waitFor(storage.secureGet(AuthStore::userKey)));
    QCoro::waitFor(storage.secureDelete(AuthStore::tokenKey));
    QVERIFY(!m_vault->fallbackCopy(AuthStore::tokenKey));
    // The user key was not stored; deleting it must simply complete.
    QCoro::waitFor(storage.secureDelete(AuthStore::userKey));
}

void TestSecureStorage::secretsNeverReachTheLog()
{
    // The random part makes sure that a hit in the log can stem from this value alone.
    const QString secret
        = QStringLiteral("never-logged-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString key = uniqueKey("quillory_access_token");
    // Turns on the debug output of these categories too, so that it is searched along with the
    // warnings.
    QLoggingCategory::setFilterRules(QStringLiteral("quillory.*=true"));
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);

    const bool kept = QuilloryTest::waitFor(m_vault->storage.secureSet(key, secret));
    const std::optional<QString> read = QuilloryTest::waitFor(m_vault->storage.secureGet(key));
    QCoro::waitFor(m_vault->storage.secureDelete(key));

    // The handler and the rules are restored before the first check, because a failing check
    // returns at once and would leave them in place for later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(kept);
    QCOMPARE(read, secret);
    // With a Secret Service nothing at all may be logged. Without one the failed store access must
    // leave at least one line, so the search below has something to look at.
    QCOMPARE(capturedLog.isEmpty(), hasSecretService());
    for (const QString &line : std::as_const(capturedLog))
        QVERIFY2(!line.contains(secret), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestSecureStorage)
#include "tst_securestorage.moc"
