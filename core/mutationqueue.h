#pragma once

#include "core/apitypes.h"
#include "core/queuedmutation.h"
#include "core/writecatalog.h"

#include <QCoroTask>
#include <QHash>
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
    // For a create that later writes may build on before the server has it: the payload
    // field they name the record by; none when they name it by the server's id.
    std::optional<QString> referredBy = std::nullopt;
};

// The write as the queue keeps it: waiting, made now, known by localId.
QueuedMutation queuedWrite(const WriteDescriptor &write, const QString &localId);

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
    // The queues of users whose sessions were ended by the server, each waiting for its
    // owner: one document per user, its key this one followed by ":" and the user's id (an
    // earlier release kept a single one under this key alone). Each names its owner.
    static inline const QString heldStorageKey = QStringLiteral("quillory-held-mutation-queue");
    static QString heldStorageKeyFor(const QString &userId);

    explicit MutationQueue(LocalSettingsStore &settings, QObject *parent = nullptr);

    // Sends the write at once; when no reply comes back it is queued and reported
    // pending. A reply from the server, whatever its status, is never queued. A write
    // whose account signed out while it was sent is held for that account. A write
    // that could not be stored on this computer fails with FailureKind::NotStored.
    // A write that builds on a record still waiting to be created (it carries that
    // create's localId) is queued behind it without being sent.
    QCoro::Task<WriteResult> run(ApiClient &client, WriteDescriptor descriptor);

    const QList<QueuedMutation> &mutations() const { return m_mutations; }
    // How each type of write looks to the user; the screens describe theirs at start-up.
    WriteCatalog &catalog() { return m_catalog; }
    const WriteCatalog &catalog() const { return m_catalog; }
    bool isSyncing() const { return m_isSyncing; }

    // Mutations not rejected by the server, of one feature when feature is given.
    int getPendingCount(const QString &feature = {}) const;
    // Writes that build on the removed one are refused on the spot: they can never be sent as they are.
    void removeMutation(const QString &localId);
    void retryMutation(const QString &localId);
    // A refused write corrected by the user: the same place in the queue and the same
    // localId, the new request, a new key for the server, waiting again. False when the
    // write is no longer queued or the correction could not be stored.
    bool replaceMutation(const QString &localId, const WriteDescriptor &corrected);
    // Who the writes queued from now on are made by, as the user is named.
    void setAuthor(const QString &name) { m_author = name; }
    void clearQueue();
    // Replays the queue in order; a pass already running makes this return at once. A write
    // that builds on a record created offline is sent with the server's name for it, and
    // waits while the create is refused.
    QCoro::Task<QueuePassCounts> processQueue(ApiClient &client);

    // Moves the whole queue aside for userId, whose session the server ended: nobody
    // else's session replays it, and no other account's sign-in or sign-out removes it.
    void holdForUser(const QString &userId);
    // userId has signed in: the writes held for that account come back in front of the
    // queue; those held for other accounts stay held. Returns how many came back.
    int resumeForUser(const QString &userId);
    // Nobody is signed in any more, so every held write belongs to another account.
    void forgetUser();
    // Writes held for accounts other than the one signed in, which this session never sends.
    int heldForOtherAccounts() const;

Q_SIGNALS:
    void mutationsChanged();
    void syncingChanged(bool syncing);
    void heldChanged();
    // A replayed write's reply carried new sign-in details (its kind says so): the only time
    // they exist on this computer, so a listener must keep them for the user. `write` is the
    // write in the user's words, `account` the signed-in account that sent it. Never logged.
    void signInDetailsReceived(const QString &write, const QList<SignInDetails> &details,
                               const QString &account);

private:
    // Moves a queue kept in the document of earlier releases into the list.
    void takeQueueDocument();
    struct HeldQueue
    {
        QString key;
        QString userId;
        QList<QueuedMutation> mutations;
    };
    QList<HeldQueue> heldQueues() const;
    bool writeHeld(const QString &key, const QString &userId, const QList<QueuedMutation> &mutations);
    // Adds mutations to those held for userId; false when that could not be stored.
    bool addToHeld(const QString &userId, const QList<QueuedMutation> &mutations);
    // A write the server accepted after its session ended must not be replayed for its owner.
    void removeFromHeld(const QString &localId);
    // False when the new list could not be stored; memory has it all the same.
    bool setMutations(QList<QueuedMutation> mutations);
    void setSyncing(bool syncing);
    // The time-out the write's kind asks for, if it asks for one.
    std::optional<int> timeoutOf(const QueuedMutation &mutation) const;
    // Passes on the sign-in details of a replayed write's reply, when its kind says it has some.
    void handOverSignInDetails(const QueuedMutation &mutation, const QJsonValue &reply);
    // Changes the mutation with this key, if it is still queued, and persists the queue.
    void update(const QString &localId, const std::function<void(QueuedMutation &)> &change);
    qsizetype indexOf(const QString &localId) const;
    // The server accepted the create localId: what later writes name its record by.
    void recordCreated(const QueuedMutation &create, const QJsonValue &reply);
    // Refuses every queued write that builds on localId, with reason.
    void refuseDependents(const QString &localId, const QString &reason);
    // Puts the server's names in for records it already has; false when the write builds
    // on one still waiting, or on one that is gone (gone receives true then).
    bool resolveReferences(QString &path, QJsonValue &payload, bool &gone) const;

    LocalSettingsStore &m_settings;
    WriteCatalog m_catalog;
    QList<QueuedMutation> m_mutations;
    bool m_isSyncing = false;
    // The account signed in, whose writes the live queue holds; empty while nobody is.
    QString m_userId;
    QString m_author;
    // The server's names of records created offline and replayed since start, by the create's
    // localId: for a form that chose the record while it was waiting and is sent now.
    QHash<QString, QString> m_createdReferences;
};
