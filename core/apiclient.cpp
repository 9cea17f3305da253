/*
 * Sends HTTP requests with the session's access token, renews that token after a 401 and answers
 * from the offline cache when the network fails. The verb methods pass through send() into
 * request(), which adds headers, waits for the reply and then caches it, repeats the request once
 * after a refresh, or falls back. Requests that need a refresh at the same time share one attempt
 * through m_refreshing and the refreshFinished signal. The session generation, compared after a
 * wait, keeps a late reply from acting on a session that came later.
 */
#include "core/apiclient.h"

#include "core/corelogging.h"
#include "core/offlinecache.h"
#include "core/replylimits.h"
#include "core/requesturl.h"
#include "core/sessiontokens.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// These paths go out without the access token, and a 401 from them does not start a refresh, since
// a refused sign-in is no sign of an expired token.
const QStringList publicPaths = {
    u"/staff/login"_s,          u"/staff/forget-password"_s,      u"/staff/verify-email-otp"_s,
    u"/staff/reset-password"_s, u"/staff/refresh-access-token"_s, u"/public"_s,
};

struct TokenPair
{
    QString accessToken;
    QString refreshToken;
};

// A value that is absent, empty or not text gives way to the second name, because toString()
// returns an empty string for all three.
QString firstText(const QJsonObject &record, QLatin1String name, QLatin1String otherName)
{
    const QString text = record.value(name).toString();
    return text.isEmpty() ? record.value(otherName).toString() : text;
}

// The message leaves out the reply's content, which could hold tokens.
void logUnusableRefreshReply()
{
    qCWarning(lcApiClient) << "[apiClient] Refused a token refresh reply whose tokens are not tokens";
}

// The new pair from a refresh reply (at the top level or inside `data`); a reply
// without a new refresh token keeps the one that was used.
std::optional<TokenPair> tokensFromRefreshReply(const ApiReply &reply, const QString &usedRefreshToken)
{
    const QJsonObject body = reply.payload().toObject();
    const QString accessToken = firstText(body, QLatin1String("token"), QLatin1String("accessToken"));
    if (accessToken.isEmpty())
        return std::nullopt;
    // A missing refresh token is allowed, but one that is present and unusable refuses the whole
    // reply, so a good access token is not stored beside a bad partner.
    const QString refreshToken
        = firstText(body, QLatin1String("refresh_token"), QLatin1String("refreshToken"));
    if (!ReplyLimits::isUsableToken(accessToken)
        || (!refreshToken.isEmpty() && !ReplyLimits::isUsableToken(refreshToken))) {
        logUnusableRefreshReply();
        return std::nullopt;
    }
    return TokenPair { accessToken, refreshToken.isEmpty() ? usedRefreshToken : refreshToken };
}

HeaderList bearerHeader(const QString &token)
{
    return { { QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token } };
}

// Sign-in changes no record and its reply holds tokens, which a server must not keep.
bool needsIdempotencyKey(const ApiRequest &request)
{
    // A key that is already set is kept, which is how a repeated write carries the key of its
    // first attempt.
    return request.method != "GET" && !request.path.contains(u"/staff/login"_s)
        && request.header(ApiClient::idempotencyHeader).isEmpty();
}

void logSessionRejected()
{
    qCWarning(lcApiClient) << "[apiClient] The refresh token was refused; the session has ended";
}

} // namespace

// A second client over the same transport gives refreshes and the sign-out a time-out of their
// own.
ApiClient::ApiClient(HttpTransport &transport, const QUrl &baseUrl, SessionTokens &tokens,
                     OfflineCache &cache, QObject *parent)
    : QObject(parent)
    , m_client(transport, baseUrl, defaultTimeoutMs)
    , m_refreshClient(transport, baseUrl, refreshTimeoutMs)
    , m_tokens(tokens)
    , m_cache(cache)
{ }

QString ApiClient::newIdempotencyKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Matches any part of the path, so a longer path that merely contains "/public" is public too;
// bear this in mind when adding paths.
bool ApiClient::isPublicPath(const QString &path)
{
    return std::any_of(publicPaths.cbegin(), publicPaths.cend(),
                       [&path](const QString &publicPath) { return path.contains(publicPath); });
}

QCoro::Task<ApiResult> ApiClient::get(QString path, RequestOptions options)
{
    return send(ApiRequest { "GET", std::move(path), {}, {}, {}, {}, false }, std::move(options));
}

