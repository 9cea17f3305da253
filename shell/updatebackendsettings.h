#pragma once

#include "shell/updateinstaller.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Where the update service looks for releases, whom it trusts, and what it replaces.
struct UpdateBackendSettings
{
    QUrl endpoint; // the release manifest
    QByteArray publicKey; // Base64 of the minisign public key file
    QString currentVersion;
    QString platform; // the manifest key of this system
    QString installerKind;
    UpdateInstaller::Target target;
    // Where the package is saved while it is checked; an installer stays there until the
    // program it installed removes it.
    QString downloadFolder;
    // The process an installer waits for before it replaces the installation.
    qint64 processId = 0;
    qint64 maximumManifestBytes = 1 << 20;
    qint64 maximumPackageBytes = qint64(512) << 20;
    int transferTimeoutMs = 30000;

    // The program's own settings: the build's endpoint and key, the running installation.
    static UpdateBackendSettings forThisProgram(const QUrl &endpoint, const QByteArray &publicKey);
    // The build's endpoint unless overridden (QUILLORY_UPDATE_URL, for development and tests);
    // none when the address is neither HTTPS nor plain http on this computer.
    static std::optional<QUrl> chooseEndpoint(const QString &built, const QString &overridden);
};
