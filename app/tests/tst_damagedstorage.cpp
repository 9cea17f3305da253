/*
 * Runs the built program as a child process on a temporary data folder with a settings file
 * damaged beforehand. The data rows name the kind of damage and the log text to expect. The damage
 * has to be in place before the start; the test then reads the output until the warning turns up,
 * and an exit in the short wait after it is a failure.
 */
#include "core/datafolder.h"
#include "core/localsettingsstore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real program over damaged local files: it must warn, fall back to
// its defaults and keep running, never stop at start-up.
class TestDamagedStorage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the test of the same name through the _data suffix and runs the test
    // once for each row.
    void programStartsOverDamagedFiles_data();
    void programStartsOverDamagedFiles();
};

void TestDamagedStorage::programStartsOverDamagedFiles_data()
{
    QTest::addColumn<bool>("corruptDatabase");
    QTest::addColumn<QString>("warning");
    QTest::newRow("settings file that is no database")
        << true << QStringLiteral("[localSettings] The database file");
    QTest::newRow("stored documents that are not JSON or of the wrong shape")
        << false << QStringLiteral("[localSettings] Ignoring the stored quillory-school-store - not JSON");
}

void TestDamagedStorage::programStartsOverDamagedFiles()
{
    QFETCH(bool, corruptDatabase);
    QFETCH(QString, warning);
    const QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString dataFolder = home.filePath(QStringLiteral("data/Quillory"));
    QVERIFY(QDir().mkpath(dataFolder));
    const QString settingsPath = dataFolder + QStringLiteral("/quillory-settings.db");
    if (corruptDatabase) {
        QFile file(settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists and is not empty, so the program cannot take it for a first start.
        file.write(QByteArray(4096, '\x7f'));
    } else {
        // Written through the store, the database itself stays sound and only its values are bad.
        // The store is destroyed at the end of this branch, before the program opens the same
        // file.
        LocalSettingsStore settings(settingsPath);
        // JSON that breaks off, then JSON of another shape, then markup. This row waits for the
        // warning about the first value; the others need only leave the start unharmed.
        QVERIFY(settings.setValue(QStringLiteral("quillory-school-store"), QStringLiteral("{\"state\":")));
        QVERIFY(settings.setValue(QStringLiteral("quillory-mutation-queue"),
                                  QStringLiteral("[\"not a queue\"]")));
        QVERIFY(settings.setValue(QStringLiteral("quillory-cache:/term:{}"), QStringLiteral("<html>")));
    }

    QProcess program;
    // The inherited environment is kept, but the folders point into home so that the tester's own
    // files stay untouched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QString::fromLatin1(DataFolder::chosenFolderVariable), dataFolder);
    // No credential store: the session comes from the fallback, which must not stop the start either.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(QUILLORY_EXECUTABLE));

    QByteArray output;
    // The 30 seconds apply to each wait for new output, not to the whole loop.
    while (!output.contains(warning.toUtf8()) && program.waitForReadyRead(30000))
        output += program.readAll();
    QVERIFY2(output.contains(warning.toUtf8()), output.constData());
    QVERIFY2(!program.waitForFinished(1500), output.constData());
    program.kill();
    // Lets the process end before home is deleted along with its files.
    program.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDamagedStorage)
#include "tst_damagedstorage.moc"
