#pragma once

#include <QString>

#include <optional>

// The banks a school may settle fees into, with the code the payment processor
// knows each by. The code an account is registered under must be its bank's.
namespace NigerianBanks {

// The code of the bank of that name (any letter case), if it is one of them.
std::optional<QString> codeOf(const QString &name);

} // namespace NigerianBanks
