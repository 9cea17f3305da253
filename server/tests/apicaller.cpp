/*
 * Sends test requests through a single httplib client and turns each outcome into a ServerReply.
 * Paths go through fullPath and results through toReply, while headersFor adds the bearer token
 * for the calls that take one. The JSON verbs post, put, patch and remove meet in send; the others
 * use httplib's own Get or Post. A request that gets no answer comes back as status 0 with an
 * empty body, so a test sees it as a wrong status.
 */
#include "apicaller.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// An empty token leaves the header out altogether, so the request arrives as an anonymous one, not
// with a blank bearer value.
httplib::Headers headersFor(const QString &token)
{
    httplib::Headers headers;
    if (!token.isEmpty())
        headers.emplace("Authorization", "Bearer " + token.toStdString());
    return headers;
}

ServerReply toReply(const httplib::Result &result)
{
    ServerReply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.raw = QByteArray::fromStdString(result->body);
    // Text that is not JSON, or JSON whose top level is an array, gives an empty body here; raw
    // still holds what came.
    reply.body = QJsonDocument::fromJson(reply.raw).object();
    // insert replaces, so a header sent twice keeps one value, and lookups must use lower-case
    // names.
    for (const auto &[name, value] : result->headers)
        reply.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
    return reply;
}

} // namespace

QJsonValue valueAt(const QJsonValue &root, const QString &path)
{
    QJsonValue current = root;
    for (const QString &step : path.split(u'.', Qt::SkipEmptyParts)) {
        // A step that parses as a number is an array index: "sessions.0._id" reads the key, then
        // element 0, then its _id. A record key made of digits can't be reached this way. A
        // missing entry or a wrong type gives Undefined, which the steps after it pass on.
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        current = isIndex ? current.toArray().at(index) : current.toObject().value(step);
    }
    return current;
}

QJsonValue ServerReply::at(const QString &path) const
{
    return valueAt(body, path);
}

ApiCaller::ApiCaller(int port)
    : m_client(std::make_unique<httplib::Client>("127.0.0.1", port))
{
    m_client->set_connection_timeout(5);
    m_client->set_read_timeout(30);
}

// Defined here because the header only forward-declares httplib::Client, and unique_ptr needs the
// full type to delete it.
ApiCaller::~ApiCaller() = default;

QString ApiCaller::fullPath(const QString &path)
{
    return path.startsWith(u"//"_s) ? path.mid(1) : u"/api/v1"_s + path;
}

ServerReply ApiCaller::get(const QString &path, const QString &token) const
{
    return toReply(m_client->Get(fullPath(path).toStdString(), headersFor(token)));
}

ServerReply ApiCaller::getWith(const QString &path, const QString &token,
                               const QList<std::pair<QByteArray, QByteArray>> &headers) const
{
    httplib::Headers all = headersFor(token);
    for (const auto &[name, value] : headers)
        all.emplace(name.toStdString(), value.toStdString());
    return toReply(m_client->Get(fullPath(path).toStdString(), all));
}

ServerReply ApiCaller::upload(const QString &path, const QByteArray &content, const QString &fileName,
                              const QString &declaredType, const QString &token) const
{
    const httplib::MultipartFormDataItems items
        = { { "file", content.toStdString(), fileName.toStdString(), declaredType.toStdString() } };
    return toReply(m_client->Post(fullPath(path).toStdString(), headersFor(token), items));
}

ServerReply ApiCaller::post(const QString &path, const QByteArray &body, const QString &token) const
{
    return send("POST", path, body, token);
}

ServerReply ApiCaller::put(const QString &path, const QByteArray &body, const QString &token) const
{
    return send("PUT", path, body, token);
}

ServerReply ApiCaller::patch(const QString &path, const QByteArray &body, const QString &token) const
{
    return send("PATCH", path, body, token);
}

ServerReply ApiCaller::remove(const QString &path, const QString &token) const
{
    return send("DELETE", path, {}, token);
}

ServerReply ApiCaller::postFrom(const QString &forwardedFor, const QString &path,
                                const QByteArray &body) const
{
    const httplib::Headers headers { { "X-Forwarded-For", forwardedFor.toStdString() } };
    return toReply(
        m_client->Post(fullPath(path).toStdString(), headers, body.toStdString(), "application/json"));
}

ServerReply ApiCaller::signInFrom(const QString &forwardedFor, const QByteArray &body) const
{
    return postFrom(forwardedFor, u"/staff/login"_s, body);
}

ServerReply ApiCaller::send(const std::string &method, const QString &path, const QByteArray &body,
                            const QString &token, const QString &idempotencyKey) const
{
    httplib::Request request;
    request.method = method;
    request.path = fullPath(path).toStdString();
    request.headers = headersFor(token);
    if (!idempotencyKey.isNull())
        request.headers.emplace("Idempotency-Key", idempotencyKey.toStdString());
    // A DELETE goes out with neither body nor content type; a body passed for it is dropped.
    if (method != "DELETE") {
        request.body = body.toStdString();
        request.headers.emplace("Content-Type", "application/json");
    }
    return toReply(m_client->send(request));
}
