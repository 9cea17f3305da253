#include "applicationcontext.h"

ApplicationContext::ApplicationContext(const QUrl &apiBaseUrl)
    : m_httpService(apiBaseUrl)
    , m_apiClient(m_httpService, apiBaseUrl, m_sessionTokens, m_offlineCache)
{ }
