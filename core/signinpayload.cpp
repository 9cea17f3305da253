/*
 * Checks a sign-in reply step by step and copies the accepted parts into one result. The tokens
 * come first, then the staff record, the flags and the CA count; the first failed check returns at
 * once, so a caller gets either a complete result or a Problem. The helpers treat a missing field
 * and a null one alike, and let the field named first win over its alternatives. Only when all
 * checks have passed is the user record derived from the staff record.
 */
#include "core/signinpayload.h"

#include "core/authstore.h"
#include "core/corelogging.h"
#include "core/replylimits.h"

#include <cmath>

namespace {

const QLatin1String idField("_id");
const QLatin1String nameField("name");
const QLatin1String noOfCaField("noOfCa");
const QLatin1String passwordUpdateRequiredField("passwordUpdateRequired");
const QLatin1String isUniversalDirectorField("isUniversalDirector");

// A school runs a handful of continuous assessments; anything else is not a count.
constexpr double mostAssessments = 9;

using Problem = SignInPayload::Problem;

bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// Only a missing or null value falls through to otherName. An empty string counts as present, so
// `token: ""` hides a filled `accessToken`.
QJsonValue firstPresent(const QJsonObject &record, QLatin1String name, QLatin1String otherName)
{
    return isPresent(record.value(name)) ? record.value(name) : record.value(otherName);
}

// why is a fixed text that names the failed check; the reply's own values, tokens among them, stay
// out of the log.
Failure<Problem> refuse(const char *why)
{
    qCWarning(lcAuthStore).noquote() << "[authStore] Refused a sign-in reply:" << why;
    return Failure { Problem::Unreadable };
}

// The staff record: `staffMember`, else `user`, else the payload itself. A named one that
// is not a record (an empty list, say) is no staff record at all.
std::optional<QJsonObject> staffRecordOf(const QJsonObject &payload)
{
    const QJsonValue named = firstPresent(payload, QLatin1String("staffMember"), QLatin1String("user"));
    if (!isPresent(named))
        return payload;
    if (!named.isObject())
        return std::nullopt;
    return named.toObject();
}

// An absent flag is acceptable and later reads as false, but 1 or "true" is not a flag.
bool isFlag(const QJsonValue &value)
{
    return !isPresent(value) || value.isBool();
}

// Numbers and numeric text both count: 3 and " 3 " pass, while 0, 10, 2.5 and "three" do not.
// Comparing with floor() is what rejects fractions.
bool isKnownCaCount(const QJsonValue &value)
{
    bool isNumber = value.isDouble();
    double number = value.toDouble();
    if (value.isString())
        number = value.toString().trimmed().toDouble(&isNumber);
    return isNumber && number >= 1 && number <= mostAssessments && number == std::floor(number);
}

// The first candidate present is returned unchecked, in its original JSON type. An unusable count
// in the payload is therefore not passed over for a good one in the staff record; read() refuses
// the reply.
std::optional<QJsonValue> caCountOf(const QJsonObject &payload, const QJsonObject &staff)
{
    const QJsonValue candidates[] = {
        payload.value(noOfCaField),
        staff.value(noOfCaField),
        staff.value(QLatin1String("schoolSettings")).toObject().value(noOfCaField),
        payload.value(QLatin1String("schoolSettings")).toObject().value(noOfCaField),
        payload.value(QLatin1String("examSettings")).toObject().value(noOfCaField),
    };
    for (const QJsonValue &candidate : candidates) {
        if (isPresent(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

Result<SignInPayload, Problem> SignInPayload::read(const ApiReply &reply)
{
    SignInPayload read;
    read.payload = reply.payload().toObject();
    const QJsonValue access
        = firstPresent(read.payload, QLatin1String("token"), QLatin1String("accessToken"));
    // An empty token counts as missing, which the caller can tell apart from a malformed one.
    if (!isPresent(access) || access == QJsonValue(QString()))
        return Failure { Problem::MissingToken };
    read.accessToken = access.toString();
    // toString() gives an empty string for a number or an object, so the type is tested as well.
    if (!access.isString() || !ReplyLimits::isUsableToken(read.accessToken))
        return refuse("the access token is not a token");
    const QJsonValue refresh
        = firstPresent(read.payload, QLatin1String("refresh_token"), QLatin1String("refreshToken"));
    // A reply without a refresh token is accepted, and the access token then serves as both. One
    // that is present but not a string is refused below.
    read.refreshToken = isPresent(refresh) ? refresh.toString() : read.accessToken;
    if ((isPresent(refresh) && !refresh.isString()) || !ReplyLimits::isUsableToken(read.refreshToken))
        return refuse("the refresh token is not a token");

    const std::optional<QJsonObject> staff = staffRecordOf(read.payload);
    if (!staff)
        return refuse("the staff record is not a record");
    if (!ReplyLimits::isUsableIdentifier(staff->value(idField).toString()))
        return refuse("the staff record has no usable id");
    read.staff = *staff;

    const QJsonValue payloadFlag = read.payload.value(passwordUpdateRequiredField);
    const QJsonValue staffFlag = read.staff.value(passwordUpdateRequiredField);
    if (!isFlag(payloadFlag) || !isFlag(staffFlag) || !isFlag(read.staff.value(isUniversalDirectorField)))
        return refuse("a flag is not true or false");
    read.caCount = caCountOf(read.payload, read.staff);
    // No count at all is fine and leaves caCount empty; only a count that is present has to pass.
    if (read.caCount && !isKnownCaCount(*read.caCount))
        return refuse("the CA count is not a count of assessments");

    // The payload's flag wins, also when it is false.
    const QJsonValue passwordUpdate = isPresent(payloadFlag) ? payloadFlag : staffFlag;
    // user starts as a copy, so the two inserts replace its fields while staff stays as sent. With
    // false in the payload and true in the staff record, the flag becomes false; with neither, it
    // is false too.
    read.user = read.staff;
    read.user.insert(passwordUpdateRequiredField, passwordUpdate.toBool(false));
    read.user.insert(nameField, ReplyLimits::boundedLabel(AuthStore::displayNameOf(read.staff)));
    return read;
}
