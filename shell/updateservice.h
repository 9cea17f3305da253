#pragma once

#include "core/updaterbackend.h"
#include "shell/updatebackendsettings.h"
#include "shell/updateinstaller.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// The shell's update service: reads the release manifest from the update
// endpoint, downloads the release for this system to a temporary file, checks
// its minisign signature against the configured key before anything runs,
// installs it and starts the program again (or hands both to the installer). It makes its own requests: the
// School API transport refuses every other origin.
class UpdateService final : public QObject, public UpdaterBackend
{
    Q_OBJECT

public:
    UpdateService(UpdateBackendSettings settings, QObject *parent = nullptr);

    QCoro::Task<CheckResult> check() override;
    QCoro::Task<std::optional<QString>> downloadAndInstall(UpdateHandle handle,
                                                           EventListener onEvent) override;
    std::optional<QString> restart() override;

    // Removes the installer an earlier update left behind (see InstallerHandOff).
    void removeLeftoverInstallers() const;

private:
    QNetworkAccessManager &network();
    QCoro::Task<std::optional<QString>> download(QUrl url, QString filePath, EventListener onEvent);

    UpdateBackendSettings m_settings;
    // Set once an installer has been handed the restart: starting the program here would
    // start the old one while the installer replaces it.
    bool m_installerOwnsRestart = false;
    // Made on first use, as the HTTP service's (see shellhttpservice.h).
    QNetworkAccessManager *m_network = nullptr;
};
