#include "kit/pagedload.h"

#include "core/prefetchplan.h"

QCoro::Task<PagedLoad> loadAllPages(ApiClient &api, ListRequest firstPage)
{
    PagedLoad all;
    auto reading = loadList(api, firstPage);
    all.firstPage = co_await reading;
    all.records = all.firstPage.records;
    // A short first page is the whole list, whatever its total says.
    const qint64 limit = PrefetchPlan::limitOf(firstPage.params);
    const int pages = limit > 0 && all.records.size() >= limit
        ? PrefetchPlan::pageCount(all.firstPage.body, firstPage.params)
        : 1;
    for (int page = 2; page <= pages; ++page) {
        ListRequest next = firstPage;
        next.params = PrefetchPlan::pageParams(firstPage.params, page);
        // Another page's copy in the offline cache is no answer for this one.
        next.exactOnly = true;
        auto nextReading = loadList(api, next);
        const ListLoad load = co_await nextReading;
        if (!load.error.isEmpty()) {
            all.laterPageError = load.error;
            break;
        }
        for (const QJsonValue &record : load.records)
            all.records.append(record);
    }
    co_return all;
}
