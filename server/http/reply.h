#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>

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
    int retryAfterSeconds = 0; // sent as Retry-After when above 0
    QByteArray encoded; // the body as sent, when it was encoded before (a kept reply)
    bool noStore = false; // sent with Cache-Control: no-store, for answers no cache may replay

    static Reply ok(QJsonObject body) { return Reply { 200, std::move(body), 0, {} }; }
    static Reply created(QJsonObject body) { return Reply { 201, std::move(body), 0, {} }; }
    static Reply okEncoded(QByteArray encoded) { return Reply { 200, {}, 0, std::move(encoded) }; }
    static Reply failure(int status, const QString &message);
    // A refusal to be tried again after a wait (429 or 503), with Retry-After.
    static Reply retryLater(int status, const QString &message, std::chrono::seconds wait);
    // One page of a list under `key`, with the paging figures beside it.
    static Reply list(const QString &key, QJsonArray items, qint64 total, const ListQuery &query);

    // The body as JSON text.
    QByteArray encode() const;
    void writeTo(httplib::Response &response) const;
};
