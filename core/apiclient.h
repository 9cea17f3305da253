#pragma once

#include "core/apitypes.h"
#include "core/httpclient.h"

#include <QObject>

class HttpTransport;
class OfflineCache;
class SessionTokens;

struct RequestOptions
{
    QueryParams params;
    HeaderList headers;
    std::optional<int> timeoutMs;
    // See ApiRequest::parseReply.
    bool parseReply = true;
};

// The client every screen and store uses to reach the School API server. It
// sends the access token, refreshes it once on a 401 and repeats the request,
// keeps every successful read in the offline cache, and answers a read that
// found no network from that cache.
class ApiClient final : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 15000;
    static constexpr int refreshTimeoutMs = 10000;

    ApiClient(HttpTransport &transport, const QUrl &baseUrl, SessionTokens &tokens, OfflineCache &cache,
              QObject *parent = nullptr);

    QCoro::Task<ApiResult> get(QString path, RequestOptions options = {});
    QCoro::Task<ApiResult> del(QString path, RequestOptions options = {});
    QCoro::Task<ApiResult> post(QString path, RequestBody body, RequestOptions options = {});
    QCoro::Task<ApiResult> put(QString path, RequestBody body, RequestOptions options = {});
    QCoro::Task<ApiResult> patch(QString path, RequestBody body, RequestOptions options = {});
    QCoro::Task<ApiResult> request(ApiRequest request);

    // Single-flight: callers that arrive while a refresh runs share its outcome.
    QCoro::Task<bool> refreshAccessToken();

    // The bare client for the token refresh and the reachability probe.
    HttpClient &refreshClient() { return m_refreshClient; }
    const QUrl &baseUrl() const { return m_client.baseUrl(); }

    static bool isPublicPath(const QString &path);

Q_SIGNALS:
    // The server answered: the client is online.
    void serverReached();
    // A request got no reply at all: the client is offline.
    void networkFailed();
    // The refresh token was refused, so the session is over.
    void sessionRejected();
    void refreshFinished(bool succeeded);

private:
    QCoro::Task<ApiResult> send(ApiRequest request, RequestOptions options);
    QCoro::Task<bool> runRefresh();
    std::optional<ApiReply> offlineFallback(const ApiRequest &request) const;

    HttpClient m_client;
    HttpClient m_refreshClient;
    SessionTokens &m_tokens;
    OfflineCache &m_cache;
    bool m_refreshing = false;
};
