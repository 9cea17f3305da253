/*
 * Keeps secrets in the credential store, and in the settings store as a fallback when there are no
 * credential commands or a write is refused. Reads try the fallback first, then consult an index
 * of the keys the credential store holds, which can spare a call. The index is persisted in the
 * settings and learns from successful replies. The commands are asynchronous, so after each wait
 * the code checks that this object still exists.
 */
#include "core/securestorage.h"

#include "core/corelogging.h"
#include "core/credentialcommands.h"
#include "core/localsettingsstore.h"
#include "core/persisteddocument.h"
#include "core/secretsealer.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QJsonObject keyArguments(const QString &key)
{
    return { { QStringLiteral("key"), key } };
}

QJsonObject keyValueArguments(const QString &key, const QString &value)
{
    return { { QStringLiteral("key"), key }, { QStringLiteral("value"), value } };
}

void logSetFailed(const QString &key, const QString &error)
{
    qCWarning(lcSecureStorage).noquote()
        << QStringLiteral("[secureStorage] Failed to store \"%1\" in native OS keychain:").arg(key) << error;
}

void logGetFailed(const QString &key, const QString &error)
{
    qCWarning(lcSecureStorage).noquote()
        << QStringLiteral("[secureStorage] Failed to read \"%1\" from native OS keychain:").arg(key) << error;
}

void logDeleteFailed(const QString &key, const QString &error)
{
    qCWarning(lcSecureStorage).noquote()
        << QStringLiteral("[secureStorage] Failed to delete \"%1\" from native OS keychain:").arg(key)
        << error;
}

void logUnsealFailed(const QString &key)
{
    qCWarning(lcSecureStorage).noquote()
        << QStringLiteral("[secureStorage] The fallback copy of \"%1\" cannot be opened by this user")
               .arg(key);
}

void logSealFailed(const QString &key)
{
    qCWarning(lcSecureStorage).noquote()
        << QStringLiteral("[secureStorage] The fallback copy of \"%1\" could not be protected; not kept")
               .arg(key);
}

} // namespace

SecureStorage::SecureStorage(LocalSettingsStore &settings, CredentialCommands *commands, SecretSealer *sealer,
                             QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_commands(commands)
    , m_sealer(sealer)
{
    // Settings that are not fresh but have no index keep the default one, and nothing is written:
    // the credential store may hold keys that were never recorded.
    if (const auto stored = PersistedDocument::readState(m_settings, CredentialIndex::storageKey)) {
        m_index = CredentialIndex::fromJson(*stored);
    } else if (m_settings.isFresh()) {
        m_index = CredentialIndex::empty();
        PersistedDocument::write(m_settings, CredentialIndex::storageKey, m_index.toJson());
    }
}

// The strings are taken by value because they are used after the wait, when the caller's own may
// be gone.
QCoro::Task<bool> SecureStorage::secureSet(QString key, QString value)
{
    if (m_commands) {
        QPointer<SecureStorage> self(this);
        auto storing = m_commands->invoke(CredentialCommands::setCommand, keyValueArguments(key, value));
        const CredentialCommands::Reply reply = co_await storing;
        // The reply still tells whether the value was stored, but the index and the fallback are
        // out of reach now.
        if (!self)
            co_return reply.ok();
        if (reply) {
            // An older copy has to go, since secureGet() would return it ahead of the value just
            // stored.
            m_settings.remove(fallbackPrefix + key);
            remember(key, true);
            co_return true;
        }
        logSetFailed(key, reply.error());
    }
    co_return writeFallback(key, value);
}

QCoro::Task<std::optional<QString>> SecureStorage::secureGet(QString key)
{
    // A fallback copy is left only while the credential store refuses writes (the next
    // write it takes removes the copy), so a copy, when there is one, is the newest value.
    if (m_settings.contains(fallbackPrefix + key)) {
        // A copy that cannot be unsealed is passed over, and the credential store is tried
        // instead.
        if (std::optional<QString> value = readFallback(key))
            co_return value;
    }
    if (!m_commands || m_index.holds(key) == false)
        co_return std::nullopt;
    QPointer<SecureStorage> self(this);
    auto reading = m_commands->invoke(CredentialCommands::getCommand, keyArguments(key));
    const CredentialCommands::Reply reply = co_await reading;
    if (!self)
        co_return std::nullopt;
    // A failed read does not show whether the key exists, so the index is left alone.
    if (!reply) {
        logGetFailed(key, reply.error());
        co_return std::nullopt;
    }
    // A successful reply without a string means the key is not there, and the index learns that as
    // well.
    const bool found = reply.value().isString();
    remember(key, found);
    if (!found)
        co_return std::nullopt;
    co_return reply.value().toString();
}

QCoro::Task<> SecureStorage::secureDelete(QString key)
{
    if (m_commands) {
        QPointer<SecureStorage> self(this);
        auto deleting = m_commands->invoke(CredentialCommands::deleteCommand, keyArguments(key));
        const CredentialCommands::Reply reply = co_await deleting;
        if (!self)
            co_return;
        // After a failed deletion the key may still be held, so only a success changes the index.
        if (reply)
            remember(key, false);
        else
            logDeleteFailed(key, reply.error());
    }
    // Reached without credential commands and after a failed deletion too, so the fallback copy is
    // removed in those cases as well.
    m_settings.remove(fallbackPrefix + key);
}

bool SecureStorage::writeFallback(const QString &key, const QString &value)
{
    std::optional<QString> stored = value;
    if (m_sealer)
        stored = m_sealer->seal(value);
    // When sealing fails nothing is written, so the plain value never takes the place of the
    // sealed one.
    if (!stored) {
        logSealFailed(key);
        return false;
    }
    return m_settings.setValue(fallbackPrefix + key, *stored);
}

void SecureStorage::remember(const QString &key, bool heldInCredentialStore)
{
    // The index is written only when learn() returns true, which spares a write on the other
    // calls.
    if (m_index.learn(key, heldInCredentialStore))
        PersistedDocument::write(m_settings, CredentialIndex::storageKey, m_index.toJson());
}

std::optional<QString> SecureStorage::readFallback(const QString &key) const
{
    const std::optional<QString> stored = m_settings.value(fallbackPrefix + key);
    if (!stored || !m_sealer)
        return stored;
    std::optional<QString> value = m_sealer->unseal(*stored);
    if (!value)
        logUnsealFailed(key);
    return value;
}