QCoro::Task<ApiResult> ApiClient::del(QString path, RequestOptions options)
{
    return send(ApiRequest { "DELETE", std::move(path), {}, {}, {}, {}, false }, std::move(options));
}

QCoro::Task<ApiResult> ApiClient::post(QString path, RequestBody body, RequestOptions options)
{
    return send(ApiRequest { "POST", std::move(path), {}, std::move(body), {}, {}, false },
                std::move(options));
}

QCoro::Task<ApiResult> ApiClient::put(QString path, RequestBody body, RequestOptions options)
{
    return send(ApiRequest { "PUT", std::move(path), {}, std::move(body), {}, {}, false },
                std::move(options));
}

QCoro::Task<ApiResult> ApiClient::patch(QString path, RequestBody body, RequestOptions options)
{
    return send(ApiRequest { "PATCH", std::move(path), {}, std::move(body), {}, {}, false },
                std::move(options));
}

// Options are carried over one by one: a field added to RequestOptions has no effect until it is
// copied here as well.
QCoro::Task<ApiResult> ApiClient::send(ApiRequest request, RequestOptions options)
{
    request.params = std::move(options.params);
    request.headers = std::move(options.headers);
    request.timeoutMs = options.timeoutMs;
    request.parseReply = options.parseReply;
    request.maxReplyBytes = options.maxReplyBytes;
    request.keepBytes = options.keepBytes;
    return this->request(std::move(request));
}

// The request is taken by value so that it lives in the coroutine's frame across the waits and can
// be changed and sent again.
QCoro::Task<ApiResult> ApiClient::request(ApiRequest request)
{
    // Both are noted before the first wait, because the client may be destroyed or the session
    // replaced while a reply is under way.
    QPointer<ApiClient> self(this);
    const quint64 generation = m_sessionGeneration;
    const bool isPublic = isPublicPath(request.path);
    if (!m_tokens.accessToken().isEmpty() && !isPublic)
        request.setHeader(u"Authorization"_s, u"Bearer "_s + m_tokens.accessToken());
    // Before the first send, so the repeat after a token refresh carries the same key.
    if (needsIdempotencyKey(request))
        request.setHeader(idempotencyHeader, newIdempotencyKey());

    ApiResult result = co_await m_client.send(request);
    // The caller still gets its reply, but it is not cached, no signal is sent and no refresh
    // starts. self is tested first, since reading m_sessionGeneration of a destroyed client would
    // be invalid.
    if (!self || generation != m_sessionGeneration)
        co_return result;

    if (result) {
        Q_EMIT serverReached();
        const ApiRequest &answered = result.value().request;
        // Only GET replies are stored, without those marked keepBytes; the fallback further down
        // applies the same test.
        if (answered.method == "GET" && !answered.path.isEmpty() && !answered.keepBytes)
            m_cache.put(cacheKeyFor(answered.path, answered.params), result.value().data, answered.path,
                        result.value().jsonText);
        co_return result;
    }

    const ApiFailure &failure = result.error();
    // retry is set before the repeat, so a second 401 goes back to the caller and cannot start an
    // endless round of refreshes.
    if (failure.status() == 401 && !isPublic && !request.retry) {
        request.retry = true;
        const bool refreshed = co_await refreshAccessToken();
        if (!self || generation != m_sessionGeneration)
            co_return result;
        if (refreshed) {
            request.setHeader(u"Authorization"_s, u"Bearer "_s + m_tokens.accessToken());
            // The repeat goes through all of request() again, so its reply is cached and a network
            // failure can still fall back to the cache.
            co_return co_await this->request(std::move(request));
        }
    }

    // Only a network failure without any reply counts as being offline. A 401 whose refresh
    // failed, or a 500, goes to the caller as it is.
    if (failure.kind != FailureKind::Network || failure.reply)
        co_return result;

    Q_EMIT networkFailed();
    // Writes never fall back: a cached reply would claim a change that the server did not make.
    if (request.method == "GET" && !request.path.isEmpty() && !request.keepBytes) {
        if (std::optional<ApiReply> fallback = offlineFallback(request))
            co_return std::move(*fallback);
    }
    co_return result;
}

// Answers from the cache alone, without sending anything; the request exists only to carry path
// and parameters.
std::optional<ApiReply> ApiClient::cachedReply(const QString &path, const QueryParams &params) const
{
    ApiRequest request;
    request.path = path;
    request.params = params;
    return offlineFallback(request);
}

