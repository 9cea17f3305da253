#pragma once

#include <QString>

// Argon2id password hashes in libsodium's self-describing string form, so the cost
// settings travel with each hash and can be raised later without a migration.
namespace PasswordHasher {

QString hash(const QString &password);
bool verify(const QString &storedHash, const QString &password);

} // namespace PasswordHasher
