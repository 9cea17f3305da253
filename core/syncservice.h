#pragma once

#include "core/mutationqueue.h"
#include "core/prefetchplan.h"

#include <QCoroTask>
#include <QObject>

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
    // The prefetch sends this many lists together and waits for all of them.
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
    QCoro::Task<> check();
    QCoro::Task<> runCheck();
    // Sends the role's lists four at a time, each four settled before the next are
    // sent. True when any of them reached the server.
    QCoro::Task<bool> prefetchInBatches(QString role);
    // Sets failed when the overview could not be had, which ends the pass.
    QCoro::Task<bool> refreshOverview(bool &failed);
    // One list; a paged one page by page, up to its total. True when its first page reached the server.
    QCoro::Task<bool> prefetch(PrefetchPlan::Entry entry);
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
