#pragma once

#include <QString>

#include <cstdint>
#include <variant>

// A value bound to a statement parameter; statements never splice values into SQL text.
using SqlValue = std::variant<std::nullptr_t, qint64, double, QString>;

// Binds an optional text: empty text is stored as NULL so that "absent" stays absent.
inline SqlValue textOrNull(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    return text;
}
