#include "routes/authroutes.h"

#include "audit/activitylog.h"
#include "auth/hashingslots.h"
#include "auth/passwordhasher.h"
#include "auth/signinsessions.h"
#include "auth/signinthrottle.h"
#include "auth/tokensigner.h"
#include "http/httperror.h"
#include "http/router.h"
#include "routes/currentpassword.h"
#include "routes/schoolrecord.h"
#include "routes/staffrecord.h"
#include "storage/database.h"
#include "storage/recordid.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxEmailLength = 320;
constexpr int MaxPasswordLength = 1024;
constexpr int MinNewPasswordLength = 8;

const QString SessionExpired = u"Your session has expired. Please sign in again."_s;

// Verifying against a throwaway hash when the e-mail is unknown makes a wrong e-mail
// take as long as a wrong password, so timing does not reveal who has an account.
const QString &unknownAccountHash()
{
    static const QString hash = PasswordHasher::hash(RecordId::make());
    return hash;
}

// The signed-in user record: the staff record with its school and the school's features.
QJsonObject userRecord(Database &database, const QString &staffId)
{
    Statement row = database.query(std::string("SELECT ") + StaffRecord::Columns + " FROM staff WHERE id = ?",
                                   { staffId });
    if (!row.next())
        throw HttpError(404, u"This staff member no longer exists."_s);
    QJsonObject user = StaffRecord::fromRow(row);
    const QJsonObject school = SchoolRecord::load(database, user.value(u"school"_s).toString());
    user.insert(u"school"_s, school);
    user.insert(u"features"_s, school.value(u"features"_s));
    return user;
}

struct Account
{
    QString staffId;
    QString schoolId;
    QString passwordHash;
    bool active = false;
    bool mustChangePassword = false;
    qint64 caCount = 2;
};

// Read to the end before anything is written: a read still open on the connection would pin an
// old snapshot, and the sign-in's own write would then fail beside other sign-ins.
std::optional<Account> findAccount(Database &database, const QString &email)
{
    Statement row
        = database.query("SELECT s.id, s.school_id, s.password_hash, s.status, s.password_update_required, "
                         "COALESCE(c.no_of_ca, 2) FROM staff s "
                         "LEFT JOIN school_settings c ON c.school_id = s.school_id WHERE s.email = ?",
                         { email });
    if (!row.next())
        return std::nullopt;
    return Account { row.text(0),         row.text(1),   row.text(2), row.text(3) == u"active"_s,
                     row.integer(4) != 0, row.integer(5) };
}

// Sign-ins of known accounts go into their school's activity log; an unknown address has no school.
void recordSignIn(Database &database, const Account &account, bool succeeded, const QString &details)
{
    ActivityLog::record(database,
                        { account.schoolId, account.staffId, u"auth"_s, u"LOGIN"_s, details, succeeded });
}

Reply login(RequestContext &context, const SignInSessions &sessions, PasswordChecks checks)
{
    const JsonBody body = context.body();
    const QString email = body.requiredText(u"email"_s, MaxEmailLength).trimmed();
    const QString password = body.requiredText(u"password"_s, MaxPasswordLength);
    // Unknown addresses count too, so the answers do not tell which accounts exist.
    const QString account = email.toLower();
    const QString address = clientAddress(context.request());
    if (const std::optional<std::chrono::seconds> wait = checks.throttle.refusal(account, address))
        return CurrentPassword::tooManyFailures(*wait);
    Database &database = context.database();
    const std::optional<Account> found = findAccount(database, email);
    bool matches = false;
    {
        std::optional<HashingSlots::Slot> slot = checks.hashing.take();
        if (!slot)
            return CurrentPassword::busyHashing();
        matches = PasswordHasher::verify(found ? found->passwordHash : unknownAccountHash(), password);
    }
    if (!found || !matches) {
        checks.throttle.recordFailure(account, address);
        if (found)
            recordSignIn(database, *found, false, u"Failed sign-in: wrong password, from %1."_s.arg(address));
        return Reply::failure(401, u"Incorrect email or password."_s);
    }
    checks.throttle.recordSuccess(account);
    if (!found->active) {
        recordSignIn(database, *found, false, u"Sign-in refused: the account is deactivated."_s);
        return Reply::failure(403, u"This account has been deactivated. Please contact your school."_s);
    }
    recordSignIn(database, *found, true, u"Signed in from %1."_s.arg(address));
    QJsonObject payload = sessions.start(database, found->staffId, found->schoolId);
    payload.insert(u"staffMember"_s, userRecord(database, found->staffId));
    payload.insert(u"passwordUpdateRequired"_s, found->mustChangePassword);
    payload.insert(u"noOfCa"_s, found->caCount);
    return Reply::ok({ { u"message"_s, u"Signed in."_s }, { u"data"_s, payload } });
}

