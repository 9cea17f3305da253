#pragma once

#include <QObject>

class AuthStore;
class OfflineCache;
class SyncService;
class UpdaterStore;

// What the program does from the moment its window shows: restore the offline
// cache and then the saved session, start the connectivity watcher, and sync
// (up, then down) whenever somebody becomes signed in without a password change
// pending; and check silently for an application update.
class Startup final : public QObject
{
    Q_OBJECT

public:
    // Without an updater store no update check runs.
    Startup(OfflineCache &cache, AuthStore &auth, SyncService &sync, UpdaterStore *updater = nullptr,
            QObject *parent = nullptr);

    // Start everything without waiting for any of it, in two halves so that the
    // program can paint its first frame in between: the restore of the cache and the
    // session (and the sign-in sync that follows it), then the connection watcher and
    // the update check, which load the network stack. Call each once.
    void startRestoring();
    void startServices();
    bool isCacheReady() const { return m_cacheReady; }

Q_SIGNALS:
    void cacheReadyChanged(bool ready);
    // A sign-in sync (sync up, then sync down) has finished.
    void signInSyncFinished();

private:
    void restore();
    void onSessionChanged();

    OfflineCache &m_cache;
    AuthStore &m_auth;
    SyncService &m_sync;
    UpdaterStore *m_updater;
    bool m_cacheReady = false;
    bool m_wasReadyForSync = false;
};
