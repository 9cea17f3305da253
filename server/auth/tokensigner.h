#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

enum class TokenKind { Access, Refresh };

struct TokenClaims
{
    QString staffId;
    QString schoolId;
};

// Compact bearer tokens: base64url(claims) "." base64url(HMAC-SHA256(claims)).
// The claims are not secret, only unforgeable; nothing but the key is needed to check them.
class TokenSigner final
{
public:
    TokenSigner(QByteArray key, std::chrono::seconds accessLifetime, std::chrono::seconds refreshLifetime);

    QString issue(const QString &staffId, const QString &schoolId, TokenKind kind) const;
    // Empty for a malformed, forged, expired or wrong-kind token.
    std::optional<TokenClaims> verify(const QString &token, TokenKind expected) const;

private:
    QByteArray mac(const QByteArray &payload) const;

    QByteArray m_key;
    std::chrono::seconds m_accessLifetime;
    std::chrono::seconds m_refreshLifetime;
};
