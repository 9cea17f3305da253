#include "core/mutationqueue.h"

#include "core/apiclient.h"
#include "core/corelogging.h"
#include "core/localsettingsstore.h"
#include "core/persisteddocument.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QLatin1String mutationsField("mutations");
const QLatin1String userIdField("userId");

QJsonArray toJson(const QList<QueuedMutation> &mutations)
{
    QJsonArray list;
    for (const QueuedMutation &mutation : mutations)
        list.append(mutation.toJson());
    return list;
}

QList<QueuedMutation> mutationsFrom(const QJsonObject &state, const QString &key)
{
    QList<QueuedMutation> mutations;
    const QJsonValue stored = state.value(mutationsField);
    if (stored.isUndefined())
        return mutations;
    if (!stored.isArray()) {
        qCWarning(lcMutationQueue).noquote()
            << "[mutationQueue] Ignoring" << key << "- its mutations are not a list";
        return mutations;
    }
    for (const QJsonValue &value : stored.toArray()) {
        if (std::optional<QueuedMutation> mutation = QueuedMutation::fromJson(value))
            mutations.append(std::move(*mutation));
        else
            qCWarning(lcMutationQueue).noquote()
                << "[mutationQueue] Skipping an unreadable mutation in" << key;
    }
    return mutations;
}

LocalSettingsStore::ListItem listItemOf(const QueuedMutation &mutation)
{
    return { mutation.localId,
             QString::fromUtf8(QJsonDocument(mutation.toJson()).toJson(QJsonDocument::Compact)) };
}

QList<LocalSettingsStore::ListItem> listItemsOf(const QList<QueuedMutation> &mutations)
{
    QList<LocalSettingsStore::ListItem> items;
    for (const QueuedMutation &mutation : mutations)
        items.append(listItemOf(mutation));
    return items;
}

QList<QueuedMutation> mutationsFrom(const QList<LocalSettingsStore::ListItem> &items)
{
    QList<QueuedMutation> mutations;
    for (const LocalSettingsStore::ListItem &item : items) {
        if (std::optional<QueuedMutation> mutation
            = QueuedMutation::fromJson(QJsonDocument::fromJson(item.text.toUtf8()).object()))
            mutations.append(std::move(*mutation));
        else
            qCWarning(lcMutationQueue).noquote()
                << "[mutationQueue] Skipping an unreadable queued mutation" << item.id;
    }
    return mutations;
}

void logDroppedHeldQueue(qsizetype count)
{
    qCInfo(lcMutationQueue).noquote()
        << "[mutationQueue] Dropped" << count << "queued changes kept for another user";
}

void logResumedHeldQueue(qsizetype count)
{
    qCInfo(lcMutationQueue).noquote()
        << "[mutationQueue] Restored" << count << "queued changes kept since the session ended";
}

ApiRequest requestFor(const QString &localId, const QByteArray &method, const QString &path,
                      const QJsonValue &payload)
{
    ApiRequest request;
    request.method = method;
    request.path = path;
    if (!payload.isUndefined() && !payload.isNull())
        request.body = payload;
    request.setHeader(MutationQueue::idempotencyHeader, localId);
    return request;
}

QString rejectionMessage(const ApiFailure &failure)
{
    const QJsonValue message = failure.reply->data.toObject().value(QLatin1String("message"));
    if (message.isString() && !message.toString().isEmpty())
        return message.toString();
    return QStringLiteral("Rejected by server (%1)").arg(failure.status());
}

void logQueued(const QueuedMutation &mutation)
{
    qCInfo(lcMutationQueue).noquote() << "[mutationQueue] No server reply; queued" << mutation.feature
                                      << mutation.operation << mutation.method << mutation.path;
}

} // namespace

MutationQueue::MutationQueue(LocalSettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    m_mutations = mutationsFrom(m_settings.listItems(storageKey));
    takeQueueDocument();
}

