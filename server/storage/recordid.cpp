/*
 * Draws 12 bytes from libsodium's random generator and writes each as two hex digits.
 */
#include "storage/recordid.h"

#include <QByteArray>

#include <sodium.h>

namespace RecordId {

QString make()
{
    QByteArray bytes(12, '\0');
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace RecordId
