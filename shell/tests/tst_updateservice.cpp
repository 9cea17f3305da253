/*
 * Drives UpdaterStore and UpdateService through whole updates: a local server offers a manifest
 * and a package, minisign signs the package, and the outcome is read from the store's status and
 * from the files of a throwaway installation. initTestCase() makes the keys and the release once,
 * and init() lays out a fresh 1.1.0 installation for each test. A test first sets the server's
 * routes, then calls checkForUpdates() and, where it goes that far, startUpdate(), which relies on
 * the update found by the check. The server and the download folder are shared by the tests, so
 * routes and request counts carry over from one to the next.
 */
#include "core/updaterstore.h"
#include "shell/updatebackendsettings.h"
#include "shell/updateservice.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a tool the test needs and fails loudly when it does not work.
bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    // A tool that asks for input gets the end of the file at once and does not wait for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // False as well when the program could not be started or needs more than 60 seconds, since
    // waitForFinished() fails in both cases.
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!ok)
        qWarning().noquote() << program << arguments << process.readAllStandardError();
    // Filled on failure too, with whatever the tool had printed.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return ok;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one look alike here. Callers compare with a text that is not
    // empty, or check for emptiness themselves.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders on the way to the file and replaces what was there. A partial write counts
// as a failure.
bool writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    // Closed before it is made executable, because Linux refuses to run a program that is still
    // open for writing.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

// A program that only leaves a note beside itself saying it was started.
QByteArray harmlessProgram(const char *version)
{
    // The note lands one folder above the script: started as bin/quillory-demo it writes the
    // version and a line break to "restarted" in the installation's root. The text tells the tests
    // whether the old or the new program ran.
    return QByteArray("#!/bin/sh\necho \"") + version + "\" > \"$(dirname \"$0\")/../restarted\"\n";
}

} // namespace

class TestUpdateService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void checkOffersOnlyNewerReleases_data();
    void checkOffersOnlyNewerReleases();
    void manualCheckWithoutNetwork();
    void startUpdateWithoutHandle();
    void refusedDownloadsInstallNothing_data();
    void refusedDownloadsInstallNothing();
    void unknownSizeShowsBytesOnly();
    void verifiedReleaseInstallsAndRestarts_data();
    void verifiedReleaseInstallsAndRestarts();
    void installerTakesOverTheRestart();

private:
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // Gives back the text of the signature file, or an empty text when minisign fails.
    QString sign(const QString &file, const QString &key, bool legacy) const;
    void serveManifest(const QString &version, const QByteArray &signature,
                       const QByteArray &packagePath = "/release.tar.gz");
    UpdateBackendSettings settings() const;

    // Lives as long as the test object, so keys, packages, installations and downloads of the
    // different tests lie side by side in it.
    QTemporaryDir m_folder;
    ScriptedHttpServer m_server;
    QByteArray m_publicKey;
    QByteArray m_package;
    QString m_installRoot;
};

void TestUpdateService::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(m_server.listen());
    // -W leaves the secret key without a password, so that signing later asks for none.
    QVERIFY(run(QStringLiteral("minisign"),
                { QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
                  path(QStringLiteral("k.pub")), QStringLiteral("-s"), path(QStringLiteral("k.key")) }));
    // A second, equally valid pair whose public key is not given to the service; it signs the
    // "other key" case.
    QVERIFY(
        run(QStringLiteral("minisign"),
            { QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
              path(QStringLiteral("other.pub")), QStringLiteral("-s"), path(QStringLiteral("other.key")) }));
    // The setting holds the Base64 form of the whole key file, its comment line included. A file
    // of 113 bytes makes 38 groups of 4 characters, which is 152.
    m_publicKey = readAll(path(QStringLiteral("k.pub"))).toBase64();
    QCOMPARE(m_publicKey.size(), 152);

    // The release: the whole installed tree, with the program and a version note.
    QVERIFY(writeFile(path(QStringLiteral("release/bin/quillory-demo")), harmlessProgram("1.2.0"), true));
    QVERIFY(writeFile(path(QStringLiteral("release/VERSION")), "1.2.0\n"));
    // With -C and "." the archive starts at bin/ and VERSION and has no release/ folder around
    // them.
    QVERIFY(run(QStringLiteral("tar"),
                { QStringLiteral("-czf"), path(QStringLiteral("release.tar.gz")), QStringLiteral("-C"),
                  path(QStringLiteral("release")), QStringLiteral(".") }));
    m_package = readAll(path(QStringLiteral("release.tar.gz")));
    QVERIFY(!m_package.isEmpty());
    // Signed with the right key, this file gives a genuine signature that belongs to other
    // content.
    QVERIFY(writeFile(path(QStringLiteral("another.bin")), "not the release"));
}

