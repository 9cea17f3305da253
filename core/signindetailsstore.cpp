/*
 * Holds batches of sign-in details in memory, one for each replayed write, and mirrors the whole
 * list to secure storage under a single key. The queue's signal feeds add(), restore() puts the
 * stored batches in front of those, and dismiss() removes an account's batches. Each change of the
 * list is followed by store(), which rewrites the entry or deletes it when no batch is left, and
 * by waitingChanged(). Reads filter by account, so the list itself may mix accounts.
 */
#include "core/signindetailsstore.h"

#include "core/corelogging.h"
#include "core/mutationqueue.h"
#include "core/securestorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

SignInDetailsStore::SignInDetailsStore(MutationQueue &queue, SecureStorage &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
    connect(&queue, &MutationQueue::signInDetailsReceived, this, &SignInDetailsStore::add);
}

QCoro::Task<> SignInDetailsStore::restore()
{
    // The store can be destroyed while the read is pending; after the co_await no member may be
    // touched until self has been checked.
    QPointer<SignInDetailsStore> self(this);
    auto reading = m_storage.secureGet(storageKey);
    const std::optional<QString> stored = co_await reading;
    if (!self || !stored)
        co_return;
    QList<Batch> restored;
    const QJsonArray batches
        = QJsonDocument::fromJson(stored->toUtf8()).object().value("batches"_L1).toArray();
    // Text that is not valid JSON yields an empty array, and a batch without an account or details
    // is skipped, because waitingFor() could never show anything useful from it.
    for (const QJsonValue &value : batches) {
        const QJsonObject batch = value.toObject();
        Batch kept { batch.value("account"_L1).toString(), batch.value("source"_L1).toString(),
                     SignInDetails::fromJson(batch.value("details"_L1).toArray()) };
        if (!kept.account.isEmpty() && !kept.details.isEmpty())
            restored.append(std::move(kept));
    }
    if (restored.isEmpty())
        co_return;
    // Details that arrived while this was read come after the older ones, and are kept with them.
    const bool arrivedMeanwhile = !m_batches.isEmpty();
    m_batches = restored + m_batches;
    // The store() that add() started meanwhile wrote only the newer batches, so the merged list
    // has to be written over it.
    if (arrivedMeanwhile)
        store();
    Q_EMIT waitingChanged();
}

QList<SignInDetails> SignInDetailsStore::waitingFor(const QString &account) const
{
    QList<SignInDetails> waiting;
    for (const Batch &batch : m_batches) {
        if (batch.account == account)
            waiting.append(batch.details);
    }
    return waiting;
}

// Gives one entry for each batch, in the order of waitingFor(); a source that brought two batches
// appears twice.
QStringList SignInDetailsStore::sourcesFor(const QString &account) const
{
    QStringList sources;
    for (const Batch &batch : m_batches) {
        if (batch.account == account)
            sources.append(batch.source);
    }
    return sources;
}

void SignInDetailsStore::add(const QString &write, const QList<SignInDetails> &details,
                             const QString &account)
{
    if (account.isEmpty()) {
        // Replays run for a signed-in account only; details of nobody's would be shown to anybody.
        qCWarning(lcMutationQueue).noquote()
            << "[mutationQueue] Sign-in details of a change without an account "
               "were not kept";
        return;
    }
    m_batches.append({ account, write, details });
    // Only the number of people goes to the log, never a name or password.
    qCInfo(lcMutationQueue).noquote() << "[mutationQueue] Keeping the sign-in details of" << details.size()
                                      << "people from a replayed change";
    // The task is not awaited: listeners hear of the new details without waiting for the storage
    // to finish.
    store();
    Q_EMIT waitingChanged();
}

QCoro::Task<> SignInDetailsStore::store()
{
    if (m_batches.isEmpty()) {
        auto deleting = m_storage.secureDelete(storageKey);
        co_await deleting;
        co_return;
    }
    // The list is turned into JSON before the first co_await, so a batch added while the write is
    // pending is not in this text but in that of its own store() call.
    QJsonArray batches;
    for (const Batch &batch : std::as_const(m_batches)) {
        batches.append(QJsonObject { { u"account"_s, batch.account },
                                     { u"source"_s, batch.source },
                                     { u"details"_s, SignInDetails::toJson(batch.details) } });
    }
    auto writing = m_storage.secureSet(
        storageKey,
        QString::fromUtf8(
            QJsonDocument(QJsonObject { { u"batches"_s, batches } }).toJson(QJsonDocument::Compact)));
    if (!co_await writing)
        qCWarning(lcMutationQueue).noquote() << "[mutationQueue] Sign-in details could not be kept on this "
                                                "computer; they are shown this run only";
}

QCoro::Task<> SignInDetailsStore::dismiss(QString account)
{
    const qsizetype removed
        = m_batches.removeIf([&account](const Batch &batch) { return batch.account == account; });
    // An account with nothing waiting causes neither a signal nor a write.
    if (removed == 0)
        co_return;
    // The batches have already left memory, so a listener calling waitingFor() now gets an empty
    // list although the storage is still to be updated.
    Q_EMIT waitingChanged();
    auto storing = store();
    co_await storing;
}
