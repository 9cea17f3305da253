#include "shell/updatebackendsettings.h"

#include "core/updaterrules.h"
#include "shell/applicationidentity.h"

UpdateBackendSettings UpdateBackendSettings::forThisProgram(const QUrl &endpoint, const QByteArray &publicKey)
{
    UpdateBackendSettings settings;
    settings.endpoint = endpoint;
    settings.publicKey = publicKey;
    settings.currentVersion = ApplicationIdentity::version;
    settings.platform = UpdateInstaller::platformKey();
    settings.installerKind = UpdateInstaller::installerKind();
    settings.target = UpdateInstaller::currentInstallation();
    return settings;
}

std::optional<QUrl> UpdateBackendSettings::chooseEndpoint(const QString &built, const QString &overridden)
{
    const QString chosen = overridden.trimmed().isEmpty() ? built : overridden.trimmed();
    if (!UpdaterRules::isAllowedDownloadUrl(chosen))
        return std::nullopt;
    return QUrl(chosen);
}
