/*
 * Turns a secret into prefixed base64 text and back, encrypting with DPAPI on Windows and
 * returning it unchanged elsewhere. The prefix decides what unseal() does: text without it is
 * returned as it is, text with it is decrypted, which only a Windows build can do.
 */
#include "shell/platformsecretsealer.h"

#include <QByteArray>

#ifdef Q_OS_WIN
#include <windows.h>

#include <dpapi.h>
#endif

namespace {

// Marks sealed texts, so that a copy written before sealing existed still reads.
const QString sealedPrefix = QStringLiteral("dpapi:");

#ifdef Q_OS_WIN
// Owns a buffer that DPAPI allocated and its caller must release with LocalFree(). It is zeroed
// first, since after unsealing it holds the plain secret.
struct LocalBlob
{
    DATA_BLOB blob { 0, nullptr };
    ~LocalBlob()
    {
        if (blob.pbData) {
            SecureZeroMemory(blob.pbData, blob.cbData);
            LocalFree(blob.pbData);
        }
    }
};

// Points into the array without copying, so the array must outlive the blob and keep its size.
DATA_BLOB blobOf(QByteArray &bytes)
{
    return DATA_BLOB { DWORD(bytes.size()), reinterpret_cast<BYTE *>(bytes.data()) };
}
#endif

} // namespace

std::optional<QString> PlatformSecretSealer::seal(const QString &secret)
{
#ifdef Q_OS_WIN
    QByteArray plain = secret.toUtf8();
    DATA_BLOB input = blobOf(plain);
    LocalBlob output;
    const BOOL sealed = CryptProtectData(&input, L"Quillory session", nullptr, nullptr, nullptr,
                                         CRYPTPROTECT_UI_FORBIDDEN, &output.blob);
    // Done before the result is checked, so that the failure path clears the copy as well.
    plain.fill('\0');
    if (!sealed)
        return std::nullopt;
    const QByteArray bytes(reinterpret_cast<const char *>(output.blob.pbData), qsizetype(output.blob.cbData));
    return sealedPrefix + QString::fromLatin1(bytes.toBase64());
#else
    return secret;
#endif
}

std::optional<QString> PlatformSecretSealer::unseal(const QString &sealed)
{
    if (!sealed.startsWith(sealedPrefix))
        return sealed;
#ifdef Q_OS_WIN
    QByteArray bytes = QByteArray::fromBase64(sealed.mid(sealedPrefix.size()).toLatin1());
    DATA_BLOB input = blobOf(bytes);
    LocalBlob output;
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output.blob))
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(output.blob.pbData),
                             qsizetype(output.blob.cbData));
#else
    // Text sealed on Windows cannot be opened here; returning it as the secret would pass
    // ciphertext off as a password.
    return std::nullopt;
#endif
}
