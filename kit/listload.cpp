#include "kit/listload.h"

#include "core/apiclient.h"
#include "core/errortext.h"

#include <QJsonObject>

ListLoad readList(const ApiResult &result, const ListRequest &request)
{
    ListLoad load;
    if (!result) {
        if (!(request.notFoundIsEmpty && result.error().status() == 404))
            load.error = errorText(result.error(), request.fallback);
        return load;
    }
    const ApiReply &reply = result.value();
    const QJsonValue payload = reply.payload();
    if (payload.isArray())
        load.records = payload.toArray();
    else if (payload.toObject().value(request.key).isArray())
        load.records = payload.toObject().value(request.key).toArray();
    else
        load.records = reply.data.toObject().value(request.key).toArray();
    load.fromOfflineCache = reply.fromOfflineCache;
    load.offlineApproximate = reply.offlineApproximate;
    load.cachedAt = reply.cachedAt;
    return load;
}

const ListLoad *firstFromOfflineCache(std::initializer_list<const ListLoad *> loads)
{
    for (const ListLoad *load : loads) {
        if (load->fromOfflineCache)
            return load;
    }
    return nullptr;
}

QCoro::Task<ListLoad> loadList(ApiClient &api, ListRequest request)
{
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto reading = api.get(request.path, { request.params });
    const ApiResult result = co_await reading;
    co_return readList(result, request);
}