void TestUpdateService::init()
{
    // A fresh installation of the running version for every test.
    m_installRoot
        = path(QStringLiteral("installed-%1").arg(QString::fromLatin1(QTest::currentTestFunction()))
               + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    // The name joins the function and the data tag, with hyphens for spaces, as in
    // "installed-refusedDownloadsInstallNothingcut-short". Tests therefore do not see each other's
    // installation. Without a data row the tag adds nothing.
    QDir(m_installRoot).removeRecursively();
    QVERIFY(writeFile(m_installRoot + QStringLiteral("/bin/quillory-demo"), harmlessProgram("1.1.0"), true));
    QVERIFY(writeFile(m_installRoot + QStringLiteral("/VERSION"), "1.1.0\n"));
}

QString TestUpdateService::sign(const QString &file, const QString &key, bool legacy) const
{
    const QString signature = file + QStringLiteral(".minisig");
    // The trusted comment is searched for and altered in the "comment" case of
    // refusedDownloadsInstallNothing(). The two texts must stay the same, or that case would serve
    // an intact signature.
    QStringList arguments { QStringLiteral("-S"),
                            QStringLiteral("-s"),
                            path(key),
                            QStringLiteral("-m"),
                            file,
                            QStringLiteral("-x"),
                            signature,
                            QStringLiteral("-t"),
                            QStringLiteral("Quillory test release") };
    if (legacy)
        arguments.append(QStringLiteral("-l"));
    if (!run(QStringLiteral("minisign"), arguments))
        return {};
    // Read right away, since another call for the same file overwrites its .minisig file.
    return QString::fromUtf8(readAll(signature));
}

void TestUpdateService::serveManifest(const QString &version, const QByteArray &signature,
                                      const QByteArray &packagePath)
{
    // The package path may carry a query, which installerTakesOverTheRestart() makes use of.
    const QString url = m_server.apiBaseUrl().toString() + QString::fromLatin1(packagePath);
    const QJsonObject entry { { QStringLiteral("url"), url },
                              { QStringLiteral("signature"), QString::fromUtf8(signature) } };
    // The platform name has to match the one in settings(), and notes and date are compared in
    // checkOffersOnlyNewerReleases().
    const QJsonObject manifest {
        { QStringLiteral("version"), version },
        { QStringLiteral("notes"), QStringLiteral("Faster score sheets.\nFewer clicks.") },
        { QStringLiteral("pub_date"), QStringLiteral("2025-03-01T10:00:00Z") },
        { QStringLiteral("platforms"), QJsonObject { { QStringLiteral("linux-x86_64"), entry } } }
    };
    // The signature is passed on as given. Tests that stop after the check put "unused" there.
    m_server.route("GET", "/latest.json", ScriptedResponse { 200, QJsonDocument(manifest).toJson() });
}

UpdateBackendSettings TestUpdateService::settings() const
{
    UpdateBackendSettings settings;
    settings.endpoint = QUrl(m_server.apiBaseUrl().toString() + QStringLiteral("/latest.json"));
    settings.publicKey = m_publicKey;
    // The same version that init() writes into the installation, and the one the offered versions
    // are measured against.
    settings.currentVersion = QStringLiteral("1.1.0");
    settings.platform = QStringLiteral("linux-x86_64");
    settings.installerKind = QStringLiteral("tar.gz");
    settings.target = { m_installRoot, m_installRoot + QStringLiteral("/bin/quillory-demo") };
    settings.downloadFolder = path(QStringLiteral("downloads"));
    // This test's own process by default. The installer test replaces it, because its installer
    // waits for that process to end.
    settings.processId = QCoreApplication::applicationPid();
    return settings;
}

void TestUpdateService::checkOffersOnlyNewerReleases_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("offered");

    QTest::newRow("newer, manual check") << 200 << "1.2.0" << false << true;
    QTest::newRow("newer, silent check") << 200 << "1.2.0" << true << true;
    // By semantic versioning 1.1.1-beta.1 comes after 1.1.0, whereas 1.1.0-rc.2 comes before it
    // and is not offered.
    QTest::newRow("newer pre-release") << 200 << "1.1.1-beta.1" << false << true;
    QTest::newRow("equal") << 200 << "1.1.0" << false << false;
    QTest::newRow("pre-release of the running version") << 200 << "1.1.0-rc.2" << false << false;
    QTest::newRow("older") << 200 << "1.0.9" << false << false;
    // Status 204 has no body, so the version column is not used in this row.
    QTest::newRow("no content") << 204 << "" << false << false;
}