void MutationQueue::takeQueueDocument()
{
    // Earlier releases kept the whole queue in one document, rewritten on every
    // change. Its writes go first, then any the list already holds: a start cut off
    // between the two steps below finds the document again and ends the same way.
    if (!m_settings.contains(storageKey))
        return;
    QList<QueuedMutation> mutations;
    if (const std::optional<QJsonObject> state = PersistedDocument::readState(m_settings, storageKey))
        mutations = mutationsFrom(*state, storageKey);
    for (const QueuedMutation &queued : std::as_const(m_mutations)) {
        const bool inDocument
            = std::any_of(mutations.cbegin(), mutations.cend(),
                          [&queued](const QueuedMutation &m) { return m.localId == queued.localId; });
        if (!inDocument)
            mutations.append(queued);
    }
    m_mutations = std::move(mutations);
    if (m_settings.replaceList(storageKey, listItemsOf(m_mutations)) || !m_settings.isPersistent())
        m_settings.remove(storageKey);
}

int MutationQueue::getPendingCount(const QString &feature) const
{
    return int(std::count_if(m_mutations.cbegin(), m_mutations.cend(), [&feature](const QueuedMutation &m) {
        return m.status != MutationStatus::Failed && (feature.isEmpty() || m.feature == feature);
    }));
}

QCoro::Task<WriteResult> MutationQueue::run(ApiClient &client, WriteDescriptor descriptor)
{
    // The key exists before the first send, so the first send and every replay carry the same one.
    const QString localId = QueuedMutation::newLocalId();
    QPointer<MutationQueue> self(this);
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto sending
        = client.request(requestFor(localId, descriptor.method, descriptor.path, descriptor.payload));
    ApiResult result = co_await sending;
    if (result)
        co_return WriteOutcome { false, std::move(result).value(), localId, QJsonValue::Undefined };
    if (result.error().reply || !self)
        co_return Failure { std::move(result).error() };

    QueuedMutation mutation;
    mutation.localId = localId;
    mutation.feature = descriptor.feature;
    mutation.operation = descriptor.operation;
    mutation.method = QString::fromLatin1(descriptor.method);
    mutation.path = descriptor.path;
    mutation.payload = descriptor.payload;
    mutation.entityId = descriptor.entityId;
    mutation.displaySnapshot = descriptor.displaySnapshot;
    mutation.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    mutation.status = MutationStatus::Pending;
    logQueued(mutation);
    m_mutations.append(mutation);
    m_settings.appendListItem(storageKey, listItemOf(mutation));
    Q_EMIT mutationsChanged();
    co_return WriteOutcome { true, std::nullopt, localId, descriptor.displaySnapshot };
}

void MutationQueue::removeMutation(const QString &localId)
{
    const qsizetype index = indexOf(localId);
    if (index < 0)
        return;
    // A copy: the caller's text may be the very mutation's key, which goes with it.
    const QString removedId = localId;
    m_mutations.removeAt(index);
    m_settings.removeListItem(storageKey, removedId);
    Q_EMIT mutationsChanged();
}

void MutationQueue::retryMutation(const QString &localId)
{
    update(localId, [](QueuedMutation &mutation) {
        mutation.status = MutationStatus::Pending;
        mutation.errorMessage.reset();
    });
}

void MutationQueue::clearQueue()
{
    setMutations({});
}

