#pragma once

#include "core/apitypes.h"

// What a screen shows for a failed request: the server's `message` when it
// answered, the fallback when its reply has none, and the offline sentence when
// no reply came back at all.
QString errorText(const ApiFailure &failure, const QString &fallback);

// The server's `message` of a reply body, or an empty text.
QString serverMessage(const ApiReply &reply);
