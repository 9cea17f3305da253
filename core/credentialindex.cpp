/*
 * Keeps per-key answers plus one default for keys without an answer, and converts both to and from
 * JSON. Lookups try the recorded answer first, then the default; learn builds on that lookup, so
 * only new knowledge is recorded.
 */
#include "core/credentialindex.h"

namespace {

const QLatin1String keysField("keys");
const QLatin1String othersAbsentField("othersAbsent");

} // namespace

CredentialIndex CredentialIndex::empty()
{
    CredentialIndex index;
    index.m_othersAbsent = true;
    return index;
}

CredentialIndex CredentialIndex::fromJson(const QJsonObject &json)
{
    CredentialIndex index;
    index.m_othersAbsent = json.value(othersAbsentField).toBool(false);
    const QJsonObject keys = json.value(keysField).toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // A value that is not a boolean is skipped rather than read as false, which would claim
        // that the key is absent.
        if (it.value().isBool())
            index.m_keys.insert(it.key(), it.value().toBool());
    }
    return index;
}

QJsonObject CredentialIndex::toJson() const
{
    QJsonObject keys;
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it)
        keys.insert(it.key(), it.value());
    return { { othersAbsentField, m_othersAbsent }, { keysField, keys } };
}

std::optional<bool> CredentialIndex::holds(const QString &key) const
{
    if (const auto it = m_keys.constFind(key); it != m_keys.cend())
        return it.value();
    if (m_othersAbsent)
        return false;
    return std::nullopt;
}

bool CredentialIndex::learn(const QString &key, bool held)
{
    // An unknown key compares unequal to both true and false, so its first answer is recorded.
    // After empty(), learning false for a new key changes nothing, while learning true adds an
    // entry.
    if (holds(key) == held)
        return false;
    m_keys.insert(key, held);
    return true;
}
