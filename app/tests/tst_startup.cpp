/*
 * Starts the built program under conditions in which it cannot run and checks how it ends. Each
 * row gives a platform plugin and arguments; the test waits for the process to end by itself, then
 * looks for the program's own error text on standard error.
 */
#include "core/datafolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real executable, so what a user sees when start-up fails is checked as it is.
class TestStartup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failsWithItsOwnMessage_data();
    void failsWithItsOwnMessage();
};

void TestStartup::failsWithItsOwnMessage_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no window can be created") << QStringLiteral("no-such-platform") << QStringList {};
    // The offscreen platform needs no display, so this row gets past the failure that the first
    // one provokes.
    QTest::newRow("unusable server address")
        << QStringLiteral("offscreen")
        << QStringList { QStringLiteral("--api-url"), QStringLiteral("http://example.org/api/v1") };
}

void TestStartup::failsWithItsOwnMessage()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, arguments);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    const QTemporaryDir dataFolder;
    // An empty temporary folder keeps the tester's own data out of the run.
    environment.insert(QString::fromLatin1(DataFolder::chosenFolderVariable), dataFolder.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUILLORY_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(30000));

    // Qt aborts the process when it cannot load a platform plugin, which may count as a crash,
    // while a handled failure returns a non-zero code. Both are accepted.
    QVERIFY(program.exitStatus() == QProcess::CrashExit || program.exitCode() != 0);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("error while running Quillory desktop application")),
             qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
