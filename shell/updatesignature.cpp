/*
 * Decides whether a downloaded file carries a valid minisign signature made with one configured
 * key. The key comes from parsePublicKey, which takes a key id and 32 key bytes out of Base64;
 * verifyFile then needs it together with the file path and the signature text. The signature text
 * is checked from the cheap to the costly: size, layout, algorithm and key id first, and the file
 * is opened only after these. Two signature checks follow, one over the file and one over the
 * comment, and both must pass. Failures come back as a sentence, so an empty optional means
 * success.
 */
#include "shell/updatesignature.h"

#include <QFile>
#include <QList>

#include <sodium.h>

namespace {

// Checked before the text is trimmed, decoded or split, so an oversized text costs no work.
constexpr qsizetype maximumSignatureText = 4096;
constexpr qsizetype hashChunk = 1 << 20;

// Without the abort flag Qt skips characters outside the alphabet and still returns bytes. Only
// outer whitespace is forgiven, so a line break in the middle gives nullopt.
std::optional<QByteArray> strictBase64(const QByteArray &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QList<QByteArray> nonEmptyLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    // Only the line ends go: the trusted comment is signed byte for byte.
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Trimming serves only this test. The line is kept with its own spaces, because a trailing
        // blank in the comment is part of what was signed.
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

bool initialised()
{
    // The static runs sodium_init once. It returns 1 when the library was already started, hence
    // the test for 0 or more and not for 0 alone.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// BLAKE2b-512 of the file, read in pieces so a large file never sits in memory.
std::optional<std::array<unsigned char, crypto_generichash_BYTES_MAX>> hashFile(QFile &file)
{
    crypto_generichash_state state;
    // The null key of length 0 asks for a plain, unkeyed hash. The length given here must be the
    // same one crypto_generichash_final gets below.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray buffer(hashChunk, Qt::Uninitialized);
    while (true) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            return std::nullopt;
        // Zero bytes means the end of the file, a negative count an error. Mixing them up would
        // let a half-read file pass as a complete one.
        if (read == 0)
            break;
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(buffer.constData()),
                                  quint64(read));
    }
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest {};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

} // namespace

Result<UpdateSignature::PublicKey, QString> UpdateSignature::parsePublicKey(const QByteArray &configured)
{
    const QString invalid
        = QStringLiteral("The update public key is not configured or is not a minisign public key.");
    QByteArray keyLine = configured.trimmed();
    // A bare key line is valid Base64 too, but decodes to bytes that begin with "Ed", so it skips
    // this block and is decoded below. A whole key file decodes to readable text, whose second
    // line then replaces keyLine.
    if (const auto text = strictBase64(keyLine); text && text->startsWith("untrusted comment:")) {
        const QList<QByteArray> lines = nonEmptyLines(*text);
        if (lines.size() != 2 || !lines.at(0).startsWith("untrusted comment:"))
            return Failure { invalid };
        keyLine = lines.at(1);
    }
    const auto raw = strictBase64(keyLine);
    // Two letters, an 8-byte id and a 32-byte key make 42 bytes. The exact size keeps both copies
    // below within the buffer.
    if (!raw || raw->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || !raw->startsWith("Ed"))
        return Failure { invalid };
    PublicKey key;
    std::copy_n(raw->constData() + 2, 8, key.keyId.begin());
    std::copy_n(raw->constData() + 10, crypto_sign_PUBLICKEYBYTES, key.key.begin());
    return key;
}

std::optional<QString> UpdateSignature::verifyFile(const QString &filePath, const QByteArray &signatureText,
                                                   const PublicKey &key)
{
    if (!initialised())
        return QStringLiteral("The signature checker could not start.");
    if (signatureText.size() > maximumSignatureText)
        return QStringLiteral("The update signature is not a minisign signature.");

    QByteArray text = signatureText.trimmed();
    // The plain text starts with its comment line; anything else has to be the same text wrapped
    // in Base64.
    if (!text.startsWith("untrusted comment:")) {
        const auto decoded = strictBase64(text);
        if (!decoded)
            return QStringLiteral("The update signature is not a minisign signature.");
        text = *decoded;
    }
    const QList<QByteArray> lines = nonEmptyLines(text);
    static const QByteArray trustedPrefix = "trusted comment: ";
    // The four lines are the untrusted comment, the file's signature, the trusted comment and the
    // signature over that comment. The count is tested first, so at(0) and at(2) exist.
    if (lines.size() != 4 || !lines.at(0).startsWith("untrusted comment:")
        || !lines.at(2).startsWith(trustedPrefix))
        return QStringLiteral("The update signature is not a minisign signature.");
    const auto signature = strictBase64(lines.at(1));
    const auto globalSignature = strictBase64(lines.at(3));
    // The first signature is 2 + 8 + 64 = 74 bytes, the second a bare 64. The fixed offsets used
    // further down rely on these sizes.
    if (!signature || signature->size() != 2 + 8 + crypto_sign_BYTES || !globalSignature
        || globalSignature->size() != crypto_sign_BYTES)
        return QStringLiteral("The update signature is not a minisign signature.");

    const QByteArray algorithm = signature->left(2);
    const bool prehashed = algorithm == "ED";
    if (!prehashed && algorithm != "Ed")
        return QStringLiteral("The update signature uses an unknown algorithm.");
    // The id only tells which key was used and gives a clearer message early; the proof is the
    // signature check itself.
    if (!std::equal(key.keyId.begin(), key.keyId.end(),
                    reinterpret_cast<const unsigned char *>(signature->constData() + 2)))
        return QStringLiteral("The update was signed with a key this program does not trust.");
    // Points into signature's buffer, so signature must stay alive and unchanged until the last
    // check.
    const auto *signatureBytes = reinterpret_cast<const unsigned char *>(signature->constData() + 10);

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The downloaded update could not be read.");
    bool valid = false;
    if (prehashed) {
        const auto digest = hashFile(file);
        if (!digest)
            return QStringLiteral("The downloaded update could not be read.");
        valid = crypto_sign_verify_detached(signatureBytes, digest->data(), digest->size(), key.key.data())
            == 0;
    } else {
        const qint64 size = file.size();
        // An empty file cannot be mapped, so it is checked as zero bytes, with the address of
        // nothing standing in for a null pointer. The mapping lasts until file is closed, which is
        // after the check.
        const uchar *content = size > 0 ? file.map(0, size) : nullptr;
        if (size > 0 && !content)
            return QStringLiteral("The downloaded update could not be read.");
        static const unsigned char nothing = 0;
        valid = crypto_sign_verify_detached(signatureBytes, content ? content : &nothing, quint64(size),
                                            key.key.data())
            == 0;
    }
    if (!valid)
        return QStringLiteral("The update's signature does not match the downloaded file.");

    // The trusted comment is signed together with the file's signature, so
    // neither can be swapped for another's.
    const QByteArray signedComment = signature->mid(10) + lines.at(2).mid(trustedPrefix.size());
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(globalSignature->constData()),
                                    reinterpret_cast<const unsigned char *>(signedComment.constData()),
                                    quint64(signedComment.size()), key.key.data())
        != 0)
        return QStringLiteral("The update signature's trusted comment does not match.");
    return std::nullopt;
}
