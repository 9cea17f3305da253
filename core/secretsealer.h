#pragma once

#include <QString>

#include <optional>

// Protects a secret kept outside the credential store with the operating
// system's per-user encryption, where the platform offers it.
class SecretSealer
{
public:
    virtual ~SecretSealer() = default;
    // None when the secret could not be sealed.
    virtual std::optional<QString> seal(const QString &secret) = 0;
    // None when the text is sealed but cannot be opened (for instance by another user).
    virtual std::optional<QString> unseal(const QString &sealed) = 0;
};
