#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// How a verified installer takes over from the running program. The installer, not the
// program, owns the restart: it is given this process's id, waits for it to end before
// replacing any file, and then starts the new program. Starting the old executable again
// meanwhile would hold the files the installer is replacing.
namespace InstallerHandOff {

// The installer kind this program builds its releases with, and hands over to.
inline constexpr QLatin1StringView installerKind { "nsis" };

struct Command
{
    QString program;
    QStringList arguments;
};

// The name a downloaded package is saved under in the download folder. An installer
// always ends in ".exe", whatever its address says, because Windows runs a file by its
// suffix; an archive keeps its own.
QString packageFileTemplate(const QString &kind, const QUrl &address);

// Silent, and waiting for `processId` before it touches the installation.
Command commandFor(const QString &installerPath, qint64 processId);

// Starts the installer detached; the caller then ends the program. On failure the
// installer is removed and the reason returned.
std::optional<QString> start(const QString &installerPath, qint64 processId);

// Installers an earlier update left in the download folder; removed once the new program
// runs (one still in use is left for the next start).
void removeLeftovers(const QString &downloadFolder);

} // namespace InstallerHandOff
