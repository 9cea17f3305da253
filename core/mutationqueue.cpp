/*
 * Sends writes to the server and keeps those that got no answer until a later pass can replay them
 * in order. A write enters through run, which tries the network first and otherwise stores it in
 * the settings list and in m_mutations; processQueue then replays the queue one write at a time,
 * replacing local ids with server references as creates succeed. When a session ends, holdForUser
 * moves the live queue into a document for that account, and resumeForUser brings it back. Other
 * calls can change the queue at each co_await, so code that continues after one finds writes again
 * by localId and checks that the queue still exists.
 */
#include "core/mutationqueue.h"

#include "core/apiclient.h"
#include "core/corelogging.h"
#include "core/localrecordids.h"
#include "core/localsettingsstore.h"
#include "core/persisteddocument.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// These names are part of the stored documents; with a different name, changes already held on
// disk would no longer be found.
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
    // A document without the field is simply an empty queue; a field of the wrong type is worth a
    // warning. Further down a bad entry costs that entry alone, and the others keep their order.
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

// The localId doubles as the item's id in the settings list, so one write can be replaced or
// removed there without parsing the others.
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
        // Text that is not JSON becomes an empty object, and fromJson decides on it as on any
        // other. A skipped item is left out of the result but not deleted from the settings here.
        if (std::optional<QueuedMutation> mutation
            = QueuedMutation::fromJson(QJsonDocument::fromJson(item.text.toUtf8()).object()))
            mutations.append(std::move(*mutation));
        else
            qCWarning(lcMutationQueue).noquote()
                << "[mutationQueue] Skipping an unreadable queued mutation" << item.id;
    }
    return mutations;
}

void logResumedHeldQueue(qsizetype count)
{
    qCInfo(lcMutationQueue).noquote()
        << "[mutationQueue] Restored" << count << "queued changes kept since the session ended";
}

void logNotStored(const QString &what)
{
    qCWarning(lcMutationQueue).noquote() << "[mutationQueue] Could not store on this computer:" << what;
}

bool containsId(const QList<QueuedMutation> &mutations, const QString &localId)
{
    return std::any_of(mutations.cbegin(), mutations.cend(),
                       [&localId](const QueuedMutation &m) { return m.localId == localId; });
}

// first, then every mutation of rest that first does not hold already.
QList<QueuedMutation> joined(QList<QueuedMutation> first, const QList<QueuedMutation> &rest)
{
    for (const QueuedMutation &mutation : rest) {
        // For a shared id the copy in first wins: [a, b] joined with [b, c] gives [a, b, c], with
        // b taken from first.
        if (!containsId(first, mutation.localId))
            first.append(mutation);
    }
    return first;
}

ApiFailure notStoredFailure()
{
    return { QStringLiteral("This change could not be saved on this computer, so it was not kept. "
                            "Try again when the connection returns."),
             FailureKind::NotStored, std::nullopt };
}

// Becomes the error message of a write that is already queued; builtOnDiscardedFailure below
// answers a write that was not queued yet.
const QString builtOnDiscardedText
    = QStringLiteral("The change this one builds on was discarded before it reached the server. "
                     "Edit this change or discard it.");

ApiFailure builtOnDiscardedFailure()
{
    return { QStringLiteral("This builds on a record that was discarded before it reached the server. "
                            "Choose another one."),
             FailureKind::NotSendable, std::nullopt };
}

ApiRequest requestFor(const QString &key, const QByteArray &method, const QString &path,
                      const QJsonValue &payload, std::optional<int> timeoutMs)
{
    ApiRequest request;
    request.timeoutMs = timeoutMs;
    request.method = method;
    request.path = path;
    // A write without a payload is sent with no body at all, rather than with a JSON null.
    if (!payload.isUndefined() && !payload.isNull())
        request.body = payload;
    // The write's own key, so every replay is recognised as the same write.
    request.setHeader(ApiClient::idempotencyHeader, key);
    return request;
}

// The failure must carry a reply, which is dereferenced unchecked; processQueue has dealt with
// missing replies before it calls this. A 422 without a usable message gives "Rejected by server
// (422)".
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

