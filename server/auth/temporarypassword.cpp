/*
 * Draws random passwords from an unambiguous alphabet and turns an issued password into a prefixed
 * hex digest for storage.
 */
#include "auth/temporarypassword.h"

#include <sodium.h>

#include <QByteArray>

namespace TemporaryPassword {

QString make(int length)
{
    static constexpr char Alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // Returns 1 when the library is already initialised, so only a negative result is a failure.
    if (sodium_init() < 0)
        return {};
    QString password;
    // The terminating NUL is left out of the range, and randombytes_uniform() picks every
    // character with equal chance, which a plain modulo would not.
    for (int i = 0; i < length; ++i)
        password += QLatin1Char(Alphabet[randombytes_uniform(sizeof(Alphabet) - 1)]);
    return password;
}

QString hash(const QString &password)
{
    const QByteArray text = password.toUtf8();
    QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char *>(text.constData()), size_t(text.size()),
                       nullptr, 0);
    return QStringLiteral("blake2b$") + QString::fromLatin1(digest.toHex());
}

} // namespace TemporaryPassword
