#include "app/applicationcontext.h"

#include "core/storewiring.h"
#include "shell/networkmodule.h"
#include "shell/updatebuildconfig.h"

ApplicationContext::ApplicationContext(const QUrl &apiBaseUrl, const QUrl &updateEndpoint)
    : m_httpService(m_networkModules, apiBaseUrl)
    , m_localSettings(LocalSettingsStore::defaultDatabasePath())
    , m_workspaceStore(m_localSettings)
    , m_offlineCache(m_localSettings, OfflineCache::defaultDatabasePath())
    , m_apiClient(m_httpService, apiBaseUrl, m_sessionTokens, m_offlineCache)
    , m_secureStorage(m_localSettings, &m_credentialStore, &m_secretSealer)
    , m_schoolStore(m_apiClient, m_localSettings)
    , m_mutationQueue(m_localSettings)
    , m_authStore(m_apiClient, m_sessionTokens, m_secureStorage, m_offlineCache, m_mutationQueue,
                  m_schoolStore)
    , m_networkStatus([this](std::function<void(bool)> report) {
        NetworkModule *module = m_networkModules.module();
        return !module || module->followPlatformNetwork(std::move(report));
    })
    , m_syncService(m_apiClient, m_authStore, m_schoolStore, m_mutationQueue, m_networkStatus)
    , m_updateService(m_networkModules,
                      UpdateBackendSettings::forThisProgram(updateEndpoint, UpdateBuildConfig::publicKey))
    , m_updaterStore(&m_updateService, [this] { return m_networkStatus.isOnline(); })
    , m_startup(m_offlineCache, m_authStore, m_syncService, &m_updaterStore)
{
    connectApiClientToStores(m_apiClient, m_schoolStore, m_authStore);
}