// Builds the queued form of a write, always as Pending and stamped with the current UTC time. The
// author and a separate idempotencyKey are left for the caller: run adds the former, and
// replaceMutation sets both and restores the first creation time.
QueuedMutation queuedWrite(const WriteDescriptor &write, const QString &localId)
{
    QueuedMutation mutation;
    mutation.localId = localId;
    mutation.feature = write.feature;
    mutation.operation = write.operation;
    mutation.method = QString::fromLatin1(write.method);
    mutation.path = write.path;
    mutation.payload = write.payload;
    mutation.entityId = write.entityId;
    mutation.displaySnapshot = write.displaySnapshot;
    mutation.referredBy = write.referredBy;
    mutation.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    mutation.status = MutationStatus::Pending;
    return mutation;
}

MutationQueue::MutationQueue(LocalSettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // The list must be loaded before the older document is taken in, since takeQueueDocument joins
    // the two.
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
    m_mutations = joined(std::move(mutations), m_mutations);
    // The document goes once the list is safely on disk, or when there is no disk to wait for. If
    // a working database refuses the list, the document stays and the next start tries again.
    if (m_settings.replaceList(storageKey, listItemsOf(m_mutations)) || !m_settings.isPersistent())
        m_settings.remove(storageKey);
}

int MutationQueue::getPendingCount(const QString &feature) const
{
    // A write being sent still counts as pending; a refused one does not. An empty feature counts
    // the whole queue.
    return int(std::count_if(m_mutations.cbegin(), m_mutations.cend(), [&feature](const QueuedMutation &m) {
        return m.status != MutationStatus::Failed && (feature.isEmpty() || m.feature == feature);
    }));
}

QCoro::Task<WriteResult> MutationQueue::run(ApiClient &client, WriteDescriptor descriptor)
{
    // The key exists before the first send, so the first send and every replay carry the same one.
    const QString localId = QueuedMutation::newLocalId();
    // Noted before the wait, because the session may end or change while the request is under way.
    const QString owner = m_userId;
    bool gone = false;
    // Three outcomes: every local id is known and the write can go out; a create it needs is still
    // queued, so it skips the network and queues behind it; or that create is gone and the write
    // is refused.
    const bool sendable = resolveReferences(descriptor.path, descriptor.payload, gone);
    if (gone)
        co_return Failure { builtOnDiscardedFailure() };
    QPointer<MutationQueue> self(this);
    if (sendable) {
        // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
        const std::optional<int> timeoutMs = timeoutOf(queuedWrite(descriptor, localId));
        auto sending = client.request(
            requestFor(localId, descriptor.method, descriptor.path, descriptor.payload, timeoutMs));
        ApiResult result = co_await sending;
        if (result)
            co_return WriteOutcome { false, std::move(result).value(), localId, QJsonValue::Undefined };
        // A reply means the server has decided, so replaying the write would not help and the
        // caller gets the refusal. If the queue was destroyed during the wait, no member may be
        // touched from here on.
        if (result.error().reply || !self)
            co_return Failure { std::move(result).error() };
    }

    // The descriptor may have been resolved in part: of two local ids, the known one is already
    // replaced and the other still waits for its create.
    QueuedMutation mutation = queuedWrite(descriptor, localId);
    if (!m_author.isEmpty())
        mutation.author = m_author;
    // A write started with no user signed in has no owner to be held for, so it joins the live
    // queue below.
    if (!owner.isEmpty() && owner != m_userId) {
        // Its session ended while it was on its way: it waits for its own account, not the next one.
        if (!addToHeld(owner, { mutation })) {
            logNotStored(mutation.method + u' ' + mutation.path);
            co_return Failure { notStoredFailure() };
        }
        logQueued(mutation);
        co_return WriteOutcome { true, std::nullopt, localId, descriptor.displaySnapshot };
    }
    // Stored before it is shown as queued. The store also returns false when it has no database,
    // so without one a write is refused here rather than queued.
    if (!m_settings.appendListItem(storageKey, listItemOf(mutation))) {
        // Reported as pending it would be lost at the next restart, while the user trusts it is kept.
        m_settings.removeListItem(storageKey, localId);
        logNotStored(mutation.method + u' ' + mutation.path);
        co_return Failure { notStoredFailure() };
    }
    logQueued(mutation);
    m_mutations.append(mutation);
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
    if (!m_settings.removeListItem(storageKey, removedId))
        logNotStored(u"the removal of "_s + removedId + u" (it comes back at the next start)"_s);
    // Runs after the removal, so writes that name the discarded id are marked Failed instead of
    // waiting for a create that will not come.
    refuseDependents(removedId, builtOnDiscardedText);
    Q_EMIT mutationsChanged();
}

