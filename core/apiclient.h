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
    // See ApiRequest::maxReplyBytes.
    qint64 maxReplyBytes = ReplyLimits::replyBytes;
    // See ApiRequest::keepBytes.
    bool keepBytes = false;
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

    // Carried by every write (sign-in aside), the same for its repeats, so a server
    // that already applied a write whose reply was lost answers it again instead of
    // applying it twice. A write without one gets a fresh key.
    static inline const QString idempotencyHeader = QStringLiteral("Idempotency-Key");
    static QString newIdempotencyKey();

    ApiClient(HttpTransport &transport, const QUrl &baseUrl, SessionTokens &tokens, OfflineCache &cache,
              QObject *parent = nullptr);

    QCoro::Task<ApiResult> get(QString path, RequestOptions options = {});
    QCoro::Task<ApiResult> del(QString path, RequestOptions options = {});
    QCoro::Task<ApiResult> post(QString path, RequestBody body, RequestOptions options = {});
    QCoro::Task<ApiResult> put(QString path, RequestBody body, RequestOptions options = {});
    QCoro::Task<ApiResult> patch(QString path, RequestBody body, RequestOptions options = {});
    QCoro::Task<ApiResult> request(ApiRequest request);

    // What a read of path with params gets when no network answers it: the offline cache's
    // copy, with its marks. For a reply that came but could not be used.
    std::optional<ApiReply> cachedReply(const QString &path, const QueryParams &params) const;

    // Single-flight: callers that arrive while a refresh runs share its outcome.
    QCoro::Task<bool> refreshAccessToken();

    // Tells the server that the session's sign-in is over, so its refresh token stops
    // working even if a copy of it is kept somewhere. A failure changes nothing here.
    QCoro::Task<> endServerSignIn();

    // The bare client for the token refresh and the reachability probe.
    HttpClient &refreshClient() { return m_refreshClient; }
    const QUrl &baseUrl() const { return m_client.baseUrl(); }

    static bool isPublicPath(const QString &path);

    // Called when a session ends or begins. A reply to a request sent before is handed
    // to its caller and nothing more: it fills no cache, sets no offline flag and
    // starts no token refresh, so one user's answers never reach the next user's data.
    void startSessionGeneration() { ++m_sessionGeneration; }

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
    quint64 m_sessionGeneration = 0;
};
