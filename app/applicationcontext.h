#pragma once

#include "apiclient.h"
#include "offlinecache.h"
#include "sessiontokens.h"
#include "shellhttpservice.h"

// Builds every store and native service once and hands them to whoever needs
// them. Members are declared in dependency order, so they are built in it and
// torn down in reverse.
class ApplicationContext final
{
public:
    explicit ApplicationContext(const QUrl &apiBaseUrl);

    ShellHttpService &httpService() { return m_httpService; }
    SessionTokens &sessionTokens() { return m_sessionTokens; }
    OfflineCache &offlineCache() { return m_offlineCache; }
    ApiClient &apiClient() { return m_apiClient; }

private:
    ShellHttpService m_httpService;
    SessionTokens m_sessionTokens;
    OfflineCache m_offlineCache;
    ApiClient m_apiClient;
};