bool MutationQueue::replaceMutation(const QString &localId, const WriteDescriptor &corrected)
{
    const qsizetype index = indexOf(localId);
    if (index < 0)
        return false;
    // The localId stays the same, so writes that build on this one still find it. The correction
    // keeps its place in the queue but starts as Pending, without the earlier error.
    QueuedMutation mutation = queuedWrite(corrected, localId);
    mutation.createdAt = m_mutations.at(index).createdAt;
    mutation.author = m_mutations.at(index).author;
    // The server may have kept its refusal's key; a corrected request under it would be a conflict.
    mutation.idempotencyKey = QueuedMutation::newLocalId();
    if (!m_settings.replaceListItem(storageKey, listItemOf(mutation))) {
        logNotStored(u"the correction of "_s + localId);
        return false;
    }
    m_mutations[index] = mutation;
    Q_EMIT mutationsChanged();
    return true;
}

void MutationQueue::refuseDependents(const QString &localId, const QString &reason)
{
    // The ids are collected first because update changes the list and emits a signal for each
    // write. Writes that already failed keep their first reason. A write that builds on one of
    // these dependents is not touched: what it needs is still in the queue and may yet be
    // corrected.
    QStringList dependents;
    for (const QueuedMutation &mutation : std::as_const(m_mutations)) {
        if (mutation.status != MutationStatus::Failed
            && LocalRecordIds::referencedBy(mutation).contains(localId))
            dependents.append(mutation.localId);
    }
    for (const QString &dependent : std::as_const(dependents)) {
        update(dependent, [&reason](QueuedMutation &queued) {
            queued.status = MutationStatus::Failed;
            queued.errorMessage = reason;
        });
    }
}

// Replaces the local ids whose records the server already has, directly in path and payload, and
// returns whether the write can be sent now. The texts may have changed even when the result is
// false. gone is set to true when an id is neither known nor queued, and is not reset here, so
// callers start it at false.
bool MutationQueue::resolveReferences(QString &path, QJsonValue &payload, bool &gone) const
{
    bool sendable = true;
    for (const QString &localId : LocalRecordIds::referencedBy(path, payload)) {
        if (const auto reference = m_createdReferences.constFind(localId);
            reference != m_createdReferences.cend()) {
            path = LocalRecordIds::replacedInPath(path, localId, *reference);
            payload = LocalRecordIds::replacedInPayload(payload, localId, *reference);
        } else if (indexOf(localId) >= 0) {
            // The loop goes on after this, since a later id may prove to be gone, which outweighs
            // waiting.
            sendable = false;
        } else {
            gone = true;
            return false;
        }
    }
    return sendable;
}

void MutationQueue::recordCreated(const QueuedMutation &create, const QJsonValue &reply)
{
    const std::optional<QString> reference = LocalRecordIds::referenceFor(create, reply);
    if (!reference) {
        // The create itself succeeded, but nothing can stand in for its local id, so the writes
        // that use it are failed with a reason the user can act on.
        refuseDependents(create.localId,
                         u"The server did not say which record it created, so this change cannot "
                         "be sent. Edit it to choose the record again."_s);
        return;
    }
    // Remembered for this run, so a write that still names the local id after the create has left
    // the queue can be resolved.
    m_createdReferences.insert(create.localId, *reference);
    // Rewritten before the create leaves the queue: a restart in between replays the create
    // under its key, the server answers with the same record, and this runs again.
    for (const QueuedMutation &mutation : std::as_const(m_mutations)) {
        // Failed writes are rewritten as well, so a later retry or correction starts from the
        // server's reference.
        if (!LocalRecordIds::referencedBy(mutation).contains(create.localId))
            continue;
        update(mutation.localId, [&](QueuedMutation &queued) {
            queued.path = LocalRecordIds::replacedInPath(queued.path, create.localId, *reference);
            queued.payload = LocalRecordIds::replacedInPayload(queued.payload, create.localId, *reference);
        });
    }
}

