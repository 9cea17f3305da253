/*
 * Owns the long-lived objects of the running program as plain members and lends them out by
 * reference. Settings, session tokens and the offline cache sit at the bottom, the API client and
 * the sign-in, school and queue stores build on them, and syncing, updating and start-up come on
 * top. Constructing it starts no restoring; the caller does that through startup().
 */
#pragma once

#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/localsettingsstore.h"
#include "core/mutationqueue.h"
#include "core/networkstatus.h"
#include "core/noticereadstore.h"
#include "core/offlinecache.h"
#include "core/schoolstore.h"
#include "core/securestorage.h"
#include "core/signindetailsstore.h"
#include "core/sessiontokens.h"
#include "core/startup.h"
#include "core/syncservice.h"
#include "core/updaterstore.h"
#include "kit/writeeditors.h"
#include "shell/credentialstore.h"
#include "shell/platformsecretsealer.h"
#include "shell/shellhttpservice.h"
#include "shell/updateservice.h"
#include "workspace/workspacestore.h"

// Builds every store and native service once and hands them to whoever needs
// them. Members are declared in dependency order, so they are built in it and
// torn down in reverse.
class ApplicationContext final
{
public:
    ApplicationContext(const QUrl &apiBaseUrl, const QUrl &updateEndpoint);

    // These references stay good for as long as the context lives, so windows and views that use
    // them must be gone before it is.
    LocalSettingsStore &localSettings() { return m_localSettings; }
    WorkspaceStore &workspaceStore() { return m_workspaceStore; }
    SessionTokens &sessionTokens() { return m_sessionTokens; }
    OfflineCache &offlineCache() { return m_offlineCache; }
    ApiClient &apiClient() { return m_apiClient; }
    SecureStorage &secureStorage() { return m_secureStorage; }
    SchoolStore &schoolStore() { return m_schoolStore; }
    MutationQueue &mutationQueue() { return m_mutationQueue; }
    AuthStore &authStore() { return m_authStore; }
    SignInDetailsStore &signInDetailsStore() { return m_signInDetails; }
    NoticeReadStore &noticeReadStore() { return m_noticeReadStore; }
    NetworkStatus &networkStatus() { return m_networkStatus; }
    SyncService &syncService() { return m_syncService; }
    UpdaterStore &updaterStore() { return m_updaterStore; }
    UpdateService &updateService() { return m_updateService; }
    WriteEditors &writeEditors() { return m_writeEditors; }
    Startup &startup() { return m_startup; }

private:
    ShellHttpService m_httpService;
    LocalSettingsStore m_localSettings;
    // The layout outlives every session: the next person to sign in finds the same tabs.
    WorkspaceStore m_workspaceStore;
    // One set of tokens is shared by the API client and the sign-in store.
    SessionTokens m_sessionTokens;
    OfflineCache m_offlineCache;
    ApiClient m_apiClient;
    // The secure storage below holds on to pointers to this and to the sealer, so both are
    // declared ahead of it.
    CredentialStore m_credentialStore;
    PlatformSecretSealer m_secretSealer;
    SecureStorage m_secureStorage;
    SchoolStore m_schoolStore;
    MutationQueue m_mutationQueue;
    AuthStore m_authStore;
    SignInDetailsStore m_signInDetails;
    NoticeReadStore m_noticeReadStore;
    // The updater store's online check reads this through the context, so it must be built first
    // and destroyed later.
    NetworkStatus m_networkStatus;
    SyncService m_syncService;
    WriteEditors m_writeEditors;
    UpdateService m_updateService;
    UpdaterStore m_updaterStore;
    Startup m_startup;
};
