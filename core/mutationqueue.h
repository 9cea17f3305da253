#pragma once

#include "queuedmutation.h"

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

// Writes that could not reach the server, kept in order on this computer until
// they can be replayed. The queue is persisted after every change, so a queued
// write survives a restart or a killed process.
class MutationQueue final : public QObject
{
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("quillory-mutation-queue");
    // The queue of a user whose session was ended by the server, waiting for that user.
    static inline const QString heldStorageKey = QStringLiteral("quillory-held-mutation-queue");

    explicit MutationQueue(LocalSettingsStore &settings, QObject *parent = nullptr);

    const QList<QueuedMutation> &mutations() const { return m_mutations; }
    bool isSyncing() const { return m_isSyncing; }

    // Mutations not rejected by the server, of one feature when feature is given.
    int getPendingCount(const QString &feature = {}) const;
    void clearQueue();
    QCoro::Task<QueuePassCounts> processQueue(ApiClient &client);

    // Moves the whole queue aside for userId: nobody else's session replays it.
    void holdForUser(const QString &userId);
    // Puts a queue held for userId back in front of the queue and returns how
    // many writes came back. A queue held for anybody else is dropped.
    int resumeForUser(const QString &userId);

Q_SIGNALS:
    void mutationsChanged();

private:
    void setMutations(QList<QueuedMutation> mutations);

    LocalSettingsStore &m_settings;
    QList<QueuedMutation> m_mutations;
    bool m_isSyncing = false;
};
