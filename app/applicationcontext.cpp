#include "applicationcontext.h"

ApplicationContext::ApplicationContext(const QUrl &apiBaseUrl)
    : m_httpService(apiBaseUrl)
    , m_localSettings(LocalSettingsStore::defaultDatabasePath())
    , m_offlineCache(m_localSettings, OfflineCache::defaultDatabasePath())
    , m_apiClient(m_httpService, apiBaseUrl, m_sessionTokens, m_offlineCache)
    , m_secureStorage(m_localSettings, &m_credentialStore, &m_secretSealer)
    , m_schoolStore(m_apiClient, m_localSettings)
    , m_mutationQueue(m_localSettings)
    , m_authStore(m_apiClient, m_sessionTokens, m_secureStorage, m_offlineCache, m_mutationQueue,
                  m_schoolStore)
    , m_syncService(m_apiClient, m_authStore, m_schoolStore, m_mutationQueue, m_networkStatus)
    , m_startup(m_offlineCache, m_authStore, m_syncService)
{
    // The API client knows nothing of the stores; what it learns about the
    // connection and the session reaches them here.
    QObject::connect(&m_apiClient, &ApiClient::serverReached, &m_schoolStore, [this] {
        if (m_schoolStore.isOfflineMode())
            m_schoolStore.setOfflineMode(false);
    });
    QObject::connect(&m_apiClient, &ApiClient::networkFailed, &m_schoolStore, [this] {
        if (!m_schoolStore.isOfflineMode())
            m_schoolStore.setOfflineMode(true);
    });
    QObject::connect(&m_apiClient, &ApiClient::sessionRejected, &m_authStore,
                     [this] { m_authStore.endRejectedSession(); });
}
