/*
 * Reduces a write to a keyed hash that can be compared with a stored one. The constructor derives
 * the key once; each call to of starts a new hash and feeds it method, path, parameters and body
 * in that fixed order. Changing the order or the form of a part would make stored fingerprints
 * stop matching.
 */
#include "http/requestfingerprint.h"

#include <QJsonDocument>
#include <QtEndian>

#include <httplib.h>
#include <sodium.h>

#include <stdexcept>

namespace {

// Sub-key number and context of crypto_kdf: the tokens use the installation key itself.
constexpr quint64 FingerprintSubkey = 1;
// One byte longer than the context, for the literal's closing zero.
constexpr char KeyContext[crypto_kdf_CONTEXTBYTES + 1] = "idemkey1";

class Hash final
{
public:
    explicit Hash(const QByteArray &key)
    {
        crypto_generichash_init(&m_state, reinterpret_cast<const unsigned char *>(key.constData()),
                                size_t(key.size()), crypto_generichash_BYTES);
    }

    // Each part is preceded by its length, so that no two different requests feed the same bytes.
    void add(const QByteArray &part)
    {
        // ("ab", "c") is fed as 2, ab, 1, c and ("a", "bc") as 1, a, 2, bc. The fixed byte order
        // gives the same hash on every machine.
        const quint64 size = qToLittleEndian(quint64(part.size()));
        crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char *>(&size), sizeof size);
        crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char *>(part.constData()),
                                  quint64(part.size()));
    }

    // Finishes the state, so it is called once, after the last add.
    QString hex()
    {
        QByteArray out(crypto_generichash_BYTES, '\0');
        crypto_generichash_final(&m_state, reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()));
        return QString::fromLatin1(out.toHex());
    }

private:
    crypto_generichash_state m_state;
};

QByteArray canonicalBody(const std::string &body)
{
    const QByteArray raw = QByteArray::fromStdString(body);
    const QJsonDocument document = QJsonDocument::fromJson(raw);
    // QJsonObject keeps its keys sorted, so {"b":1, "a":2} and {"a":2,"b":1} both become
    // {"a":2,"b":1}. A body that is not JSON counts byte for byte.
    return document.isNull() ? raw : document.toJson(QJsonDocument::Compact);
}

} // namespace

RequestFingerprint::RequestFingerprint(const QByteArray &installationSecret)
    : m_key(crypto_generichash_KEYBYTES, '\0')
{
    // libsodium takes a bare pointer and reads exactly this many bytes, so a shorter secret would
    // be read past its end.
    if (installationSecret.size() != crypto_kdf_KEYBYTES)
        throw std::runtime_error("the installation secret has the wrong size");
    crypto_kdf_derive_from_key(reinterpret_cast<unsigned char *>(m_key.data()), size_t(m_key.size()),
                               FingerprintSubkey, KeyContext,
                               reinterpret_cast<const unsigned char *>(installationSecret.constData()));
}

RequestFingerprint::~RequestFingerprint()
{
    // Unlike a plain memset, this call is not optimised away just before the memory is released.
    sodium_memzero(m_key.data(), size_t(m_key.size()));
}

QString RequestFingerprint::of(const httplib::Request &request) const
{
    Hash hash(m_key);
    hash.add(QByteArray::fromStdString(request.method));
    hash.add(QByteArray::fromStdString(request.path));
    // The parameters come sorted by name, so their order in the address does not count.
    for (const auto &[name, value] : request.params) {
        hash.add(QByteArray::fromStdString(name));
        hash.add(QByteArray::fromStdString(value));
    }
    hash.add(canonicalBody(request.body));
    return hash.hex();
}
