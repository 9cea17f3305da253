#pragma once

#include "core/secretsealer.h"

// Seals fallback copies of secrets for the signed-in operating-system user. On
// Windows that is DPAPI (CryptProtectData with the user's key): another user of
// the computer, or a copy of the settings file taken elsewhere, cannot open it.
// Other platforms have no per-user encryption service that works without a
// credential store, so there the settings file, readable only by its owner, is
// the protection and secrets are kept as they are.
class PlatformSecretSealer final : public SecretSealer
{
public:
    std::optional<QString> seal(const QString &secret) override;
    std::optional<QString> unseal(const QString &sealed) override;
};
