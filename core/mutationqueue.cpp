#include "mutationqueue.h"

#include "corelogging.h"
#include "localsettingsstore.h"
#include "persisteddocument.h"

#include <QJsonArray>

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

} // namespace

MutationQueue::MutationQueue(LocalSettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    if (const std::optional<QJsonObject> state = PersistedDocument::readState(m_settings, storageKey))
        m_mutations = mutationsFrom(*state, storageKey);
}

int MutationQueue::getPendingCount(const QString &feature) const
{
    return int(std::count_if(m_mutations.cbegin(), m_mutations.cend(), [&feature](const QueuedMutation &m) {
        return m.status != MutationStatus::Failed && (feature.isEmpty() || m.feature == feature);
    }));
}

void MutationQueue::clearQueue()
{
    setMutations({});
}

QCoro::Task<QueuePassCounts> MutationQueue::processQueue(ApiClient &client)
{
    Q_UNUSED(client)
    co_return QueuePassCounts {};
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

void MutationQueue::setMutations(QList<QueuedMutation> mutations)
{
    m_mutations = std::move(mutations);
    PersistedDocument::write(m_settings, storageKey, { { mutationsField, toJson(m_mutations) } });
    Q_EMIT mutationsChanged();
}
