#pragma once

#include "apiclient.h"
#include "authstore.h"
#include "credentialstore.h"
#include "localsettingsstore.h"
#include "mutationqueue.h"
#include "networkstatus.h"
#include "offlinecache.h"
#include "platformsecretsealer.h"
#include "schoolstore.h"
#include "securestorage.h"
#include "sessiontokens.h"
#include "shellhttpservice.h"
#include "startup.h"
#include "syncservice.h"
#include "updaterstore.h"
#include "updateservice.h"
#include "workspacestore.h"

// Builds every store and native service once and hands them to whoever needs
// them. Members are declared in dependency order, so they are built in it and
// torn down in reverse.
class ApplicationContext final
{
public:
    ApplicationContext(const QUrl &apiBaseUrl, const QUrl &updateEndpoint);

    LocalSettingsStore &localSettings() { return m_localSettings; }
    WorkspaceStore &workspaceStore() { return m_workspaceStore; }
    SessionTokens &sessionTokens() { return m_sessionTokens; }
    OfflineCache &offlineCache() { return m_offlineCache; }
    ApiClient &apiClient() { return m_apiClient; }
    SecureStorage &secureStorage() { return m_secureStorage; }
    SchoolStore &schoolStore() { return m_schoolStore; }
    MutationQueue &mutationQueue() { return m_mutationQueue; }
    AuthStore &authStore() { return m_authStore; }
    NetworkStatus &networkStatus() { return m_networkStatus; }
    SyncService &syncService() { return m_syncService; }
    UpdaterStore &updaterStore() { return m_updaterStore; }
    Startup &startup() { return m_startup; }

private:
    ShellHttpService m_httpService;
    LocalSettingsStore m_localSettings;
    // The layout outlives every session: the next person to sign in finds the same tabs.
    WorkspaceStore m_workspaceStore;
    SessionTokens m_sessionTokens;
    OfflineCache m_offlineCache;
    ApiClient m_apiClient;
    CredentialStore m_credentialStore;
    PlatformSecretSealer m_secretSealer;
    SecureStorage m_secureStorage;
    SchoolStore m_schoolStore;
    MutationQueue m_mutationQueue;
    AuthStore m_authStore;
    NetworkStatus m_networkStatus;
    SyncService m_syncService;
    UpdateService m_updateService;
    UpdaterStore m_updaterStore;
    Startup m_startup;
};
