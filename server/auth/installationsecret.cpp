/*
 * Reads the signing key from the data directory, first creating it from random bytes when no file
 * exists, and throws rather than return a key of the wrong length.
 */
#include "auth/installationsecret.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

const QString FileName = QStringLiteral("server-secret.key");

void writeNewSecret(const QString &path)
{
    QByteArray secret(crypto_auth_hmacsha256_KEYBYTES, '\0');
    randombytes_buf(secret.data(), size_t(secret.size()));
    // O_EXCL: two servers starting on one directory never overwrite each other's key;
    // mode 0600 is set at creation so the key is never readable by others, even briefly.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // Not an error yet: if another server has just created the file, loadOrCreate goes on to read
    // that one, and if there is still no file, its own open fails and throws.
    if (fd < 0)
        return;
    const bool written = ::write(fd, secret.constData(), size_t(secret.size())) == secret.size();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    sodium_memzero(secret.data(), size_t(secret.size()));
    // A short file left behind would exist at the next start, so no new key would be made and the
    // length check would throw.
    if (!written || !synced) {
        QFile::remove(path);
        throw std::runtime_error("could not write the server secret to " + path.toStdString());
    }
}

} // namespace

namespace InstallationSecret {

QByteArray loadOrCreate(const QString &dataDir)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    const QString path = QDir(dataDir).filePath(FileName);
    if (!QFile::exists(path))
        writeNewSecret(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("could not read the server secret " + path.toStdString());
    QByteArray secret = file.readAll();
    if (secret.size() != crypto_auth_hmacsha256_KEYBYTES)
        throw std::runtime_error("the server secret " + path.toStdString() + " is damaged");
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return secret;
}

} // namespace InstallationSecret
