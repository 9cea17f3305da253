#pragma once

#include "kit/listload.h"

#include <QCoroTask>
#include <QJsonArray>

class ApiClient;

// A list the server sends a page at a time, read whole: the first page as the request asks,
// then `page` 2, 3… with the same parameters up to the first reply's `total`, the pages the
// sync down's prefetch keeps, so that offline the cache answers each exactly. A school's
// directory is counted, chosen from and exported whole, never cut at a page.
struct PagedLoad
{
    // The first page as read: its error and offline marks speak for the list.
    ListLoad firstPage;
    QJsonArray records;
    // Of the first later page that could not be read; the records hold the pages before it.
    QString laterPageError;

    qint64 total() const { return firstPage.body.value(QLatin1String("total")).toInteger(); }
};

QCoro::Task<PagedLoad> loadAllPages(ApiClient &api, ListRequest firstPage);
