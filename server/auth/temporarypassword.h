#pragma once

#include <QString>

// A password the server issues (a new account, a reset, a demo account): random letters and
// digits, without the look-alikes 0/O, 1/l/I, so it can be read out or copied by hand.
namespace TemporaryPassword {

// Empty only when the system's random source cannot be used.
QString make(int length = 16);

} // namespace TemporaryPassword
