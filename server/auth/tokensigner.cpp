/*
 * Signs claims into a two-part token and reads them back without any stored state. issue() joins
 * the claims with '|', and mac() covers those raw bytes before they are encoded. verify() undoes
 * this in reverse: it splits, decodes, checks the MAC, and only then interprets the fields. The
 * field order and count in the two methods must change together.
 */
#include "auth/tokensigner.h"

#include <QDateTime>
#include <QList>

#include <sodium.h>

namespace {

// This alphabet has no '.', so the separator between payload and signature cannot occur inside
// either part.
constexpr auto Base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
const QByteArray AccessMark = QByteArrayLiteral("a");
const QByteArray RefreshMark = QByteArrayLiteral("r");

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

TokenSigner::TokenSigner(QByteArray key, std::chrono::seconds accessLifetime,
                         std::chrono::seconds refreshLifetime)
    : m_key(std::move(key))
    , m_accessLifetime(accessLifetime)
    , m_refreshLifetime(refreshLifetime)
{ }

QByteArray TokenSigner::mac(const QByteArray &payload) const
{
    QByteArray out(crypto_auth_hmacsha256_BYTES, '\0');
    // Takes no key length: it reads crypto_auth_hmacsha256_KEYBYTES bytes, so m_key must hold at
    // least that many.
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char *>(out.data()),
                           reinterpret_cast<const unsigned char *>(payload.constData()),
                           quint64(payload.size()),
                           reinterpret_cast<const unsigned char *>(m_key.constData()));
    return out;
}

QString TokenSigner::issue(TokenClaims &subject, TokenKind kind, std::optional<qint64> expiresAt) const
{
    const auto lifetime = kind == TokenKind::Access ? m_accessLifetime : m_refreshLifetime;
    // A random id makes every token unique, also two issued in the same second.
    QByteArray nonce(12, '\0');
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    subject.tokenId = QString::fromLatin1(nonce.toHex());
    subject.expiresAt = expiresAt.value_or(now() + lifetime.count());
    // Six fields, such as "s1|k1|a|1700000000|<24 hex digits>|x9". An id containing '|' would add
    // a field, and verify() would refuse the token.
    const QByteArray payload = subject.staffId.toUtf8() + '|' + subject.schoolId.toUtf8() + '|'
        + (kind == TokenKind::Access ? AccessMark : RefreshMark) + '|' + QByteArray::number(subject.expiresAt)
        + '|' + subject.tokenId.toLatin1() + '|' + subject.sessionId.toUtf8();
    return QString::fromLatin1(payload.toBase64(Base64Url) + '.' + mac(payload).toBase64(Base64Url));
}

std::optional<TokenClaims> TokenSigner::verify(const QString &token, TokenKind expected) const
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 2)
        return std::nullopt;
    const auto decodedPayload = QByteArray::fromBase64Encoding(parts[0], Base64Url);
    const auto decodedSignature = QByteArray::fromBase64Encoding(parts[1], Base64Url);
    // The check below reads a fixed number of signature bytes, so a shorter signature has to be
    // turned away first.
    if (!decodedPayload || !decodedSignature
        || decodedSignature.decoded.size() != crypto_auth_hmacsha256_BYTES)
        return std::nullopt;
    const QByteArray &payload = decodedPayload.decoded;
    const QByteArray &signature = decodedSignature.decoded;
    // Compares in constant time, so the duration does not tell how many bytes matched.
    if (crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char *>(signature.constData()),
                                      reinterpret_cast<const unsigned char *>(payload.constData()),
                                      quint64(payload.size()),
                                      reinterpret_cast<const unsigned char *>(m_key.constData()))
        != 0)
        return std::nullopt;
    const QList<QByteArray> fields = payload.split('|');
    if (fields.size() != 6)
        return std::nullopt;
    // The payload is authenticated by now and issue() writes just the two marks, so whatever is
    // not the access mark is a refresh token.
    const TokenKind kind = fields[2] == AccessMark ? TokenKind::Access : TokenKind::Refresh;
    bool numeric = false;
    const qint64 expiresAt = fields[3].toLongLong(&numeric);
    // A token is already expired in the very second it names.
    if (kind != expected || !numeric || expiresAt <= now())
        return std::nullopt;
    // The struct lists the session before the token id, while the payload has them the other way
    // round, hence 5 before 4.
    return TokenClaims { QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]),
                         QString::fromUtf8(fields[5]), QString::fromLatin1(fields[4]), expiresAt };
}
