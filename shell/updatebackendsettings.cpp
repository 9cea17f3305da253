/*
 * Gathers the values an update run works with: endpoint and key from the caller, the rest from the
 * running program. forThisProgram stores what it is given without checks; chooseEndpoint is the
 * step that can refuse an address.
 */
#include "shell/updatebackendsettings.h"

#include "core/datafolder.h"
#include "core/updaterrules.h"
#include "shell/applicationidentity.h"

#include <QCoreApplication>
#include <QDir>

UpdateBackendSettings UpdateBackendSettings::forThisProgram(const QUrl &endpoint, const QByteArray &publicKey)
{
    // The size limits and the timeout are not assigned below and keep their header defaults.
    UpdateBackendSettings settings;
    settings.endpoint = endpoint;
    settings.publicKey = publicKey;
    settings.currentVersion = ApplicationIdentity::version;
    settings.platform = UpdateInstaller::platformKey();
    settings.installerKind = UpdateInstaller::installerKind();
    settings.target = UpdateInstaller::currentInstallation();
    settings.downloadFolder = QDir(DataFolder::path()).filePath(QStringLiteral("updates"));
    settings.processId = QCoreApplication::applicationPid();
    return settings;
}

std::optional<QUrl> UpdateBackendSettings::chooseEndpoint(const QString &built, const QString &overridden)
{
    // An override of spaces alone counts as none; the build's address is used untrimmed.
    const QString chosen = overridden.trimmed().isEmpty() ? built : overridden.trimmed();
    if (!UpdaterRules::isAllowedDownloadUrl(chosen))
        return std::nullopt;
    return QUrl(chosen);
}
