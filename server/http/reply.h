#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

struct ListQuery;

namespace httplib {
struct Response;
}

// What a route answers: a status and a JSON record (the payload in `data` or under
// the list key the client reads; `message` on failures).
struct Reply
{
    int status = 200;
    QJsonObject body;

    static Reply ok(QJsonObject body) { return Reply { 200, std::move(body) }; }
    static Reply created(QJsonObject body) { return Reply { 201, std::move(body) }; }
    static Reply failure(int status, const QString &message);
    // One page of a list under `key`, with the paging figures beside it.
    static Reply list(const QString &key, QJsonArray items, qint64 total, const ListQuery &query);

    void writeTo(httplib::Response &response) const;
};
