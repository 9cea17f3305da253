#pragma once

#include "core/apitypes.h"

#include <QCoroTask>
#include <QUrl>

class HttpTransport;

// A bare client of the School API server: builds the URL, headers and body of a
// request, hands it to the transport and turns the answer into a reply or a
// failure. It adds no token and keeps no cache; the token refresh and the
// reachability probe use it directly so they never recurse into themselves.
class HttpClient final
{
public:
    HttpClient(HttpTransport &transport, QUrl baseUrl, int defaultTimeoutMs);

    QCoro::Task<ApiResult> send(ApiRequest request);
    QCoro::Task<ApiResult> get(const QString &path, HeaderList headers = {},
                               std::optional<int> timeoutMs = {});

    const QUrl &baseUrl() const { return m_baseUrl; }

private:
    HttpTransport &m_transport;
    QUrl m_baseUrl;
    int m_defaultTimeoutMs;
};
