#pragma once

#include "core/apitypes.h"
#include "core/queuedmutation.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

class ApiClient;
class LocalSettingsStore;

struct QueuePassCounts
{
    int success = 0;
    int failed = 0;
};

// A write as a screen hands it over: what it is, and the request that makes it.
struct WriteDescriptor
{
    QString feature; // "students", "classes", "results", "attendance", "fees", "expenses" or "general"
    QString operation; // "CREATE", "UPDATE", "DELETE" or "RECORD"
    QByteArray method; // "POST", "PUT", "PATCH" or "DELETE"
    QString path; // with its query string, when the write has one
    QJsonValue payload = QJsonValue::Undefined;
    std::optional<QString> entityId;
    QJsonValue displaySnapshot = QJsonValue::Undefined;
};

// What became of a write: sent (the server's reply), or kept on this computer.
struct WriteOutcome
{
    bool pending = false;
    std::optional<ApiReply> reply; // when sent
    QString localId; // the write's key, also when sent
    QJsonValue displaySnapshot = QJsonValue::Undefined; // when pending
};

using WriteResult = Result<WriteOutcome, ApiFailure>;

// Writes that could not reach the server, kept in order on this computer until
// they can be replayed. Every change is on disk before it returns (a queued write
// survives a restart or a killed process) and writes only the write it concerns,
// so a long queue costs no more per change than a short one.
class MutationQueue final : public QObject
{
    Q_OBJECT

public:
    // The list of queued writes in the local settings store, one item per write; also
    // the key of the single document in which earlier releases kept the whole queue.
    static inline const QString storageKey = QStringLiteral("quillory-mutation-queue");
    // The queue of a user whose session was ended by the server, waiting for that user.
    static inline const QString heldStorageKey = QStringLiteral("quillory-held-mutation-queue");

    // Sent with every write and its replays, so a server that already applied a
    // write whose reply was lost answers it again instead of applying it twice.
    static inline const QString idempotencyHeader = QStringLiteral("Idempotency-Key");

    explicit MutationQueue(LocalSettingsStore &settings, QObject *parent = nullptr);

    // Sends the write at once; when no reply comes back it is queued and reported
    // pending. A reply from the server, whatever its status, is never queued.
    QCoro::Task<WriteResult> run(ApiClient &client, WriteDescriptor descriptor);

    const QList<QueuedMutation> &mutations() const { return m_mutations; }
    bool isSyncing() const { return m_isSyncing; }

    // Mutations not rejected by the server, of one feature when feature is given.
    int getPendingCount(const QString &feature = {}) const;
    void removeMutation(const QString &localId);
    void retryMutation(const QString &localId);
    void clearQueue();
    // Replays the queue in order; a pass already running makes this return at once.
    QCoro::Task<QueuePassCounts> processQueue(ApiClient &client);

    // Moves the whole queue aside for userId: nobody else's session replays it.
    void holdForUser(const QString &userId);
    // Puts a queue held for userId back in front of the queue and returns how
    // many writes came back. A queue held for anybody else is dropped.
    int resumeForUser(const QString &userId);

Q_SIGNALS:
    void mutationsChanged();
    void syncingChanged(bool syncing);

private:
    // Moves a queue kept in the document of earlier releases into the list.
    void takeQueueDocument();
    void setMutations(QList<QueuedMutation> mutations);
    void setSyncing(bool syncing);
    // Changes the mutation with this key, if it is still queued, and persists the queue.
    void update(const QString &localId, const std::function<void(QueuedMutation &)> &change);
    qsizetype indexOf(const QString &localId) const;

    LocalSettingsStore &m_settings;
    QList<QueuedMutation> m_mutations;
    bool m_isSyncing = false;
};
