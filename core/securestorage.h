#pragma once

#include "core/credentialindex.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class CredentialCommands;
class LocalSettingsStore;
class SecretSealer;

// Keeps the session's secrets in the operating system's credential store
// through the shell's commands. When the shell is absent or a command fails, the
// value goes to a fallback copy in the local settings store instead, so a session
// is never lost for want of the credential store. Values never reach the log.
// Keys this profile never put in the credential store (or has since deleted)
// are not asked for: see CredentialIndex.
class SecureStorage final : public QObject
{
    Q_OBJECT

public:
    static inline const QString fallbackPrefix = QStringLiteral("quillory-secure-fallback:");

    // commands is null outside the shell; sealer is null where the settings file's
    // permissions are the protection.
    SecureStorage(LocalSettingsStore &settings, CredentialCommands *commands, SecretSealer *sealer,
                  QObject *parent = nullptr);

    // True when the value was kept somewhere.
    QCoro::Task<bool> secureSet(QString key, QString value);
    QCoro::Task<std::optional<QString>> secureGet(QString key);
    // The value is gone from both places afterwards (unless the credential store refused).
    QCoro::Task<> secureDelete(QString key);

private:
    bool writeFallback(const QString &key, const QString &value);
    std::optional<QString> readFallback(const QString &key) const;
    void remember(const QString &key, bool heldInCredentialStore);

    LocalSettingsStore &m_settings;
    CredentialCommands *m_commands;
    SecretSealer *m_sealer;
    CredentialIndex m_index;
};
