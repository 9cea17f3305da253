#pragma once

#include <QString>

// The one-time passwords the server issues for new portal accounts and resets.
namespace TemporaryPassword {

// Sixteen characters from an alphabet without look-alikes, from the system's secure generator.
QString generate();
// The stored form of a generated password. A keyed fast hash is enough here: the
// password is ~90 random bits that nobody can guess, and an import of thousands of
// students must not spend 64 MiB of Argon2 per row. Passwords people choose later
// go through PasswordHasher.
QString hash(const QString &password);

} // namespace TemporaryPassword