// Looks first for the exact path and parameters, then for the latest entry of the path, which is
// marked approximate. A request for /student with limit=500 that has no entry of its own may thus
// get a reply stored for another limit.
std::optional<ApiReply> ApiClient::offlineFallback(const ApiRequest &request) const
{
    bool approximate = false;
    std::optional<CacheEntry> entry = m_cache.get(cacheKeyFor(request.path, request.params));
    if (!entry) {
        entry = m_cache.latestForPath(request.path);
        approximate = true;
    }
    if (!entry)
        return std::nullopt;

    qCInfo(lcApiClient).noquote()
        << u"[apiClient] Offline Fallback: Serving cached data for %1 (cached at %2)"_s.arg(request.path,
                                                                                            entry->cachedAt);
    ApiReply reply;
    reply.data = entry->data;
    // Only an object can carry the marks inside its data. An array is passed on unchanged, and the
    // reply's own fields below are the only sign that it came from the cache.
    if (entry->data.isObject()) {
        QJsonObject record = entry->data.toObject();
        record.insert(QLatin1String("_fromOfflineCache"), true);
        record.insert(QLatin1String("_offlineApproximate"), approximate);
        record.insert(QLatin1String("_cachedAt"), entry->cachedAt);
        reply.data = record;
    }
    // The status makes this look like an ordinary success, so a caller that needs fresh data must
    // check fromOfflineCache.
    reply.status = 200;
    reply.statusText = u"OK (Offline Cache)"_s;
    reply.fromOfflineCache = true;
    reply.offlineApproximate = approximate;
    // A time that cannot be parsed leaves cachedAt unset, while the entry itself is still served.
    if (const QDateTime cachedAt = QDateTime::fromString(entry->cachedAt, Qt::ISODateWithMs);
        cachedAt.isValid())
        reply.cachedAt = cachedAt;
    reply.request = request;
    return reply;
}

// The first caller runs the refresh, and those that come meanwhile wait for its signal and share
// the outcome: five requests refused at once lead to one refresh.
QCoro::Task<bool> ApiClient::refreshAccessToken()
{
    if (m_refreshing)
        co_return co_await qCoro(this, &ApiClient::refreshFinished);

    m_refreshing = true;
    QPointer<ApiClient> self(this);
    const bool succeeded = co_await runRefresh();
    if (!self)
        co_return false;
    // Cleared before the signal, so that a request resumed by it can start a new refresh and does
    // not wait for a signal that has already gone out.
    m_refreshing = false;
    Q_EMIT refreshFinished(succeeded);
    co_return succeeded;
}

// Asks the server to end the sign-in. Without a refresh token it does nothing, and a refusal is
// only logged; the stored tokens are left as they are.
QCoro::Task<> ApiClient::endServerSignIn()
{
    const QString refreshToken = m_tokens.refreshToken();
    if (refreshToken.isEmpty())
        co_return;
    // The refresh token names the sign-in; an access token may already have run out.
    ApiRequest request { "POST", u"/staff/logout"_s, {}, {}, bearerHeader(refreshToken), {}, false };
    auto ending = m_refreshClient.send(std::move(request));
    const ApiResult result = co_await ending;
    if (!result)
        qCInfo(lcApiClient) << "[apiClient] The server did not confirm the sign-out:"
                            << result.error().status();
}

// Makes one attempt and returns true only once new tokens are stored. It uses m_refreshClient and
// not request(), so a 401 here cannot set off another refresh.
QCoro::Task<bool> ApiClient::runRefresh()
{
    const QString usedRefreshToken = m_tokens.refreshToken();
    if (usedRefreshToken.isEmpty())
        co_return false;

    QPointer<ApiClient> self(this);
    const quint64 generation = m_sessionGeneration;
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto refreshing = m_refreshClient.get(u"/staff/refresh-access-token"_s, bearerHeader(usedRefreshToken));
    const ApiResult result = co_await refreshing;
    // The session it was for has ended: its tokens must not become the next session's.
    if (!self || generation != m_sessionGeneration)
        co_return false;

    if (!result) {
        // Only a 401 ends the session; after a time-out or a server error the tokens stay and a
        // later request can try again.
        if (result.error().status() == 401) {
            logSessionRejected();
            Q_EMIT sessionRejected();
        }
        co_return false;
    }

    const std::optional<TokenPair> tokens = tokensFromRefreshReply(result.value(), usedRefreshToken);
    if (!tokens)
        co_return false;
    // Must come before the return, as the requests waiting for this outcome read the new access
    // token from m_tokens for their repeat.
    m_tokens.setTokens(tokens->accessToken, tokens->refreshToken);
    co_return true;
}
