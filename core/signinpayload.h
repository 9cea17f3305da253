#pragma once

#include "core/apitypes.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// What a sign-in reply gives, once it has been checked: nothing of a reply that
// fails a check is kept, so a broken server cannot sign somebody in half-way.
struct SignInPayload
{
    QJsonObject payload; // the reply's `data`, else the body
    QString accessToken;
    QString refreshToken;
    QJsonObject staff; // the staff record as the server sent it
    QJsonObject user; // the staff record with the display name and the password flag added
    std::optional<QJsonValue> caCount; // the first CA count the reply names, if any

    // The servers in use answer in two shapes (token, refresh_token, staffMember or
    // accessToken, refreshToken, user), with or without a `data` envelope. A reply
    // without an access token gives MissingToken; one whose tokens, staff record, flags
    // or CA count are not what a sign-in carries gives Unreadable.
    enum class Problem { MissingToken, Unreadable };
    static Result<SignInPayload, Problem> read(const ApiReply &reply);
};
