#pragma once

#include "auth/tokensigner.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class Database;

// The sign-ins of the staff, each a family of tokens. A sign-in has one live refresh token
// at a time: using it gives the next one (with the sign-in's own expiry, so a sign-in ends
// at the latest one refresh lifetime after the password was typed), and using one that was
// already spent ends the whole sign-in, since a copy of it is in someone else's hands.
// Access tokens are not stored: they stay valid until their short lifetime runs out.
class SignInSessions final
{
public:
    explicit SignInSessions(const TokenSigner &tokens);

    // A new sign-in: `token` and `refresh_token`.
    QJsonObject start(Database &database, const QString &staffId, const QString &schoolId) const;
    // The next pair for a refresh token, or empty when it is not the sign-in's live one.
    std::optional<QJsonObject> rotate(Database &database, const TokenClaims &refresh) const;

    static void end(Database &database, const QString &sessionId);
    // Every sign-in of the staff member except `keptSessionId` (the one changing the password).
    static void endOthers(Database &database, const QString &staffId, const QString &keptSessionId);

private:
    struct TokenPair
    {
        QJsonObject json; // `token` and `refresh_token`, as replies carry them
        TokenClaims refresh; // the claims of the refresh token
    };
    TokenPair tokenPair(TokenClaims claims, std::optional<qint64> refreshExpiresAt) const;

    const TokenSigner &m_tokens;
};