// Sends nothing itself: the write becomes a candidate for the next processQueue pass. Its key is
// unchanged, so the server sees the same write again.
void MutationQueue::retryMutation(const QString &localId)
{
    update(localId, [](QueuedMutation &mutation) {
        mutation.status = MutationStatus::Pending;
        mutation.errorMessage.reset();
    });
}

// Empties the live queue; changes held for accounts are stored elsewhere and stay.
void MutationQueue::clearQueue()
{
    if (!setMutations({}))
        logNotStored(u"the emptied queue (its writes come back at the next start)"_s);
}

QCoro::Task<QueuePassCounts> MutationQueue::processQueue(ApiClient &client)
{
    // The pass works from a list of ids taken at the start, so writes queued while it runs wait
    // for the next one.
    QStringList candidates;
    for (const QueuedMutation &mutation : std::as_const(m_mutations)) {
        if (mutation.status != MutationStatus::Failed)
            candidates.append(mutation.localId);
    }
    // A second call can arrive while the first is suspended at its co_await; it returns zero
    // counts at once, so no write is sent by two passes.
    if (m_isSyncing || candidates.isEmpty())
        co_return QueuePassCounts {};

    QPointer<MutationQueue> self(this);
    QueuePassCounts counts;
    setSyncing(true);
    for (const QString &localId : std::as_const(candidates)) {
        const qsizetype index = indexOf(localId);
        if (index < 0)
            continue; // discarded by the user while the pass ran
        // A copy, because the queue may change or shrink while the request is under way.
        QueuedMutation mutation = m_mutations.at(index);
        bool gone = false;
        if (!resolveReferences(mutation.path, mutation.payload, gone)) {
            if (gone) {
                ++counts.failed;
                update(localId, [](QueuedMutation &queued) {
                    queued.status = MutationStatus::Failed;
                    queued.errorMessage = builtOnDiscardedText;
                });
            }
            continue; // waits for the create it builds on, which the server refused
        }
        // The resolved texts are stored before sending, so a replay after a restart repeats the
        // same request under the same key.
        update(localId, [&mutation](QueuedMutation &queued) {
            queued.path = mutation.path;
            queued.payload = mutation.payload;
            queued.status = MutationStatus::Syncing;
        });

        auto sending = client.request(requestFor(mutation.sendKey(), mutation.method.toLatin1(),
                                                 mutation.path, mutation.payload, timeoutOf(mutation)));
        const ApiResult result = co_await sending;
        // The syncing flag went with the queue, so there is nothing to reset; the counts are local
        // and can still be returned.
        if (!self)
            co_return counts;

        if (result) {
            handOverSignInDetails(mutation, result.value().data);
            // If the session ended during the request, holdForUser has moved this write to the
            // held ones, and it must be taken out there or it would be sent again after the next
            // sign-in.
            if (indexOf(localId) >= 0) {
                // Must come before the removal, which fails whatever still names this id. After
                // recordCreated the dependents carry the server's reference, or have already
                // failed with a more precise reason that the removal leaves alone.
                if (mutation.operation == u"CREATE"_s)
                    recordCreated(mutation, result.value().data);
                removeMutation(localId);
            } else {
                removeFromHeld(localId);
            }
            ++counts.success;
            continue;
        }
        const ApiFailure &failure = result.error();
        // A missing reply and a 401 end the pass without counting a failure. Another refusal, such
        // as a 422, marks this write alone as Failed and the loop moves on.
        if (!failure.reply || failure.status() == 401) {
            // No server, or no valid session: the order must hold for the next pass.
            update(localId, [](QueuedMutation &queued) { queued.status = MutationStatus::Pending; });
            break;
        }
        ++counts.failed;
        const QString message = rejectionMessage(failure);
        // Does nothing if the write has left the live queue in the meantime, so a held copy stays
        // Pending and is tried again.
        update(localId, [&message](QueuedMutation &queued) {
            queued.status = MutationStatus::Failed;
            queued.errorMessage = message;
        });
    }
    // Reached after a break too, so an interrupted pass does not block the next one.
    setSyncing(false);
    co_return counts;
}

