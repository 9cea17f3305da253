#include "auth/passwordhasher.h"

#include <sodium.h>

#include <stdexcept>

namespace PasswordHasher {

QString hash(const QString &password)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits (2 passes, 64 MiB) are libsodium's advice for sign-in on a
    // server; they keep a sign-in under about a tenth of a second on a small machine.
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString &storedHash, const QString &password)
{
    if (sodium_init() < 0)
        return false;
    const QByteArray hashText = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace PasswordHasher
