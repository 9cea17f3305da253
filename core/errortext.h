#pragma once

#include "core/apitypes.h"

// What a screen shows for a failed request: the server's `message` when it
// answered, the fallback when its reply has none, the failure's own message for a
// write that could not be kept on this computer or a reply that could not be read,
// and the offline sentence when no reply came back at all.
QString errorText(const ApiFailure &failure, const QString &fallback);

// The server's `message` of a reply body, or an empty text.
QString serverMessage(const ApiReply &reply);

// Shown for a reply that is not what was asked for (no list where a list was asked for,
// or more than the client takes in): the server is at fault, not the connection.
QString unreadableReplyText();