std::optional<int> MutationQueue::timeoutOf(const QueuedMutation &mutation) const
{
    const WriteKind *kind = m_catalog.kindOf(mutation);
    // nullopt when the catalog does not know the write or gives its kind no time-out, and the
    // request then carries none of its own.
    return kind ? kind->timeoutMs : std::nullopt;
}

// Passes on the sign-in details a reply contains, for kinds of write that have a function to
// extract them. The signal carries the user as of the reply, which is empty if the session ended
// during the request.
void MutationQueue::handOverSignInDetails(const QueuedMutation &mutation, const QJsonValue &reply)
{
    const WriteKind *kind = m_catalog.kindOf(mutation);
    if (!kind || !kind->signInDetails)
        return;
    const QList<SignInDetails> details = kind->signInDetails(reply, mutation.payload);
    if (!details.isEmpty())
        Q_EMIT signInDetailsReceived(m_catalog.describe(mutation), details, m_userId);
}

QString MutationQueue::heldStorageKeyFor(const QString &userId)
{
    return heldStorageKey + u':' + userId;
}

QList<MutationQueue::HeldQueue> MutationQueue::heldQueues() const
{
    QList<HeldQueue> queues;
    // Searching by prefix also finds documents stored under a key other than the one
    // heldStorageKeyFor gives; the owner is therefore read from the document, not from its key.
    for (const QString &key : m_settings.keysWithPrefix(heldStorageKey)) {
        if (const std::optional<QJsonObject> state = PersistedDocument::readState(m_settings, key))
            queues.append({ key, state->value(userIdField).toString(), mutationsFrom(*state, key) });
    }
    return queues;
}

bool MutationQueue::writeHeld(const QString &key, const QString &userId,
                              const QList<QueuedMutation> &mutations)
{
    return PersistedDocument::write(m_settings, key,
                                    { { userIdField, userId }, { mutationsField, toJson(mutations) } });
}

// Merges what is held for the user with new writes into one document: documents [a, b] and [c]
// plus [b, d] become [a, b, c, d]. Earlier writes come first, which keeps the order of sending.
bool MutationQueue::addToHeld(const QString &userId, const QList<QueuedMutation> &mutations)
{
    QList<QueuedMutation> held;
    QStringList earlierKeys;
    for (const HeldQueue &queue : heldQueues()) {
        if (queue.userId == userId) {
            held = joined(std::move(held), queue.mutations);
            earlierKeys.append(queue.key);
        }
    }
    held = joined(std::move(held), mutations);
    const QString key = heldStorageKeyFor(userId);
    if (!writeHeld(key, userId, held))
        return false;
    // Removed after the merged document is written, so a crash in between leaves duplicates, which
    // joined drops, and not a loss. The document just written is spared.
    for (const QString &earlier : std::as_const(earlierKeys)) {
        if (earlier != key)
            m_settings.remove(earlier);
    }
    Q_EMIT heldChanged();
    return true;
}

void MutationQueue::holdForUser(const QString &userId)
{
    // A write that was being sent when the session ended has not been accepted.
    QList<QueuedMutation> live = m_mutations;
    for (QueuedMutation &mutation : live) {
        if (mutation.status == MutationStatus::Syncing)
            mutation.status = MutationStatus::Pending;
    }
    // Cleared before the signals go out, so listeners that ask heldForOtherAccounts get the count
    // without a user. It also makes a run that is still waiting see that its owner is no longer
    // signed in.
    m_userId.clear();

    // Written before the live queue is emptied: a crash in between leaves the
    // writes in both places, and resumeForUser does not take them twice.
    if (!addToHeld(userId, live)) {
        // The live list on disk keeps them: better sent late than lost.
        logNotStored(u"the changes kept for the account whose session ended"_s);
        m_mutations.clear();
        Q_EMIT mutationsChanged();
        Q_EMIT heldChanged();
        return;
    }
    if (!setMutations({}))
        logNotStored(u"the emptied queue (the held changes are kept)"_s);
}

