// The command-line contract of quillory-server: seeding, its refusals, the demo
// accounts file, the private data directory, and bad arguments.
#include "demoserver.h"
#include "serverprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The order matters: the seed test compares this list with the roles in the order the accounts
// file gives them. A role added to the seed must be added here in the same place.
const QStringList EveryRole
    = { u"director"_s,     u"principal"_s,       u"head-master"_s, u"head-mistress"_s, u"admin-officer"_s,
        u"exam-officer"_s, u"finance-officer"_s, u"teacher"_s,     u"non-academic"_s,  u"librarian"_s,
        u"counselor"_s,    u"proprietor"_s,      u"chairman"_s };

// Gives an empty array when the file is missing or does not hold a JSON array, so callers see that
// as no accounts.
QJsonArray readAccounts(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"demo-accounts.json"_s));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
}

} // namespace

// These cases run the real binary on temporary directories, mostly through ServerProcess::run,
// which returns once the process has ended. Where the result must also be served, a server is
// started on the same directory afterwards.
class ServerCliTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seedWithoutPasswordPrintsOne();
    void seedListsOneAccountPerRole();
    void seedRefusesADirectoryWithASchool();
    void seedGivesTheExtraPaymentsAsked();
    void dataDirectoryIsPrivate();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();
};

void ServerCliTest::seedWithoutPasswordPrintsOne()
{
    QTemporaryDir dir;
    const ServerProcess::Run run = ServerProcess::run({ u"--data"_s, dir.path(), u"--seed"_s, u"demo"_s });
    QCOMPARE(run.exitCode, 0);
    // MultilineOption lets ^ and $ match at line ends, so the password line may stand among other
    // output. The group catches 12 or more characters without a space, and the file check below
    // searches for exactly that text.
    const QRegularExpressionMatch printed
        = QRegularExpression(u"^Demo password: (\\S{12,})$"_s, QRegularExpression::MultilineOption)
              .match(run.output);
    QVERIFY2(printed.hasMatch(), qPrintable(run.output));

    QFile file(QDir(dir.path()).filePath(u"demo-accounts.json"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(!file.readAll().contains(printed.captured(1).toUtf8()),
             "the accounts file must not hold the password");

    // A seeded directory must also be one the server can start on and leave with exit code 0.
    ServerProcess server;
    QVERIFY2(server.start(dir.path()), qPrintable(server.log()));
    QCOMPARE(server.terminate(), 0);
}

void ServerCliTest::seedListsOneAccountPerRole()
{
    QTemporaryDir dir;
    const ServerProcess::Run run = ServerProcess::run(
        { u"--data"_s, dir.path(), u"--seed"_s, u"demo"_s, u"--demo-password"_s, u"pw-given-1"_s });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!run.output.contains(u"Demo password"_s), "a given password is not echoed");
    QStringList roles;
    QSet<QString> emails;
    int mustChangePassword = 0;
    for (const QJsonValue &account : readAccounts(dir.path())) {
        const QJsonObject entry = account.toObject();
        QVERIFY(!entry.contains(u"password"_s));
        emails.insert(entry.value(u"email"_s).toString());
        // Accounts that must change their password are counted apart, because they come on top of
        // the one account per role and would upset the comparison of roles.
        if (entry.value(u"passwordUpdateRequired"_s).toBool())
            ++mustChangePassword;
        else
            roles.append(entry.value(u"staffType"_s).toString());
    }
    QCOMPARE(roles, EveryRole);
    QVERIFY(mustChangePassword >= 1);
    // The set drops repeated addresses, so the sizes agree only if every account has its own. With
    // 13 roles and one such extra account, 14 different addresses are needed.
    QCOMPARE(emails.size(), roles.size() + mustChangePassword);
}

void ServerCliTest::seedRefusesADirectoryWithASchool()
{
    QTemporaryDir dir;
    const QStringList seed
        = { u"--data"_s, dir.path(), u"--seed"_s, u"demo"_s, u"--demo-password"_s, u"pw-given-1"_s };
    QCOMPARE(ServerProcess::run(seed).exitCode, 0);
    // Kept to show that the refused second run leaves the accounts file as it was.
    const QJsonArray before = readAccounts(dir.path());
    const ServerProcess::Run again = ServerProcess::run(seed);
    QVERIFY(again.exitCode != 0);
    QVERIFY2(again.errors.contains(u"already holds a school"_s), qPrintable(again.errors));
    QCOMPARE(readAccounts(dir.path()), before);
}

void ServerCliTest::seedGivesTheExtraPaymentsAsked()
{
    DemoServer plain;
    QVERIFY2(plain.start(), qPrintable(plain.log()));
    DemoServer large;
    // Seeded by hand because DemoServer::start has no parameter for the payments. The password
    // must be testPassword(), since tokenFor signs in with it, and start is then told not to seed
    // again.
    QCOMPARE(ServerProcess::run({ u"--data"_s, large.dataDir(), u"--seed"_s, u"demo"_s, u"--demo-password"_s,
                                  DemoServer::testPassword(), u"--demo-payments"_s, u"3000"_s })
                 .exitCode,
             0);
    QVERIFY2(large.start({}, false), qPrintable(large.log()));
    // Asks for a page of one but reads the count in the summary, which covers all payments and not
    // just the page. The server is taken by non-const reference because tokenFor stores the token
    // it fetches.
    const auto payments = [](DemoServer &server) {
        return server.api()
            .get(u"/payment/get-all-school-fees-transaction?limit=1"_s, server.tokenFor(u"finance-officer"_s))
            .at(u"summary.transactionCount"_s)
            .toInteger();
    };

    // Compared with a plain seed, so the test need not know how many payments the demo data has by
    // itself.
    QCOMPARE(payments(large), payments(plain) + 3000);
}

void ServerCliTest::dataDirectoryIsPrivate()
{
    QTemporaryDir parent;
    // This directory does not exist yet, so the server has to create it, and the key and database
    // in it, on a first start without a seed.
    const QString dataDir = QDir(parent.path()).filePath(u"fresh"_s);
    ServerProcess server;
    QVERIFY2(server.start(dataDir), qPrintable(server.log()));
    QCOMPARE(server.terminate(), 0);
    const QFileInfo key(QDir(dataDir).filePath(u"server-secret.key"_s));
    QVERIFY(key.exists());
    QCOMPARE(key.size(), 32);
    // Masks out the owner's bits, so the comparison fails only if the group or others may read or
    // write the key.
    QCOMPARE(key.permissions()
                 & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    const QFileInfo database(QDir(dataDir).filePath(u"quillory.db"_s));
    QCOMPARE(database.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    QFile keyFile(key.filePath());
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    // The bytes are kept across a second start: the server must reuse the key it finds and not
    // write a new one. Closing the file matters, as the later open then reads from the beginning.
    const QByteArray secret = keyFile.readAll();
    keyFile.close();
    QVERIFY2(server.start(dataDir), qPrintable(server.log()));
    QCOMPARE(server.terminate(), 0);
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    QCOMPARE(keyFile.readAll(), secret);
}

// Apart from the first row, each gives a data directory, so what is refused is the other option
// and not a missing --data.
void ServerCliTest::badArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no data directory") << QStringList { u"--listen"_s, u"127.0.0.1:0"_s };
    QTest::newRow("listen without port")
        << QStringList { u"--data"_s, u"x"_s, u"--listen"_s, u"127.0.0.1"_s };
    // Port numbers end at 65535, so 70000 is a number but not a port.
    QTest::newRow("port out of range")
        << QStringList { u"--data"_s, u"x"_s, u"--listen"_s, u"127.0.0.1:70000"_s };
    QTest::newRow("unknown seed") << QStringList { u"--data"_s, u"x"_s, u"--seed"_s, u"real"_s };
    QTest::newRow("unknown option") << QStringList { u"--data"_s, u"x"_s, u"--verbose"_s, u"yes"_s };
    QTest::newRow("payments not a number")
        << QStringList { u"--data"_s, u"x"_s, u"--seed"_s, u"demo"_s, u"--demo-payments"_s, u"many"_s };
    QTest::newRow("negative payments")
        << QStringList { u"--data"_s, u"x"_s, u"--seed"_s, u"demo"_s, u"--demo-payments"_s, u"-5"_s };
    QTest::newRow("zero lifetime") << QStringList { u"--data"_s, u"x"_s, u"--access-token-ttl"_s, u"0"_s };
    QTest::newRow("no applications a minute")
        << QStringList { u"--data"_s, u"x"_s, u"--applications-per-minute"_s, u"0"_s };
}

void ServerCliTest::badArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    const ServerProcess::Run run = ServerProcess::run(arguments);
    // Bad arguments have an exit code of their own, 2, together with the usage text on the error
    // stream. A row whose arguments were accepted could leave a server running, and run() waits
    // for the end.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.errors.contains(u"Usage:"_s));
}

QTEST_GUILESS_MAIN(ServerCliTest)
#include "tst_servercli.moc"
