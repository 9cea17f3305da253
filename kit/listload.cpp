/*
 * Turns a server reply into a ListLoad. loadList fetches, readList interprets the result and
 * listIn finds the array inside it. When the reply cannot be read, loadList passes the cached copy
 * through readList as well and keeps the first error beside its records, so a load can hold
 * records and an error at once.
 */
#include "kit/listload.h"

#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/replylimits.h"

#include <QJsonObject>

namespace {

std::optional<QJsonArray> listIn(const ApiReply &reply, const QString &key)
{
    const QJsonValue payload = reply.payload();
    if (payload.isArray())
        return payload.toArray();
    // toObject() on anything but an object gives an empty one, so the lookup finds nothing and the
    // search moves on.
    if (const QJsonValue inPayload = payload.toObject().value(key); inPayload.isArray())
        return inPayload.toArray();
    if (const QJsonValue inBody = reply.data.toObject().value(key); inBody.isArray())
        return inBody.toArray();
    return std::nullopt;
}

// The server was asked for no more than `limit` records: any more would only be laid out on the UI thread.
QJsonArray withinLimit(const QJsonArray &records, const QueryParams &params)
{
    // With a limit of 50 and 80 records, the first 50 are kept in order; with 50 or fewer, or a
    // limit that is not a number, the list passes unchanged.
    for (const auto &[name, value] : params) {
        if (name != QLatin1String("limit") || !value.isDouble() || records.size() <= value.toInteger())
            continue;
        QJsonArray kept;
        for (qsizetype index = 0; index < value.toInteger(); ++index)
            kept.append(records.at(index));
        return kept;
    }
    return records;
}

// Covers both a call that failed as unreadable and one that succeeded without a list in it. Other
// failures do not count, so loadList returns them without looking for a cached copy.
bool isUnreadable(const ApiResult &result, const ListRequest &request)
{
    if (!result)
        return result.error().kind == FailureKind::Unreadable;
    return !listIn(result.value(), request.key);
}

} // namespace

ListLoad readList(const ApiResult &result, const ListRequest &request)
{
    ListLoad load;
    if (!result) {
        // An accepted 404 leaves the load as constructed: no records and no error.
        if (!(request.notFoundIsEmpty && result.error().status() == 404))
            load.error = errorText(result.error(), request.fallback);
        return load;
    }
    const ApiReply &reply = result.value();
    const std::optional<QJsonArray> records = listIn(reply, request.key);
    if (!records) {
        load.error = unreadableReplyText();
        return load;
    }
    if (request.exactOnly && reply.fromOfflineCache && reply.offlineApproximate) {
        load.error = notAvailableOfflineText();
        return load;
    }
    load.records = withinLimit(*records, request.params);
    load.body = reply.data.toObject();
    load.fromOfflineCache = reply.fromOfflineCache;
    load.offlineApproximate = reply.offlineApproximate;
    load.cachedAt = reply.cachedAt;
    return load;
}

QString notAvailableOfflineText()
{
    return QStringLiteral("This page is not available offline: it was not loaded on this computer before. "
                          "It will show once the connection returns.");
}

const ListLoad *firstFromOfflineCache(std::initializer_list<const ListLoad *> loads)
{
    for (const ListLoad *load : loads) {
        if (load->fromOfflineCache)
            return load;
    }
    return nullptr;
}

QString firstError(std::initializer_list<const ListLoad *> loads)
{
    for (const ListLoad *load : loads) {
        if (!load->error.isEmpty())
            return load->error;
    }
    return {};
}

// The request is taken by value, so it lives in the coroutine's frame and can still be read after
// the wait.
QCoro::Task<ListLoad> loadList(ApiClient &api, ListRequest request)
{
    RequestOptions options { request.params };
    options.maxReplyBytes = ReplyLimits::listReplyBytes;
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto reading = api.get(request.path, std::move(options));
    const ApiResult result = co_await reading;
    ListLoad load = readList(result, request);
    // A reply that already came from the offline cache is not looked up there again.
    if (!isUnreadable(result, request) || (result && result.value().fromOfflineCache))
        co_return load;
    if (const std::optional<ApiReply> cached = api.cachedReply(request.path, request.params)) {
        // A copy that readList turns down is dropped, and the caller gets the first load with its
        // error.
        if (ListLoad copy = readList(*cached, request); copy.error.isEmpty()) {
            copy.error = load.error;
            co_return copy;
        }
    }
    co_return load;
}