void TestUpdateService::checkOffersOnlyNewerReleases()
{
    QFETCH(int, httpStatus);
    QFETCH(QString, version);
    QFETCH(bool, silent);
    QFETCH(bool, offered);

    if (httpStatus == 204)
        m_server.route("GET", "/latest.json", ScriptedResponse { 204, {} });
    else
        serveManifest(version, "unused");
    UpdateService service(settings());
    // The callback tells the store whether there is a network; manualCheckWithoutNetwork() returns
    // false from it.
    UpdaterStore store(&service, [] { return true; });
    // Attached before the check, as a spy counts just the signals sent after it was made.
    QSignalSpy modal(&store, &UpdaterStore::modalOpenChanged);

    QCOMPARE(QuilloryTest::waitFor(store.checkForUpdates(silent)), offered);
    QCOMPARE(UpdaterStore::statusText(store.status()),
             offered ? QStringLiteral("available") : QStringLiteral("not-available"));
    QVERIFY(store.lastCheckedAt());
    QVERIFY(!store.errorMessage());
    QCOMPARE(store.hasUpdateRef(), offered);
    // A silent check that finds a release keeps it ready in the store but does not open the
    // dialog.
    QCOMPARE(store.isModalOpen(), offered && !silent);
    QCOMPARE(modal.count(), offered && !silent ? 1 : 0);
    QCOMPARE(store.updateInfo().has_value(), offered);
    if (offered) {
        QCOMPARE(store.updateInfo()->version, version);
        QCOMPARE(store.updateInfo()->body, QStringLiteral("Faster score sheets.\nFewer clicks."));
        QCOMPARE(store.updateInfo()->date, QStringLiteral("2025-03-01T10:00:00Z"));
    }
}

void TestUpdateService::manualCheckWithoutNetwork()
{
    // Offers a newer release, so that a check which reached the server would have something to
    // find.
    serveManifest(QStringLiteral("1.2.0"), "unused");
    UpdateService service(settings());
    UpdaterStore store(&service, [] { return false; });
    QSignalSpy changes(&store, &UpdaterStore::changed);
    // The server has counted the requests of earlier tests too, so the count is compared with this
    // one and not with zero.
    const qsizetype requestsBefore = m_server.requestsTo("/latest.json").size();

    // A silent check without a network leaves no trace: no error, no change of status and no
    // signal. The manual one below reports the problem.
    QVERIFY(!QuilloryTest::waitFor(store.checkForUpdates(true)));
    QCOMPARE(store.status(), UpdaterStore::Status::Idle);
    QVERIFY(!store.errorMessage());
    QCOMPARE(changes.count(), 0);

    QVERIFY(!QuilloryTest::waitFor(store.checkForUpdates(false)));
    QCOMPARE(store.status(), UpdaterStore::Status::Error);
    QCOMPARE(store.errorMessage().value_or(QString()),
             QStringLiteral("No internet connection. Please check your network connectivity."));
    // Neither check reached the endpoint.
    QCOMPARE(m_server.requestsTo("/latest.json").size(), requestsBefore);
}

void TestUpdateService::startUpdateWithoutHandle()
{
    m_server.route("GET", "/latest.json", ScriptedResponse { 204, {} });
    UpdateService service(settings());
    UpdaterStore store(&service, [] { return true; });
    // The 204 answer completes the check without an update, which leaves startUpdate() nothing to
    // work with.
    QVERIFY(!QuilloryTest::waitFor(store.checkForUpdates(false)));

    QuilloryTest::waitFor(store.startUpdate());
    QCOMPARE(store.status(), UpdaterStore::Status::Error);
    QCOMPARE(store.errorMessage().value_or(QString()), QStringLiteral("No update package handle available."));
    QCOMPARE(readAll(m_installRoot + QStringLiteral("/VERSION")), QByteArray("1.1.0\n"));
}

