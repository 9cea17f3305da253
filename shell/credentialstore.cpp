/*
 * Carries out the set, get and delete commands as coroutines over keychain jobs. invoke() checks
 * the arguments and passes them to write(), read() or remove(), which build a job, await it
 * through run() and turn its error into a Failure or a JSON value. When read() finds nothing under
 * the current name it may go on to adoptEarlier(), which stores the value again through write(). A
 * key that is not stored is answered with null, not with a failure.
 */
#include "shell/credentialstore.h"

#include <QCoroSignal>
#include <QPointer>
#include <QStringDecoder>

#include <qt6keychain/keychain.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString refusedArgument(const QString &command, const QString &argument)
{
    return QStringLiteral("%1 needs a text argument \"%2\"").arg(command, argument);
}

QString unknownCommand(const QString &command)
{
    return QStringLiteral("unknown command %1").arg(command);
}

QString describe(const QKeychain::Job &job)
{
    const QString detail = job.errorString();
    return QStringLiteral("credential store error %1%2")
        .arg(int(job.error()))
        .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
}

QString notUtf8()
{
    return QStringLiteral("the stored secret is not valid UTF-8 text");
}

// A job owned here rather than deleting itself, so that its result can be read after it finished.
template<typename Job> std::unique_ptr<Job> makeJob(const QString &service, const QString &key)
{
    auto job = std::make_unique<Job>(service);
    job->setAutoDelete(false);
    // With the fallback off, a system without a secure store gives an error instead of a secret
    // kept in plain text.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// The job is only borrowed: the caller keeps it alive across the await and reads its error and
// data afterwards.
QCoro::Task<> run(QKeychain::Job &job)
{
    auto finished = qCoro(&job, &QKeychain::Job::finished);
    job.start();
    co_await finished;
}

} // namespace

CredentialStore::CredentialStore(CredentialNames names, QObject *parent)
    : QObject(parent)
    , m_names(std::move(names))
{ }

QCoro::Task<CredentialCommands::Reply> CredentialStore::invoke(QString command, QJsonObject arguments)
{
    // The key is checked before the command is looked at, so an unknown command without a key is
    // reported as a missing key.
    const QJsonValue key = arguments.value(QLatin1String("key"));
    if (!key.isString())
        co_return Failure { refusedArgument(command, u"key"_s) };
    if (command == setCommand) {
        const QJsonValue value = arguments.value(QLatin1String("value"));
        if (!value.isString())
            co_return Failure { refusedArgument(command, u"value"_s) };
        auto writing = write(key.toString(), value.toString());
        co_return co_await writing;
    }
    if (command == getCommand) {
        auto reading = read(key.toString());
        co_return co_await reading;
    }
    if (command == deleteCommand) {
        auto removing = remove(key.toString());
        co_return co_await removing;
    }
    co_return Failure { unknownCommand(command) };
}

QCoro::Task<CredentialCommands::Reply> CredentialStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_names.service, m_names.entryFor(key));
    job->setBinaryData(value.toUtf8());
    co_await run(*job);
    if (job->error() != QKeychain::NoError)
        co_return Failure { describe(*job) };
    co_return QJsonValue(QJsonValue::Null);
}

QCoro::Task<CredentialCommands::Reply> CredentialStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_names.service, m_names.entryFor(key));
    co_await run(*job);
    // Only a missing entry leads to the earlier name. Any other error is reported below, so that a
    // store that cannot be read is not mistaken for an empty one.
    if (job->error() == QKeychain::EntryNotFound) {
        if (const std::optional<QString> earlier = m_names.earlierEntryFor(key)) {
            auto adopting = adoptEarlier(key, *earlier);
            co_return co_await adopting;
        }
        co_return QJsonValue(QJsonValue::Null);
    }
    if (job->error() != QKeychain::NoError)
        co_return Failure { describe(*job) };
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding happens on the conversion to QString, so the type must stay spelled out: with auto,
    // hasError() would be asked before any byte was decoded.
    const QString text = decoder(job->binaryData());
    if (decoder.hasError())
        co_return Failure { notUtf8() };
    co_return QJsonValue(text);
}

QCoro::Task<CredentialCommands::Reply> CredentialStore::remove(QString key)
{
    // Both names are cleared, because a value left under the earlier one would come back with the
    // next read().
    QStringList entries { m_names.entryFor(key) };
    if (const std::optional<QString> earlier = m_names.earlierEntryFor(key))
        entries.append(*earlier);
    for (const QString &entry : std::as_const(entries)) {
        auto job = makeJob<QKeychain::DeletePasswordJob>(m_names.service, entry);
        co_await run(*job);
        // An entry that is already gone counts as removed, so deleting a key twice succeeds. Any
        // other error ends the loop and leaves the remaining names untouched.
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            co_return Failure { describe(*job) };
    }
    co_return QJsonValue(QJsonValue::Null);
}

QCoro::Task<CredentialCommands::Reply> CredentialStore::adoptEarlier(QString key, QString entry)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_names.service, entry);
    co_await run(*job);
    if (job->error() == QKeychain::EntryNotFound)
        co_return QJsonValue(QJsonValue::Null);
    if (job->error() != QKeychain::NoError)
        co_return Failure { describe(*job) };
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(job->binaryData());
    if (decoder.hasError())
        co_return Failure { notUtf8() };
    // Moved only once the copy under the new name is kept: a failed write leaves the
    // earlier entry to be read again next time.
    auto writing = write(key, text);
    const Reply written = co_await writing;
    // Neither a failed write nor a failed delete changes the answer, since the value itself was
    // read. An earlier entry that stays behind does no harm to later reads: read() tries the
    // current name first.
    if (written.ok()) {
        auto forgetting = makeJob<QKeychain::DeletePasswordJob>(m_names.service, entry);
        co_await run(*forgetting);
    }
    co_return QJsonValue(text);
}
