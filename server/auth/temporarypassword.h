#pragma once

#include <QString>

// A password the server issues (a new account, a reset, a demo account): random letters and
// digits, without the look-alikes 0/O, 1/l/I, so it can be read out or copied by hand.
namespace TemporaryPassword {

// Empty only when the system's random source cannot be used.
QString make(int length = 16);
// The stored form of an issued password. A fast hash is enough here: sixteen characters are
// ~90 random bits that nobody can guess, and an import of thousands of students must not spend
// 64 MiB of Argon2 per row. Passwords people choose later go through PasswordHasher.
QString hash(const QString &password);

} // namespace TemporaryPassword