void TestUpdateService::refusedDownloadsInstallNothing_data()
{
    // The first column picks the branch in the test that spoils one thing, and the second is a
    // part of the expected error message.
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");

    QTest::newRow("file changed after signing") << "tampered"
                                                << "does not match the downloaded file";
    QTest::newRow("signature of another file") << "other file"
                                               << "does not match the downloaded file";
    QTest::newRow("signed with another key") << "other key"
                                             << "key this program does not trust";
    QTest::newRow("trusted comment altered") << "comment"
                                             << "trusted comment does not match";
    QTest::newRow("not a signature") << "garbage"
                                     << "is not a minisign signature";
    QTest::newRow("cut short") << "truncated"
                               << "arrived incomplete";
    QTest::newRow("larger than allowed") << "oversized"
                                         << "larger than allowed";
}

void TestUpdateService::refusedDownloadsInstallNothing()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);

    // Everything starts out valid, and the chosen branch then changes one thing, so the error can
    // be traced to that change.
    QString signature = sign(path(QStringLiteral("release.tar.gz")), QStringLiteral("k.key"), false);
    QByteArray served = m_package;
    ScriptedResponse package { 200, served, "application/gzip" };
    UpdateBackendSettings configured = settings();
    // Flipping one bit in the middle keeps the length, so a size check cannot notice it. The
    // truncated case announces 4096 bytes more than are sent, and the oversized case sets the
    // limit one byte below the package's size.
    if (problem == QLatin1String("tampered"))
        package.body[package.body.size() / 2] = char(package.body.at(package.body.size() / 2) ^ 0x20);
    else if (problem == QLatin1String("other file"))
        signature = sign(path(QStringLiteral("another.bin")), QStringLiteral("k.key"), false);
    else if (problem == QLatin1String("other key"))
        signature = sign(path(QStringLiteral("release.tar.gz")), QStringLiteral("other.key"), false);
    else if (problem == QLatin1String("comment"))
        signature.replace(QStringLiteral("Quillory test release"), QStringLiteral("Quillory test releasf"));
    else if (problem == QLatin1String("garbage"))
        signature = QStringLiteral("untrusted comment: nothing\nAAAA\n");
    else if (problem == QLatin1String("truncated"))
        package.announcedLength = package.body.size() + 4096;
    else if (problem == QLatin1String("oversized"))
        configured.maximumPackageBytes = package.body.size() - 1;
    // sign() returns an empty text when it fails, and the wrong reason for a refusal would then be
    // tested.
    QVERIFY(!signature.isEmpty());
    serveManifest(QStringLiteral("1.2.0"), signature.toUtf8());
    m_server.route("GET", "/release.tar.gz", package);

    UpdateService service(configured);
    UpdaterStore store(&service, [] { return true; });
    // The check still succeeds in these cases; the refusal comes from startUpdate().
    QVERIFY(QuilloryTest::waitFor(store.checkForUpdates(false)));
    QuilloryTest::waitFor(store.startUpdate());

    QCOMPARE(store.status(), UpdaterStore::Status::Error);
    QVERIFY2(store.errorMessage().value_or(QString()).contains(message),
             qPrintable(store.errorMessage().value_or(QString())));
    // The version note, the absent restart note and the absent side folder together show that the
    // refusal came before anything was replaced or started.
    QCOMPARE(readAll(m_installRoot + QStringLiteral("/VERSION")), QByteArray("1.1.0\n"));
    QVERIFY(!QFile::exists(m_installRoot + QStringLiteral("/restarted")));
    // Nothing unpacked is left beside the installation.
    const QStringList beside
        = QDir(m_folder.path())
              .entryList({ QFileInfo(m_installRoot).fileName() + QStringLiteral(".update-*") }, QDir::Dirs);
    QVERIFY2(beside.isEmpty(), qPrintable(beside.join(QLatin1Char(' '))));
}

