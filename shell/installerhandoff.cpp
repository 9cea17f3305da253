/*
 * Names the downloaded update package, launches the installer with the id of the running process,
 * and deletes packages left in the download folder. Naming and deleting share one prefix, so a
 * package is found again only while both use it. start() does not wait for the installer, and
 * ending the program is left to the caller.
 */
#include "shell/installerhandoff.h"

#include "shell/shelllogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView packagePrefix { "quillory-update-" };

} // namespace

QString InstallerHandOff::packageFileTemplate(const QString &kind, const QUrl &address)
{
    QString suffix;
    if (kind == installerKind) {
        suffix = u".exe"_s;
    } else if (address.fileName().endsWith(u".tar.gz"_s)) {
        suffix = u".tar.gz"_s;
    } else {
        // suffix() gives only what follows the last dot, "gz" for "a.tar.gz", so the double suffix
        // has to be tested for before this.
        const QString own = QFileInfo(address.fileName()).suffix();
        suffix = own.isEmpty() ? QString() : u"."_s + own;
    }
    return packagePrefix + u"XXXXXX"_s + suffix;
}

InstallerHandOff::Command InstallerHandOff::commandFor(const QString &installerPath, qint64 processId)
{
    // /S: silent. /UPDATE: start the program when done. /WAITPID: the process to outlive.
    return { QDir::toNativeSeparators(installerPath),
             { u"/S"_s, u"/UPDATE"_s, u"/WAITPID=%1"_s.arg(processId) } };
}

std::optional<QString> InstallerHandOff::start(const QString &installerPath, qint64 processId)
{
    const Command command = commandFor(installerPath, processId);
    if (!QProcess::startDetached(command.program, command.arguments)) {
        // Nothing will run the package now, so it does not stay in the download folder.
        QFile::remove(installerPath);
        return u"The update installer could not be started."_s;
    }
    qCInfo(lcShell).noquote() << "[Quillory Updater] The installer takes over once this process ends:"
                              << command.program;
    return std::nullopt;
}

void InstallerHandOff::removeLeftovers(const QString &downloadFolder)
{
    const QDir folder(downloadFolder);
    const QStringList leftovers = folder.entryList({ packagePrefix + u"*"_s }, QDir::Files);
    for (const QString &name : leftovers) {
        if (!QFile::remove(folder.filePath(name)))
            qCInfo(lcShell).noquote() << "[Quillory Updater] A previous installer is still in use:" << name;
    }
}
