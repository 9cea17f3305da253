#pragma once

#include "http/reply.h"
#include "routes/authroutes.h"

#include <QString>

#include <chrono>
#include <optional>

class RequestContext;

// The checks of a password the signed-in staff member types again to confirm a
// change (a new password, a settlement account), shared so that each is throttled
// like a sign-in and a wrong one is never a 401 (which would make the client
// refresh its token and try again).
namespace CurrentPassword {

Reply tooManyFailures(std::chrono::seconds wait);
Reply busyHashing();

// Throws HttpError 400 when password is not the caller's own; returns the reply to
// give instead when the caller has failed too often or the server is busy hashing.
std::optional<Reply> refusal(RequestContext &context, PasswordChecks checks, const QString &password);

} // namespace CurrentPassword