void TestUpdateService::unknownSizeShowsBytesOnly()
{
    const QString signature = sign(path(QStringLiteral("release.tar.gz")), QStringLiteral("k.key"), false);
    serveManifest(QStringLiteral("1.2.0"), signature.toUtf8());
    ScriptedResponse package { 200, m_package, "application/gzip" };
    package.omitContentLength = true;
    m_server.route("GET", "/release.tar.gz", package);

    UpdateService service(settings());
    UpdaterStore store(&service, [] { return true; });
    QVERIFY(QuilloryTest::waitFor(store.checkForUpdates(false)));
    QList<int> percentages;
    qint64 bytesWhileDownloading = 0;
    // Connected after the check, so that the recorded changes belong to the update alone.
    connect(&store, &UpdaterStore::changed, this, [&] {
        if (store.status() == UpdaterStore::Status::Downloading) {
            percentages.append(store.downloadProgress());
            bytesWhileDownloading = store.downloadedBytes();
            // A total of zero means that the size is not known.
            QCOMPARE(store.totalBytes(), qint64(0));
        }
    });
    QuilloryTest::waitFor(store.startUpdate());

    QVERIFY(!percentages.isEmpty());
    // Compares with a list of as many zeros: without a total no percentage can be worked out, so
    // it stays at 0 until the download is over.
    QCOMPARE(percentages, QList<int>(percentages.size(), 0));
    // The last change seen while downloading already has the full number of bytes.
    QCOMPARE(bytesWhileDownloading, qint64(m_package.size()));
    QCOMPARE(store.status(), UpdaterStore::Status::Downloaded);
}

void TestUpdateService::verifiedReleaseInstallsAndRestarts_data()
{
    // The rows cover both signature kinds of minisign, over a hash of the file or over the file
    // itself, and both ways a manifest may carry the signature: as plain text or with the whole
    // signature file in Base64.
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<bool>("base64Signature");
    QTest::newRow("pre-hashed signature as text") << false << false;
    QTest::newRow("legacy signature in Base64") << true << true;
}

void TestUpdateService::verifiedReleaseInstallsAndRestarts()
{
    QFETCH(bool, legacy);
    QFETCH(bool, base64Signature);

    const QByteArray signature
        = sign(path(QStringLiteral("release.tar.gz")), QStringLiteral("k.key"), legacy).toUtf8();
    serveManifest(QStringLiteral("1.2.0"), base64Signature ? signature.toBase64() : signature);
    m_server.route("GET", "/release.tar.gz", ScriptedResponse { 200, m_package, "application/gzip" });

    UpdateService service(settings());
    UpdaterStore store(&service, [] { return true; });
    QVERIFY(QuilloryTest::waitFor(store.checkForUpdates(false)));
    QList<UpdaterStore::Status> statuses;
    QList<int> percentages;
    // Records each change in order, so that the checks can look at the course of the update and
    // not just at its end.
    connect(&store, &UpdaterStore::changed, this, [&] {
        statuses.append(store.status());
        percentages.append(store.downloadProgress());
    });
    QuilloryTest::waitFor(store.startUpdate());

    QVERIFY2(store.status() == UpdaterStore::Status::Downloaded,
             qPrintable(store.errorMessage().value_or(QString())));
    QCOMPARE(store.totalBytes(), qint64(m_package.size()));
    QCOMPARE(store.downloadedBytes(), qint64(m_package.size()));
    QCOMPARE(statuses.first(), UpdaterStore::Status::Downloading);
    QVERIFY(statuses.contains(UpdaterStore::Status::Downloaded));
    // Progress may repeat a value but must not go back.
    QVERIFY(std::is_sorted(percentages.begin(), percentages.end()));
    QCOMPARE(percentages.last(), 100);

    // The tree was swapped whole; the previous one is gone.
    QCOMPARE(readAll(m_installRoot + QStringLiteral("/VERSION")), QByteArray("1.2.0\n"));
    QCOMPARE(readAll(m_installRoot + QStringLiteral("/bin/quillory-demo")), harmlessProgram("1.2.0"));
    // The pattern takes in names with any suffix after the installation's own, so a leftover of
    // the old tree would be found as well as an unpacked new one.
    QCOMPARE(QDir(m_folder.path())
                 .entryList({ QFileInfo(m_installRoot).fileName() + QStringLiteral(".*") }, QDir::Dirs),
             QStringList());
    // The new program was started from the installed place.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_installRoot + QStringLiteral("/restarted")), 10000);
    // Retried separately because the shell creates the file before it writes to it, so the file
    // can exist while still empty.
    QTRY_COMPARE(readAll(m_installRoot + QStringLiteral("/restarted")), QByteArray("1.2.0\n"));
}