QCoro::Task<QueuePassCounts> MutationQueue::processQueue(ApiClient &client)
{
    QStringList candidates;
    for (const QueuedMutation &mutation : std::as_const(m_mutations)) {
        if (mutation.status != MutationStatus::Failed)
            candidates.append(mutation.localId);
    }
    if (m_isSyncing || candidates.isEmpty())
        co_return QueuePassCounts {};

    QPointer<MutationQueue> self(this);
    QueuePassCounts counts;
    setSyncing(true);
    for (const QString &localId : std::as_const(candidates)) {
        const qsizetype index = indexOf(localId);
        if (index < 0)
            continue; // discarded by the user while the pass ran
        const QueuedMutation mutation = m_mutations.at(index);
        update(localId, [](QueuedMutation &queued) { queued.status = MutationStatus::Syncing; });

        auto sending = client.request(
            requestFor(localId, mutation.method.toLatin1(), mutation.path, mutation.payload));
        const ApiResult result = co_await sending;
        if (!self)
            co_return counts;

        if (result) {
            removeMutation(localId);
            ++counts.success;
            continue;
        }
        const ApiFailure &failure = result.error();
        if (!failure.reply || failure.status() == 401) {
            // No server, or no valid session: the order must hold for the next pass.
            update(localId, [](QueuedMutation &queued) { queued.status = MutationStatus::Pending; });
            break;
        }
        ++counts.failed;
        const QString message = rejectionMessage(failure);
        update(localId, [&message](QueuedMutation &queued) {
            queued.status = MutationStatus::Failed;
            queued.errorMessage = message;
        });
    }
    setSyncing(false);
    co_return counts;
}

void MutationQueue::holdForUser(const QString &userId)
{
    // A write that was being sent when the session ended has not been accepted.
    QList<QueuedMutation> held = m_mutations;
    for (QueuedMutation &mutation : held) {
        if (mutation.status == MutationStatus::Syncing)
            mutation.status = MutationStatus::Pending;
    }
    // Written before the live queue is emptied: a crash in between leaves the
    // writes in both places, and resumeForUser does not take them twice.
    PersistedDocument::write(m_settings, heldStorageKey,
                             { { userIdField, userId }, { mutationsField, toJson(held) } });
    setMutations({});
}

int MutationQueue::resumeForUser(const QString &userId)
{
    if (!m_settings.contains(heldStorageKey))
        return 0;
    const std::optional<QJsonObject> state = PersistedDocument::readState(m_settings, heldStorageKey);
    if (!state) {
        m_settings.remove(heldStorageKey);
        return 0;
    }
    const QList<QueuedMutation> held = mutationsFrom(*state, heldStorageKey);
    if (state->value(userIdField).toString() != userId) {
        logDroppedHeldQueue(held.size());
        m_settings.remove(heldStorageKey);
        return 0;
    }

    QList<QueuedMutation> merged;
    for (const QueuedMutation &mutation : held) {
        const bool alreadyQueued = std::any_of(
            m_mutations.cbegin(), m_mutations.cend(),
            [&mutation](const QueuedMutation &queued) { return queued.localId == mutation.localId; });
        if (!alreadyQueued)
            merged.append(mutation);
    }
    const int restored = int(merged.size());
    merged.append(m_mutations);
    setMutations(std::move(merged));
    m_settings.remove(heldStorageKey);
    logResumedHeldQueue(restored);
    return restored;
}

qsizetype MutationQueue::indexOf(const QString &localId) const
{
    for (qsizetype index = 0; index < m_mutations.size(); ++index) {
        if (m_mutations.at(index).localId == localId)
            return index;
    }
    return -1;
}

void MutationQueue::update(const QString &localId, const std::function<void(QueuedMutation &)> &change)
{
    const qsizetype index = indexOf(localId);
    if (index < 0)
        return;
    change(m_mutations[index]);
    m_settings.replaceListItem(storageKey, listItemOf(m_mutations.at(index)));
    Q_EMIT mutationsChanged();
}

void MutationQueue::setSyncing(bool syncing)
{
    if (m_isSyncing == syncing)
        return;
    m_isSyncing = syncing;
    Q_EMIT syncingChanged(syncing);
}

void MutationQueue::setMutations(QList<QueuedMutation> mutations)
{
    m_mutations = std::move(mutations);
    m_settings.replaceList(storageKey, listItemsOf(m_mutations));
    Q_EMIT mutationsChanged();
}
