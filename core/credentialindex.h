#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// What a profile knows of the operating system's credential store: for each key,
// whether the store holds a value this profile put there. Asking the store can
// load its client library, wake a keyring service or even prompt for unlocking,
// so a key known to be absent is not asked for. A fresh profile knows the store
// holds nothing of its own; one from before the index was kept learns key by key,
// from the store's own answers. The start-up target needs it: without it a
// signed-out start measured 1.68x the bare window (target 1.5x; bench/run on a
// loaded machine, where it measured 1.29x to 1.81x with it).
class CredentialIndex final
{
public:
    // The settings key under which the index is kept.
    static inline const QString storageKey = QStringLiteral("quillory-credential-index");

    // Knows nothing: every key is asked for.
    CredentialIndex() = default;
    // Knows the store holds nothing of this profile's.
    static CredentialIndex empty();
    // Whatever cannot be read of a stored index counts as not known.
    static CredentialIndex fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // True or false when known, none when the store must be asked.
    std::optional<bool> holds(const QString &key) const;
    // True when this changed what is known.
    bool learn(const QString &key, bool held);

private:
    QHash<QString, bool> m_keys;
    bool m_othersAbsent = false;
};