// The installer kind that takes over: a stand-in installer records how it was started,
// waits for the process it was given, and only then "installs". The program must not start
// its old executable meanwhile, and the installer is removed by the next program.
void TestUpdateService::installerTakesOverTheRestart()
{
    const QString installedMark = path(QStringLiteral("installer-finished"));
    const QString startedWith = path(QStringLiteral("installer-arguments"));
    // The script writes its own path and its arguments one to a line. It then cuts the prefix from
    // the third argument, so "/WAITPID=4321" gives 4321, and polls that process with kill -0,
    // which tests for existence without sending a signal.
    const QByteArray installer = "#!/bin/sh\n"
                                 "printf '%s\\n' \"$0\" \"$@\" > '"
        + startedWith.toUtf8()
        + "'\n"
          "pid=${3#/WAITPID=}\n"
          "while kill -0 \"$pid\" 2>/dev/null; do sleep 0.05; done\n"
          "echo installed > '"
        + installedMark.toUtf8() + "'\n";
    // Written without the executable flag, as this copy is just there to be signed. The one that
    // runs is the copy the service downloads.
    QVERIFY(writeFile(path(QStringLiteral("setup-program")), installer));
    const QString signature = sign(path(QStringLiteral("setup-program")), QStringLiteral("k.key"), false);
    // An address without a suffix: the saved installer is named to run as one anyway.
    serveManifest(QStringLiteral("1.2.0"), signature.toUtf8(), "/download?release=1.2.0");
    // The route is the bare path, while the manifest's address has a query after it.
    m_server.route("GET", "/download", ScriptedResponse { 200, installer, "application/octet-stream" });

    // The process the installer outlives: a stand-in for this program.
    QProcess program;
    // The 60 seconds are an upper limit; the process is killed below once the checks on the
    // waiting installer are done.
    program.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    QVERIFY(program.waitForStarted());
    UpdateBackendSettings handingOver = settings();
    handingOver.installerKind = QStringLiteral("nsis");
    // With this test's own process number the installer would wait for the test itself and could
    // not finish while it runs.
    handingOver.processId = program.processId();
    UpdateService service(handingOver);
    UpdaterStore store(&service, [] { return true; });
    QVERIFY(QuilloryTest::waitFor(store.checkForUpdates(false)));
    QuilloryTest::waitFor(store.startUpdate());
    QVERIFY2(store.status() == UpdaterStore::Status::Downloaded,
             qPrintable(store.errorMessage().value_or(QString())));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(startedWith), 10000);
    const QStringList arguments
        = QString::fromUtf8(readAll(startedWith)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four lines: the path of the installer and its three arguments.
    QCOMPARE(arguments.size(), 4);
    QCOMPARE(QFileInfo(arguments[0]).absolutePath(), handingOver.downloadFolder);
    // On Linux the "#!" line and the executable flag make the file run, whatever its suffix.
    QVERIFY2(arguments[0].endsWith(QStringLiteral(".exe")), qPrintable(arguments[0]));
    QCOMPARE(arguments.mid(1),
             QStringList({ QStringLiteral("/S"), QStringLiteral("/UPDATE"),
                           QStringLiteral("/WAITPID=%1").arg(program.processId()) }));
    // The process it waits for is still alive, so the installer must not have finished, and the
    // old program must not have been started in the meantime.
    QVERIFY(!QFile::exists(installedMark));
    QVERIFY(!QFile::exists(m_installRoot + QStringLiteral("/restarted")));

    program.kill();
    // A killed child still answers kill -0 until its parent has collected it. waitForFinished()
    // does that, and it lets the installer's loop end.
    QVERIFY(program.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(installedMark), 10000);
    QVERIFY(!QFile::exists(m_installRoot + QStringLiteral("/restarted")));

    // A new service object plays the next start of the program. The download folder is shared by
    // the tests, so an empty one also means that no earlier test's package is left.
    UpdateService(handingOver).removeLeftoverInstallers();
    QCOMPARE(QDir(handingOver.downloadFolder).entryList(QDir::Files), QStringList());
}

// Needs an event loop for the network and the processes but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_updateservice.moc"
