#pragma once

#include <QString>

#include <cstdint>
#include <variant>

// A value bound to a statement parameter; statements never splice values into SQL text.
using SqlValue = std::variant<std::nullptr_t, qint64, double, QString>;
