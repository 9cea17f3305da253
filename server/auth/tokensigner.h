#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

enum class TokenKind { Access, Refresh };

// What a token says. Every token of one sign-in carries the same `sessionId`, so the
// sign-in can be ended as a whole; `tokenId` tells the refresh tokens of a sign-in apart.
struct TokenClaims
{
    QString staffId;
    QString schoolId;
    QString sessionId;
    QString tokenId;
    qint64 expiresAt = 0; // seconds since the epoch
};

// Compact bearer tokens: base64url(claims) "." base64url(HMAC-SHA256(claims)).
// The claims are not secret, only unforgeable; nothing but the key is needed to check them.
class TokenSigner final
{
public:
    TokenSigner(QByteArray key, std::chrono::seconds accessLifetime, std::chrono::seconds refreshLifetime);

    // A token with a fresh `tokenId` for the staff member and sign-in of `subject`. It expires
    // after its kind's lifetime, or at `expiresAt` when given (a rotated refresh token keeps
    // the expiry of its sign-in). The claims as signed are written back into `subject`.
    QString issue(TokenClaims &subject, TokenKind kind, std::optional<qint64> expiresAt = {}) const;
    // Empty for a malformed, forged, expired or wrong-kind token.
    std::optional<TokenClaims> verify(const QString &token, TokenKind expected) const;

private:
    QByteArray mac(const QByteArray &payload) const;

    QByteArray m_key;
    std::chrono::seconds m_accessLifetime;
    std::chrono::seconds m_refreshLifetime;
};
