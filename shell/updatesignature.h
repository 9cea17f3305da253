#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// Checks minisign signatures with libsodium: the legacy Ed25519 signature of
// the whole file ("Ed"), the one of its BLAKE2b-512 hash ("ED"), and the
// signature of the trusted comment that binds both to the key.
namespace UpdateSignature {

struct PublicKey
{
    std::array<unsigned char, 8> keyId {};
    std::array<unsigned char, 32> key {};
};

// Reads a configured key: the Base64 of a minisign public key file (comment
// line and key line), or the key line alone.
Result<PublicKey, QString> parsePublicKey(const QByteArray &configured);

// None when signatureText is a valid signature of the file by key, else why not.
// signatureText is the .minisig file's text, or that text in Base64.
std::optional<QString> verifyFile(const QString &filePath, const QByteArray &signatureText,
                                  const PublicKey &key);

} // namespace UpdateSignature