int MutationQueue::resumeForUser(const QString &userId)
{
    // Set even when nothing is held, since run uses it to tell whose write it is sending.
    m_userId = userId;
    QList<QueuedMutation> held;
    QStringList keys;
    for (const HeldQueue &queue : heldQueues()) {
        // A document without a user id reads as an empty one; the first check keeps an empty
        // sign-in from claiming it.
        if (!userId.isEmpty() && queue.userId == userId) {
            held = joined(std::move(held), queue.mutations);
            keys.append(queue.key);
        }
    }
    if (keys.isEmpty()) {
        Q_EMIT heldChanged();
        return 0;
    }

    QList<QueuedMutation> restored;
    for (const QueuedMutation &mutation : std::as_const(held)) {
        // The live copy wins over the held one: with [a, b] held and [b, c] live, a is restored,
        // the queue becomes [a, b, c] and the result is 1.
        if (!containsId(m_mutations, mutation.localId))
            restored.append(mutation);
    }
    const QList<QueuedMutation> before = m_mutations;
    if (!setMutations(joined(restored, before))) {
        // Still held on disk, so the next sign-in tries again; nothing is sent from memory twice.
        logNotStored(u"the changes kept for this account; they stay set aside"_s);
        // Takes the restored writes out of memory again, because setMutations changes memory even
        // when storing fails.
        setMutations(before);
        Q_EMIT heldChanged();
        return 0;
    }
    // Deleted last, so a crash before this leaves the writes in both places and the check above
    // skips the duplicates next time.
    for (const QString &key : std::as_const(keys))
        m_settings.remove(key);
    logResumedHeldQueue(restored.size());
    Q_EMIT heldChanged();
    return int(restored.size());
}

// Unlike holdForUser, this leaves the live queue where it is.
void MutationQueue::forgetUser()
{
    m_userId.clear();
    Q_EMIT heldChanged();
}

int MutationQueue::heldForOtherAccounts() const
{
    int count = 0;
    for (const HeldQueue &queue : heldQueues()) {
        // With nobody signed in, held changes of every account count. The result is a number of
        // changes, not of accounts.
        if (m_userId.isEmpty() || queue.userId != m_userId)
            count += int(queue.mutations.size());
    }
    return count;
}

void MutationQueue::removeFromHeld(const QString &localId)
{
    // heldQueues returns copies, so a removal takes effect only through writeHeld.
    for (HeldQueue &queue : heldQueues()) {
        if (!queue.mutations.removeIf([&localId](const QueuedMutation &m) { return m.localId == localId; }))
            continue;
        if (!writeHeld(queue.key, queue.userId, queue.mutations))
            logNotStored(u"the removal of an accepted change from the held ones"_s);
        Q_EMIT heldChanged();
    }
}

// The index holds until the queue next changes, so look it up again after a co_await or a signal.
// -1 means the write is not in the live queue.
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
    // Replies can arrive after a write was discarded or held, so an unknown id is normal and
    // changes nothing.
    if (index < 0)
        return;
    change(m_mutations[index]);
    // A status the disk missed is only a status: the write itself is still stored.
    if (!m_settings.replaceListItem(storageKey, listItemOf(m_mutations.at(index))))
        logNotStored(u"the new status of "_s + localId);
    Q_EMIT mutationsChanged();
}

void MutationQueue::setSyncing(bool syncing)
{
    // Listeners hear of real changes alone, not of a repeated value.
    if (m_isSyncing == syncing)
        return;
    m_isSyncing = syncing;
    Q_EMIT syncingChanged(syncing);
}

// Memory takes the new list even if the disk does not, and the result leaves the consequence to
// the caller: clearQueue logs it, resumeForUser puts the former list back.
bool MutationQueue::setMutations(QList<QueuedMutation> mutations)
{
    m_mutations = std::move(mutations);
    const bool stored = m_settings.replaceList(storageKey, listItemsOf(m_mutations));
    Q_EMIT mutationsChanged();
    return stored;
}
