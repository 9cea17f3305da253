/*
 * Builds replies and copies them into cpp-httplib's response. Failures and lists get their fixed
 * JSON shape here, and writeTo sends either the kept encoding or a fresh one of the body.
 */
#include "http/reply.h"

#include "http/listquery.h"

#include <QJsonDocument>

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

Reply Reply::failure(int status, const QString &message)
{
    return Reply { status, QJsonObject { { u"message"_s, message } }, 0, {} };
}

Reply Reply::retryLater(int status, const QString &message, std::chrono::seconds wait)
{
    Reply reply = failure(status, message);
    // A wait of 0 seconds sends no header, since writeTo adds it for values above 0.
    reply.retryAfterSeconds = int(wait.count());
    return reply;
}

Reply Reply::list(const QString &key, QJsonArray items, qint64 total, const ListQuery &query)
{
    // Page and limit are the values after parsing, so a client that asked for too large a limit
    // sees the one applied.
    return Reply::ok({ { key, std::move(items) },
                       { u"total"_s, total },
                       { u"page"_s, query.page },
                       { u"limit"_s, query.limit } });
}

QByteArray Reply::encode() const
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void Reply::writeTo(httplib::Response &response) const
{
    response.status = status;
    if (retryAfterSeconds > 0)
        response.set_header("Retry-After", std::to_string(retryAfterSeconds));
    if (noStore)
        response.set_header("Cache-Control", "no-store");
    // Straight from the JSON text into the response: a list reply is a few hundred kilobytes.
    const QByteArray json = encoded.isEmpty() ? encode() : encoded;
    // The response takes its own copy, as the local bytes end with this method.
    response.set_content(json.constData(), size_t(json.size()), "application/json; charset=utf-8");
}
