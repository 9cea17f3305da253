/*
 * Counts how often SecureStorage asks a credential store for a value, to show when its index of
 * stored keys spares a read. A test opens one or two Run objects over the same settings file and
 * the same in-memory store; the second stands for the next start of the program, so what it
 * already knows must have come through the settings file. The read counter is not reset between
 * Runs, so the expected counts are running totals within one test.
 */
#include "core/credentialcommands.h"
#include "core/credentialindex.h"
#include "core/localsettingsstore.h"
#include "core/securestorage.h"
#include "testsupport/waitfor.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A credential store in memory that counts how often it is asked for a value.
class CountingCredentialStore final : public CredentialCommands
{
public:
    // A read is counted before the refusal is decided, so a refused read counts as well. Whatever
    // is neither a get nor a set ends in the remove branch.
    QCoro::Task<Reply> invoke(QString command, QJsonObject arguments) override
    {
        const QString key = arguments.value(QLatin1String("key")).toString();
        if (command == getCommand)
            ++reads;
        if (refusing)
            co_return Failure { u"the keyring is locked"_s };
        // A missing key is answered with JSON null, not with a Failure. The index may learn from
        // the first that the key is absent, but must learn nothing from the second.
        if (command == getCommand)
            co_return values.contains(key) ? QJsonValue(values.value(key)) : QJsonValue(QJsonValue::Null);
        if (command == setCommand)
            values.insert(key, arguments.value(QLatin1String("value")).toString());
        else
            values.remove(key);
        co_return QJsonValue(QJsonValue::Null);
    }

    QHash<QString, QString> values;
    bool refusing = false;
    int reads = 0;
};

// One run of the program over the test's settings file and the one credential store.
struct Run
{
    Run(const QString &settingsPath, CountingCredentialStore &credentials)
        : settings(settingsPath)
        , storage(settings, &credentials, nullptr)
    { }

    // Blocks until the coroutine is done. An empty result can mean an absent key or a refused
    // read; the read counter tells the cases apart.
    std::optional<QString> get(const QString &key) { return QuilloryTest::waitFor(storage.secureGet(key)); }

    // Must stay declared before storage, which is constructed from it and is destroyed first.
    LocalSettingsStore settings;
    SecureStorage storage;
};

const QString tokenKey = u"quillory_access_token"_s;
const QString userKey = u"quillory_user"_s;

} // namespace

class TestCredentialIndex final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void freshProfileAsksOnlyForWhatItStored();
    void olderProfileLearnsFromTheStoresAnswers();
    void refusalsTeachNothing();
    void fallbackCopyIsTheNewestValue();
    void unreadableIndexCountsAsUnknown();

private:
    // A settings file written by a release that kept no index.
    void makeOlderProfile();

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_settingsPath;
    CountingCredentialStore m_credentials;
};

void TestCredentialIndex::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_settingsPath = m_folder->filePath(u"quillory-settings.db"_s);
    // Clears values, refusing and reads in one step, so neither a refusal nor a count leaks into
    // the next test.
    m_credentials = {};
}

void TestCredentialIndex::makeOlderProfile()
{
    // Writing an unrelated key leaves a settings file that has content but no index. The store
    // closes when this function returns, before the test opens its own.
    LocalSettingsStore settings(m_settingsPath);
    QVERIFY(settings.isFresh());
    QVERIFY(settings.setValue(u"quillory-workspace"_s, u"{}"_s));
}

void TestCredentialIndex::freshProfileAsksOnlyForWhatItStored()
{
    // Left in the store by another profile of the same user: not this profile's session.
    m_credentials.values.insert(userKey, u"someone else"_s);
    {
        Run first(m_settingsPath, m_credentials);
        QVERIFY(!first.get(tokenKey));
        QVERIFY(!first.get(userKey));
        // No reads, although the store does hold a value for userKey: a settings file that began
        // empty proves that this profile stored neither key.
        QCOMPARE(m_credentials.reads, 0);
        QVERIFY(QuilloryTest::waitFor(first.storage.secureSet(tokenKey, u"token-1"_s)));
    }
    Run second(m_settingsPath, m_credentials);
    QCOMPARE(second.get(tokenKey), u"token-1"_s);
    // The key stored by the first run costs one read for its value. The userKey lookup below
    // leaves the total at 1, and so does the token once it has been deleted.
    QCOMPARE(m_credentials.reads, 1);
    QVERIFY(!second.get(userKey));
    QCOMPARE(m_credentials.reads, 1);

    QuilloryTest::waitFor(second.storage.secureDelete(tokenKey));
    QVERIFY(!second.get(tokenKey));
    QCOMPARE(m_credentials.reads, 1);
}

