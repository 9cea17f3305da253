#pragma once

#include "apiclient.h"
#include "authstore.h"
#include "credentialstore.h"
#include "localsettingsstore.h"
#include "mutationqueue.h"
#include "offlinecache.h"
#include "platformsecretsealer.h"
#include "schoolstore.h"
#include "securestorage.h"
#include "sessiontokens.h"
#include "shellhttpservice.h"

#include <QCoroTask>

// Builds every store and native service once and hands them to whoever needs
// them. Members are declared in dependency order, so they are built in it and
// torn down in reverse.
class ApplicationContext final
{
public:
    explicit ApplicationContext(const QUrl &apiBaseUrl);

    // Restores the offline cache and, after that, the saved session.
    QCoro::Task<> restore();

    ShellHttpService &httpService() { return m_httpService; }
    LocalSettingsStore &localSettings() { return m_localSettings; }
    SessionTokens &sessionTokens() { return m_sessionTokens; }
    OfflineCache &offlineCache() { return m_offlineCache; }
    ApiClient &apiClient() { return m_apiClient; }
    SecureStorage &secureStorage() { return m_secureStorage; }
    SchoolStore &schoolStore() { return m_schoolStore; }
    MutationQueue &mutationQueue() { return m_mutationQueue; }
    AuthStore &authStore() { return m_authStore; }

private:
    ShellHttpService m_httpService;
    LocalSettingsStore m_localSettings;
    SessionTokens m_sessionTokens;
    OfflineCache m_offlineCache;
    ApiClient m_apiClient;
    CredentialStore m_credentialStore;
    PlatformSecretSealer m_secretSealer;
    SecureStorage m_secureStorage;
    SchoolStore m_schoolStore;
    MutationQueue m_mutationQueue;
    AuthStore m_authStore;
};