Reply refreshAccessToken(RequestContext &context, const TokenSigner &tokens, const SignInSessions &sessions)
{
    const std::optional<TokenClaims> claims
        = tokens.verify(bearerToken(context.request()), TokenKind::Refresh);
    if (!claims || !Principal::load(context.database(), *claims))
        return Reply::failure(401, SessionExpired);
    const std::optional<QJsonObject> pair = sessions.rotate(context.database(), *claims);
    if (!pair)
        return Reply::failure(401, SessionExpired);
    return Reply::ok({ { u"data"_s, *pair } });
}

// Ends the sign-in of the refresh token sent as bearer. Always answers 200: a token that
// no longer works has nothing left to end, and signing out must never fail for the user.
Reply logout(RequestContext &context, const TokenSigner &tokens)
{
    if (const std::optional<TokenClaims> claims
        = tokens.verify(bearerToken(context.request()), TokenKind::Refresh))
        SignInSessions::end(context.database(), claims->sessionId);
    return Reply::ok({ { u"message"_s, u"Signed out."_s } });
}

Reply me(RequestContext &context)
{
    const QJsonObject user = userRecord(context.database(), context.principal().staffId());
    return Reply::ok({ { u"data"_s, user }, { u"staffMember"_s, user } });
}

Reply updatePassword(RequestContext &context, PasswordChecks checks)
{
    const JsonBody body = context.body();
    const QString current = body.requiredText(u"currentPassword"_s, MaxPasswordLength);
    const QString replacement = body.requiredText(u"newPassword"_s, MaxPasswordLength);
    if (replacement.size() < MinNewPasswordLength)
        throw HttpError(400,
                        u"The new password must be at least %1 characters long."_s.arg(MinNewPasswordLength));
    if (replacement == current)
        throw HttpError(400, u"The new password must differ from the current one."_s);
    if (std::optional<Reply> refusal = CurrentPassword::refusal(context, checks, current))
        return *refusal;
    std::optional<HashingSlots::Slot> slot = checks.hashing.take();
    if (!slot)
        return CurrentPassword::busyHashing();
    Database &database = context.database();
    const QString staffId = context.principal().staffId();
    const QString hash = PasswordHasher::hash(replacement);
    slot.reset();
    database.execute("UPDATE staff SET password_hash = ?, password_update_required = 0 WHERE id = ?",
                     { hash, staffId });
    // Whoever knew the old password is signed out everywhere else; this sign-in goes on.
    SignInSessions::endOthers(database, staffId, context.principal().sessionId());
    return Reply::ok({ { u"message"_s, u"Your password has been changed."_s } });
}

Reply forgetPassword(RequestContext &context)
{
    context.body().requiredText(u"email"_s, MaxEmailLength);
    // The same answer whether or not the address has an account. A self-hosted server
    // sends no e-mail: a head resets the password from the staff directory instead.
    return Reply::ok({ { u"message"_s,
                         u"If this address belongs to an account, ask your school's administrator to reset "
                         "its password."_s } });
}

Reply refuseResetCode(RequestContext &)
{
    return Reply::failure(400, u"This reset code is not valid or has expired."_s);
}

} // namespace

void registerAuthRoutes(Router &router, const TokenSigner &tokens, const SignInSessions &sessions,
                        PasswordChecks checks)
{
    router.post("/staff/login", Access::anybody(),
                [&sessions, checks](RequestContext &context) { return login(context, sessions, checks); });
    router.get("/staff/refresh-access-token", Access::anybody(),
               [&tokens, &sessions](RequestContext &context) {
                   return refreshAccessToken(context, tokens, sessions);
               });
    router.post("/staff/logout", Access::anybody(),
                [&tokens](RequestContext &context) { return logout(context, tokens); });
    router.get("/staff/me", Access::signedInWithTemporaryPassword(), me);
    router.put("/staff/update-password", Access::signedInWithTemporaryPassword(),
               [checks](RequestContext &context) { return updatePassword(context, checks); });
    router.post("/staff/forget-password", Access::anybody(), forgetPassword);
    router.post("/staff/verify-email-otp", Access::anybody(), refuseResetCode);
    router.post("/staff/reset-password", Access::anybody(), refuseResetCode);
}