void TestCredentialIndex::olderProfileLearnsFromTheStoresAnswers()
{
    makeOlderProfile();
    m_credentials.values.insert(tokenKey, u"token-0"_s);
    {
        Run first(m_settingsPath, m_credentials);
        QCOMPARE(first.get(tokenKey), u"token-0"_s);
        QVERIFY(!first.get(userKey));
        // One read found the token and one was answered with null; both answers are remembered. In
        // the second run userKey therefore costs nothing (still 2), while the token is known to
        // exist and is read again for its value (3).
        QCOMPARE(m_credentials.reads, 2);
    }
    Run second(m_settingsPath, m_credentials);
    QVERIFY(!second.get(userKey));
    QCOMPARE(m_credentials.reads, 2);
    QCOMPARE(second.get(tokenKey), u"token-0"_s);
    QCOMPARE(m_credentials.reads, 3);
    // Keys it has heard nothing of are still asked for.
    QVERIFY(!second.get(u"quillory_refresh_token"_s));
    QCOMPARE(m_credentials.reads, 4);
}

void TestCredentialIndex::refusalsTeachNothing()
{
    makeOlderProfile();
    m_credentials.values.insert(tokenKey, u"token-0"_s);
    m_credentials.refusing = true;
    Run run(m_settingsPath, m_credentials);
    // Has to be registered before the call that warns; the test also fails if the warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Failed to read \"quillory_access_token\""_s));
    QVERIFY(!run.get(tokenKey));

    m_credentials.refusing = false;
    QCOMPARE(run.get(tokenKey), u"token-0"_s);
    // One refused read and one that succeeded. Had the refusal been noted as an absent key, the
    // second get would have returned nothing and the total would be 1.
    QCOMPARE(m_credentials.reads, 2);
}

void TestCredentialIndex::fallbackCopyIsTheNewestValue()
{
    Run run(m_settingsPath, m_credentials);
    QVERIFY(QuilloryTest::waitFor(run.storage.secureSet(tokenKey, u"token-1"_s)));
    m_credentials.refusing = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Failed to store \"quillory_access_token\""_s));
    // Setting still reports success while the store refuses, because the value is kept in a
    // fallback copy.
    QVERIFY(QuilloryTest::waitFor(run.storage.secureSet(tokenKey, u"token-2"_s)));
    m_credentials.refusing = false;

    // The store still holds the value before; the copy kept when it refused is the one to use.
    QCOMPARE(m_credentials.values.value(tokenKey), u"token-1"_s);
    QCOMPARE(run.get(tokenKey), u"token-2"_s);
    // The store would answer again by now, but with token-1. Zero reads show that the fallback
    // copy is used without asking it.
    QCOMPARE(m_credentials.reads, 0);
}

void TestCredentialIndex::unreadableIndexCountsAsUnknown()
{
    makeOlderProfile();
    {
        LocalSettingsStore settings(m_settingsPath);
        QVERIFY(settings.setValue(CredentialIndex::storageKey, u"{not json"_s));
    }
    m_credentials.values.insert(tokenKey, u"token-0"_s);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"quillory-credential-index"_s));
    Run run(m_settingsPath, m_credentials);
    QCOMPARE(run.get(tokenKey), u"token-0"_s);
    // Taken as an empty index, the broken text would have hidden the token with 0 reads; taken as
    // unknown, it leads to one read that finds it.
    QCOMPARE(m_credentials.reads, 1);
}

QTEST_MAIN(TestCredentialIndex)
#include "tst_credentialindex.moc"
