#include "routes/currentpassword.h"

#include "auth/hashingslots.h"
#include "auth/passwordhasher.h"
#include "auth/signinthrottle.h"
#include "http/httperror.h"
#include "http/router.h"
#include "storage/database.h"

using namespace Qt::Literals::StringLiterals;

namespace CurrentPassword {

Reply tooManyFailures(std::chrono::seconds wait)
{
    const auto minutes = std::chrono::ceil<std::chrono::minutes>(wait).count();
    const QString howLong = minutes == 1 ? u"1 minute"_s : u"%1 minutes"_s.arg(minutes);
    return Reply::retryLater(
        429, u"Too many failed sign-in attempts. Please wait %1 and try again."_s.arg(howLong), wait);
}

Reply busyHashing()
{
    return Reply::retryLater(503, u"The server is busy signing other people in. Please try again."_s,
                             std::chrono::seconds(1));
}

std::optional<Reply> refusal(RequestContext &context, PasswordChecks checks, const QString &password)
{
    const QString staffId = context.principal().staffId();
    // A stolen access token must not become a way to guess the password either.
    const QString account = u"staff:"_s + staffId;
    const QString address = clientAddress(context.request());
    if (const std::optional<std::chrono::seconds> wait = checks.throttle.refusal(account, address))
        return tooManyFailures(*wait);
    std::optional<HashingSlots::Slot> slot = checks.hashing.take();
    if (!slot)
        return busyHashing();
    // Scoped so the read is finished before any write: a read still open on this
    // connection would pin an old snapshot and make later writes fail under concurrent ones.
    Statement row = context.database().query("SELECT password_hash FROM staff WHERE id = ?", { staffId });
    if (!row.next() || !PasswordHasher::verify(row.text(0), password)) {
        checks.throttle.recordFailure(account, address);
        throw HttpError(400, u"The current password is not correct."_s);
    }
    return std::nullopt;
}

} // namespace CurrentPassword
