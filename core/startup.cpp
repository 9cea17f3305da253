#include "core/startup.h"

#include "core/authstore.h"
#include "core/offlinecache.h"
#include "core/syncservice.h"
#include "core/updaterstore.h"

#include <QCoroTask>
#include <QPointer>

namespace {

bool readyForSync(const AuthStore &auth)
{
    return auth.isAuthenticated()
        && !(auth.user() && auth.user()->value(QLatin1String("passwordUpdateRequired")).toBool());
}

QCoro::Task<> restoreInOrder(QPointer<Startup> startup, OfflineCache &cache, AuthStore &auth,
                             std::function<void()> markCacheReady)
{
    co_await cache.hydrate();
    if (!startup)
        co_return;
    markCacheReady();
    co_await auth.initAuth();
}

QCoro::Task<> syncAfterSignIn(QPointer<Startup> startup, SyncService &sync, std::function<void()> done)
{
    co_await sync.syncUp();
    if (!startup)
        co_return;
    co_await sync.syncDown();
    if (startup)
        done();
}

} // namespace

Startup::Startup(OfflineCache &cache, AuthStore &auth, SyncService &sync, UpdaterStore *updater,
                 QObject *parent)
    : QObject(parent)
    , m_cache(cache)
    , m_auth(auth)
    , m_sync(sync)
    , m_updater(updater)
{ }

void Startup::startRestoring()
{
    connect(&m_auth, &AuthStore::authenticatedChanged, this, &Startup::onSessionChanged);
    connect(&m_auth, &AuthStore::userChanged, this, &Startup::onSessionChanged);
    restore();
    onSessionChanged();
}

void Startup::startServices()
{
    // The watcher first: it asks the platform whether there is a network at all,
    // which the silent update check then goes by.
    m_sync.startWatcher();
    if (m_updater) {
        // Reports only through the store: no dialog, and nothing when offline.
        m_updater->checkForUpdates(true);
    }
}

void Startup::restore()
{
    restoreInOrder(this, m_cache, m_auth, [this] {
        m_cacheReady = true;
        Q_EMIT cacheReadyChanged(true);
    });
}

void Startup::onSessionChanged()
{
    // Only a change into "signed in, no password change pending" starts a sync:
    // a restored session, a sign-in, the demonstration, or a completed password change.
    const bool ready = readyForSync(m_auth);
    const bool becameReady = ready && !m_wasReadyForSync;
    m_wasReadyForSync = ready;
    if (becameReady)
        syncAfterSignIn(this, m_sync, [this] { Q_EMIT signInSyncFinished(); });
}
