#include "auth/temporarypassword.h"

#include <sodium.h>

namespace TemporaryPassword {

QString make(int length)
{
    static constexpr char Alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    if (sodium_init() < 0)
        return {};
    QString password;
    for (int i = 0; i < length; ++i)
        password += QLatin1Char(Alphabet[randombytes_uniform(sizeof(Alphabet) - 1)]);
    return password;
}

} // namespace TemporaryPassword
