/*
 * Encrypts replies into text and back with a secret key derived once, in the constructor. seal
 * lays out nonce, authentication tag and ciphertext in that order, and open must cut them apart at
 * the same offsets.
 */
#include "http/replysealer.h"

#include <sodium.h>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sub-key number under the same context as the request fingerprints, which use number 1.
constexpr quint64 SealingSubkey = 2;
// Changing this context or the sub-key number gives another key, and replies sealed before could
// no longer be opened.
constexpr char KeyContext[crypto_kdf_CONTEXTBYTES + 1] = "idemkey1";
constexpr QLatin1StringView SealedMarker("sealed1:");

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

ReplySealer::ReplySealer(const QByteArray &installationSecret)
    : m_key(crypto_secretbox_KEYBYTES, '\0')
{
    // The derivation reads exactly this many bytes through a bare pointer, so a shorter secret
    // would be read past its end.
    if (installationSecret.size() != crypto_kdf_KEYBYTES)
        throw std::runtime_error("the installation secret has the wrong size");
    crypto_kdf_derive_from_key(reinterpret_cast<unsigned char *>(m_key.data()), size_t(m_key.size()),
                               SealingSubkey, KeyContext, bytes(installationSecret));
}

ReplySealer::~ReplySealer()
{
    sodium_memzero(m_key.data(), size_t(m_key.size()));
}

QString ReplySealer::seal(const QByteArray &reply) const
{
    // With a 24-byte nonce and a 16-byte tag, a 100-byte reply takes 140 bytes before base64.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + reply.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A fresh nonce for each call: reusing one under the same key would break the encryption.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes(reply), quint64(reply.size()), nonce,
                          bytes(m_key));
    return SealedMarker + QString::fromLatin1(sealed.toBase64());
}

std::optional<QByteArray> ReplySealer::open(const QString &stored) const
{
    if (!stored.startsWith(SealedMarker))
        return stored.toUtf8();
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(SealedMarker.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Without this check the size of the reply below could become negative.
    if (sealed.size() < overhead)
        return std::nullopt;
    QByteArray reply(sealed.size() - overhead, '\0');
    const unsigned char *nonce = bytes(sealed);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(reply.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(sealed.size() - crypto_secretbox_NONCEBYTES), nonce, bytes(m_key))
        != 0)
        return std::nullopt;
    return reply;
}
