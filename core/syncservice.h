#pragma once

#include "core/mutationqueue.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

class ApiClient;
class AuthStore;
class NetworkStatus;
class QLocale;
class QTime;
class QTimer;
class SchoolStore;

// How often the watcher checks the connection and refreshes everything.
struct SyncIntervals
{
    int checkMs = 30000;
    int fullSyncMs = 300000;
};

// Keeps the client's picture of connectivity true and its data fresh: watches
// the network and the server, replays the mutation queue when the server can be
// reached (sync up), and refreshes the school context and warms the offline
// cache with every list a screen will want (sync down).
class SyncService final : public QObject
{
    Q_OBJECT

public:
    static constexpr int probeTimeoutMs = 6000;
    // At most this many requests of a sync down are in flight at once.
    static constexpr int prefetchBatchSize = 4;

    SyncService(ApiClient &api, AuthStore &auth, SchoolStore &school, MutationQueue &queue,
                NetworkStatus &network, SyncIntervals intervals = {}, QObject *parent = nullptr);

    // True when the server answered at all, whatever the status.
    QCoro::Task<bool> probeServer();
    QCoro::Task<QueuePassCounts> syncUp();
    // True when the pass ran to its end and reached the server at least once.
    QCoro::Task<bool> syncDown();
    QCoro::Task<> prefetchAll(QString role);
    QCoro::Task<> reconnect();

    void startWatcher();
    void stopWatcher();
    bool isWatching() const;

    // "09:05" or "09:05 AM": hours and minutes with two digits each, in the locale's style.
    static QString lastSyncTimeText(const QTime &time, const QLocale &locale);

Q_SIGNALS:
    void syncDownFinished(bool succeeded);

private:
    // One request of a sync down and what it updates; true when the server answered it.
    using Step = std::function<QCoro::Task<bool>()>;

    QCoro::Task<> check();
    QCoro::Task<> runCheck();
    QList<Step> prefetchSteps(const QString &role);
    // Runs the steps in order in four lanes: a lane takes the next step as soon as its
    // own has settled, so at most four requests are in flight and none waits for a
    // slower neighbour. Once stop is true no lane starts another step. True when any
    // step reached the server.
    QCoro::Task<bool> runInLanes(QList<Step> steps, const bool &stop);
    QCoro::Task<bool> runLane(const QList<Step> &steps, qsizetype &next, const bool &stop);
    // Sets failed when the overview could not be had, which ends the pass.
    QCoro::Task<bool> refreshOverview(bool &failed);
    QCoro::Task<bool> prefetch(QString path, QueryParams params);
    QCoro::Task<bool> refreshSchool();
    QCoro::Task<bool> refreshAcademicPeriod();
    QCoro::Task<bool> refreshClasses();
    bool canSyncDown() const;
    QString role() const;
    void onNetworkChanged(bool online);
    void onFullSyncDue();

    ApiClient &m_api;
    AuthStore &m_auth;
    SchoolStore &m_school;
    MutationQueue &m_queue;
    NetworkStatus &m_network;
    QTimer *m_checkTimer;
    QTimer *m_fullSyncTimer;
    bool m_busy = false;
    bool m_watching = false;
};
