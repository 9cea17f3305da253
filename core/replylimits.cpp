/*
 * Plain length and character checks for values from the server, with one helper that shortens a
 * label instead of refusing it.
 */
#include "core/replylimits.h"

#include <algorithm>

bool ReplyLimits::isUsableToken(const QString &token)
{
    return !token.isEmpty() && token.size() <= tokenLength
        && std::all_of(token.cbegin(), token.cend(),
                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

bool ReplyLimits::isUsableIdentifier(const QString &identifier)
{
    return !identifier.isEmpty() && identifier.size() <= identifierLength;
}

bool ReplyLimits::isUsableLabel(const QString &label)
{
    return label.size() <= labelLength;
}

QString ReplyLimits::boundedLabel(const QString &label)
{
    // One place is given up for the ellipsis: 501 characters become 499 plus one, exactly 500.
    return isUsableLabel(label) ? label : label.left(labelLength - 1) + QChar(0x2026);
}
