#pragma once

#include "core/credentialcommands.h"
#include "shell/credentialnames.h"

#include <QObject>

// The secure storage commands on the operating system's credential store
// (Windows Credential Manager, the Secret Service on Linux, the Keychain on
// macOS): one entry per key, named as CredentialNames says.
class CredentialStore final : public QObject, public CredentialCommands
{
    Q_OBJECT

public:
    explicit CredentialStore(CredentialNames names = CredentialNames::forThisProgram(),
                             QObject *parent = nullptr);

    QCoro::Task<Reply> invoke(QString command, QJsonObject arguments) override;

private:
    QCoro::Task<Reply> write(QString key, QString value);
    QCoro::Task<Reply> read(QString key);
    QCoro::Task<Reply> remove(QString key);
    // The value an earlier release stored under `entry`, moved under the current name.
    QCoro::Task<Reply> adoptEarlier(QString key, QString entry);

    CredentialNames m_names;
};
