#pragma once

#include <QString>

// What the client takes in from the School API server and keeps. A reply or a value
// beyond these is the server's fault: it is refused, never parsed, stored or laid out,
// so that no single reply can hold the window up or come back at every start.
namespace ReplyLimits {

// Any reply but a whole list; a sign-in, a record or a school's settings are a few kilobytes.
constexpr qint64 replyBytes = 4 * 1024 * 1024;
// A whole list, such as every student or every payment of a large school.
constexpr qint64 listReplyBytes = 64 * 1024 * 1024;
// Signed tokens are a few hundred characters; they travel in every request's headers.
constexpr qsizetype tokenLength = 8 * 1024;
constexpr qsizetype identifierLength = 256;
// Names and titles the window lays out (a session's name, a school's, a person's).
constexpr qsizetype labelLength = 500;

// Non-empty, within tokenLength, and only the visible ASCII characters a header may carry.
bool isUsableToken(const QString &token);
// Non-empty and within identifierLength.
bool isUsableIdentifier(const QString &identifier);
// Within labelLength.
bool isUsableLabel(const QString &label);
// The label cut to labelLength, ending in an ellipsis where it was cut.
QString boundedLabel(const QString &label);

} // namespace ReplyLimits
