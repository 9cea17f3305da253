/*
 * Replaces the installed tree with one unpacked from an archive, and tells the updater which tree,
 * platform and package kind the running program has. On Linux, install passes to installArchive,
 * which unpacks beside the installation, looks for the executable, and then has exchange swap the
 * two folders. Until that swap the installed tree is not touched, so an earlier failure leaves the
 * program as it was. Failures come back as a message, success as an empty optional.
 */
#include "shell/updateinstaller.h"

#include "shell/installerhandoff.h"
#include "shell/shelllogging.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_LINUX
// Swaps the two folders in one step: a reader sees either tree, never neither.
bool exchange(const QString &first, const QString &second)
{
#if defined(SYS_renameat2)
    // This is the kernel's RENAME_EXCHANGE flag, value 2. With it both paths must already exist,
    // and neither is overwritten.
    constexpr unsigned int renameExchange = 1 << 1;
    const QByteArray a = QFile::encodeName(first);
    const QByteArray b = QFile::encodeName(second);
    if (syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), renameExchange) == 0)
        return true;
#endif
    // A file system without the exchange: two renames, undone when the second fails.
    const QString aside = first + QStringLiteral(".previous");
    // The first folder has to move away before the second can take its name.
    if (!QDir().rename(first, aside))
        return false;
    if (!QDir().rename(second, first)) {
        QDir().rename(aside, first);
        return false;
    }
    // Ends in the same state as the exchange, with the old tree under the second name, so the
    // caller removes it the same way in both cases.
    return QDir().rename(aside, second);
}

// The parameters are taken by value because the coroutine keeps using them after it has been
// suspended.
QCoro::Task<std::optional<QString>> installArchive(QString packagePath, UpdateInstaller::Target target)
{
    const QFileInfo root(target.root);
    // Renaming a folder changes its parent, so the parent is what must be writable.
    if (!root.isDir() || !QFileInfo(root.absolutePath()).isWritable())
        co_return u"The installation folder cannot be replaced: %1"_s.arg(target.root);
    // For root /opt/app, the executable /opt/app/bin/app gives bin/app, while /usr/bin/app gives
    // ../../usr/bin/app and is refused.
    const QString relativeExecutable = QDir(root.absoluteFilePath()).relativeFilePath(target.executable);
    if (relativeExecutable.startsWith(u".."_s))
        co_return u"The program is not inside its installation folder."_s;

    // Made beside the installation because a rename cannot cross file systems, as one from the
    // system's temporary folder might have to. Early returns below delete it through the
    // destructor.
    QTemporaryDir staging(root.absoluteFilePath() + u".update-XXXXXX"_s);
    if (!staging.isValid())
        co_return u"The update could not be unpacked: no room beside the installation."_s;

    QProcess tar;
    tar.setProgram(u"tar"_s);
    tar.setArguments({ u"--extract"_s, u"--gzip"_s, u"--no-same-owner"_s, u"--file"_s, packagePath,
                       u"--directory"_s, staging.path() });
    auto unpacking = qCoro(tar).start();
    const bool started = co_await unpacking;
    if (!started)
        co_return u"The update could not be unpacked: tar did not start."_s;
    // The -1 removes the time limit, so slow unpacking is not taken for a damaged package.
    auto finishing = qCoro(tar).waitForFinished(-1);
    co_await finishing;
    // The exit code means nothing after a crash, hence the check of the exit status too.
    if (tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        co_return u"The update package is damaged and was not installed."_s;

    // The program must sit at the same relative path, since target.executable is started again
    // after the swap.
    const QFileInfo unpackedExecutable(QDir(staging.path()).filePath(relativeExecutable));
    if (!unpackedExecutable.isFile() || !unpackedExecutable.isExecutable())
        co_return u"The update package does not contain the program and was not installed."_s;

    // Permissions of the unpacked folder itself come from the temporary folder.
    QFile::setPermissions(staging.path(), QFile::permissions(root.absoluteFilePath()));
    if (!exchange(root.absoluteFilePath(), staging.path()))
        co_return u"The installed program could not be replaced."_s;
    // The staging path now holds the old tree; the running program keeps its open files.
    if (!staging.remove())
        qCWarning(lcShell) << "[Quillory Updater] The previous installation could not be removed:"
                           << staging.path();
    // An old tree that could not be removed is still a success: the new one is already in place.
    co_return std::nullopt;
}
#endif

} // namespace

UpdateInstaller::Target UpdateInstaller::currentInstallation()
{
    const QString executable = QCoreApplication::applicationFilePath();
    QDir folder(QCoreApplication::applicationDirPath());
    // Both /opt/app/bin/app and /opt/app/app give the root /opt/app.
    if (folder.dirName() == QLatin1String("bin"))
        folder.cdUp();
    return { folder.absolutePath(), executable };
}

QString UpdateInstaller::installerKind()
{
#ifdef Q_OS_WIN
    return QString(InstallerHandOff::installerKind);
#else
    return QStringLiteral("tar.gz");
#endif
}

QString UpdateInstaller::platformKey()
{
#ifdef Q_OS_WIN
    const QString system = QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    const QString system = QStringLiteral("darwin");
#else
    const QString system = QStringLiteral("linux");
#endif
    // This is the architecture the program was built for, not the one it runs on. An arm64 build
    // on macOS gives darwin-aarch64; names not listed below pass unchanged.
    QString processor = QSysInfo::buildCpuArchitecture();
    if (processor == QLatin1String("x86_64") || processor == QLatin1String("amd64"))
        processor = QStringLiteral("x86_64");
    else if (processor == QLatin1String("arm64"))
        processor = QStringLiteral("aarch64");
    return system + QLatin1Char('-') + processor;
}

QCoro::Task<std::optional<QString>> UpdateInstaller::install(QString packagePath, Target target)
{
#if defined(Q_OS_LINUX)
    auto installing = installArchive(packagePath, target);
    co_return co_await installing;
#else
    Q_UNUSED(packagePath);
    Q_UNUSED(target);
    co_return u"Updates cannot be installed on this system."_s;
#endif
}
