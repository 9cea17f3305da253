/*
 * Builds the program's stores and services in one initializer list, each given references or
 * pointers to those it works with. The body then ties the API client to the school and sign-in
 * stores and restores the sign-in details.
 */
#include "app/applicationcontext.h"

#include "core/storewiring.h"
#include "shell/platformnetwork.h"
#include "shell/updatebuildconfig.h"

ApplicationContext::ApplicationContext(const QUrl &apiBaseUrl, const QUrl &updateEndpoint)
    : m_httpService(apiBaseUrl)
    , m_localSettings(LocalSettingsStore::defaultDatabasePath())
    , m_workspaceStore(m_localSettings)
    , m_offlineCache(m_localSettings, OfflineCache::defaultDatabasePath())
    , m_apiClient(m_httpService, apiBaseUrl, m_sessionTokens, m_offlineCache)
    , m_secureStorage(m_localSettings, &m_credentialStore, &m_secretSealer)
    , m_schoolStore(m_apiClient, m_localSettings)
    , m_mutationQueue(m_localSettings)
    , m_authStore(m_apiClient, m_sessionTokens, m_secureStorage, m_offlineCache, m_mutationQueue,
                  m_schoolStore)
    , m_signInDetails(m_mutationQueue, m_secureStorage)
    , m_noticeReadStore(m_localSettings, m_authStore)
    , m_networkStatus(followPlatformNetwork)
    , m_syncService(m_apiClient, m_authStore, m_schoolStore, m_mutationQueue, m_networkStatus)
    , m_writeEditors(m_mutationQueue, m_syncService)
    , m_updateService(UpdateBackendSettings::forThisProgram(updateEndpoint, UpdateBuildConfig::publicKey))
    , m_updaterStore(&m_updateService, [this] { return m_networkStatus.isOnline(); })
    , m_startup(m_offlineCache, m_authStore, m_syncService, &m_updaterStore)
{
    // Left to the body because it needs three finished stores: the API client is built before the
    // other two and cannot be given them in its constructor.
    connectApiClientToStores(m_apiClient, m_schoolStore, m_authStore);
    // Runs after the connection above, so whatever the restoring sets off finds the stores already
    // joined.
    m_signInDetails.restore();
}
