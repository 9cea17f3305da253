/*
 * Turns an ApiRequest into a transport request, awaits the answer and sorts it into a reply or a
 * classified failure. toTransportRequest settles the URL, headers and body before sending; send
 * then decides how much of the answer to parse and which FailureKind applies. Failures without a
 * usable answer carry no reply, while those with an error status carry the whole reply, so that
 * callers can read the server's message.
 */
#include "core/httpclient.h"

#include "core/errortext.h"
#include "core/httptransport.h"
#include "core/requesturl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString contentTypeHeader = u"Content-Type"_s;

// The comparison is case-sensitive and relies on the caller having upper-cased the method. A body
// set on any other method, such as GET, is not sent.
bool methodCarriesBody(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// Only arrays and objects come back as JSON structures. Everything else is kept as text: an HTML
// error page, an empty body, or a bare 42, which becomes the text "42".
QJsonValue parseBody(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QString::fromUtf8(body));
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    return QJsonValue(QString::fromUtf8(body));
}

TransportRequest toTransportRequest(const ApiRequest &request, const QUrl &baseUrl, int timeoutMs)
{
    TransportRequest out;
    out.method = request.method.toUpper();
    out.url = buildRequestUrl(baseUrl, request.path, request.params);
    out.timeoutMs = timeoutMs;
    out.maxReplyBytes = request.maxReplyBytes;

    const bool multipart = std::holds_alternative<MultipartForm>(request.body);
    const bool sendsBody = methodCarriesBody(out.method) && request.hasBody();
    bool hasContentType = false;
    bool hasAccept = false;
    for (const auto &[name, value] : request.headers) {
        // A null value means the header is left out, whereas an empty one is still sent. A null
        // Accept therefore does not prevent the default below.
        if (value.isNull())
            continue;
        const bool isContentType = name.compare(contentTypeHeader, Qt::CaseInsensitive) == 0;
        // A multipart content type has to name the boundary between the parts, which is not known
        // here, so a caller's value is dropped and the form is passed on whole. Without a body
        // there is no content to describe.
        if (isContentType && (multipart || !sendsBody))
            continue;
        hasContentType = hasContentType || isContentType;
        hasAccept = hasAccept || name.compare(QLatin1String("Accept"), Qt::CaseInsensitive) == 0;
        out.headers.emplaceBack(name.toUtf8(), value.toUtf8());
    }
    if (!hasAccept)
        out.headers.emplaceBack("Accept", "application/json, text/plain, */*");

    if (!sendsBody)
        return out;
    if (const auto *form = std::get_if<MultipartForm>(&request.body)) {
        out.body = *form;
        return out;
    }
    // Text goes out as given, without passing through the JSON writer, yet it also gets the JSON
    // content type below unless a header names another.
    if (const auto *text = std::get_if<TextBody>(&request.body)) {
        out.body = text->text.toUtf8();
    } else {
        const QJsonValue json = std::get<QJsonValue>(request.body);
        const QJsonDocument document
            = json.isArray() ? QJsonDocument(json.toArray()) : QJsonDocument(json.toObject());
        out.body = document.toJson(QJsonDocument::Compact);
    }
    // The client's default content type, unless the caller named another.
    if (!hasContentType)
        out.headers.emplaceBack("Content-Type", "application/json");
    return out;
}

} // namespace

HttpClient::HttpClient(HttpTransport &transport, QUrl baseUrl, int defaultTimeoutMs)
    : m_transport(transport)
    , m_baseUrl(std::move(baseUrl))
    , m_defaultTimeoutMs(defaultTimeoutMs)
{ }

QCoro::Task<ApiResult> HttpClient::send(ApiRequest request)
{
    const int timeoutMs = request.timeoutMs.value_or(m_defaultTimeoutMs);
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto sending = m_transport.send(toTransportRequest(request, m_baseUrl, timeoutMs));
    const TransportResult result = co_await sending;
    // Kept apart from network failures because the server did answer; the kind makes errorText
    // show this message instead of the offline sentence.
    if (!result && result.error().oversized)
        co_return Failure { ApiFailure { unreadableReplyText(), FailureKind::Unreadable, std::nullopt } };
    if (!result) {
        const QString message
            = result.error().message.isEmpty() ? u"Network Error"_s : result.error().message;
        co_return Failure { ApiFailure { message, FailureKind::Network, std::nullopt } };
    }

    const TransportReply &answer = result.value();
    ApiReply reply;
    const bool succeeded = answer.status >= 200 && answer.status <= 299;
    // Raw bytes and unparsed text are kept only for a 2xx status. An error reply is parsed
    // whatever the request asked for, since serverMessage looks for its text in data.
    if (request.keepBytes && succeeded) {
        reply.data = QJsonValue(QJsonValue::Undefined);
        reply.bytes = answer.body;
    } else if (!request.parseReply && succeeded && startsAsListOrRecord(answer.body)) {
        // Undefined marks data as not parsed; the content is in jsonText for the caller to read.
        reply.data = QJsonValue(QJsonValue::Undefined);
        reply.jsonText = answer.body;
    } else {
        reply.data = parseBody(answer.body);
        if (reply.data.isArray() || reply.data.isObject())
            reply.jsonText = answer.body;
    }
    reply.status = answer.status;
    reply.statusText = answer.statusText;
    // Names are stored in lower case, so look them up that way, for example "content-type".
    for (const auto &[name, value] : answer.headers)
        reply.headers.insert(name.toLower(), QString::fromUtf8(value));
    // The request moves into the reply here, so its flags must be read before this point.
    reply.request = std::move(request);

    if (reply.status >= 200 && reply.status <= 299)
        co_return reply;

    // Anything outside 2xx that is below 500 counts as BadRequest, including an unfollowed
    // redirect: 302 and 404 give BadRequest, 503 gives BadResponse.
    const FailureKind kind = reply.status >= 500 ? FailureKind::BadResponse : FailureKind::BadRequest;
    const QString message = u"Request failed with status code %1"_s.arg(reply.status);
    // The kind and message are worked out beforehand because the reply is moved away here.
    co_return Failure { ApiFailure { message, kind, std::move(reply) } };
}

// The path is copied into the request before the first suspension, so the caller's string need not
// outlive the wait. Without a timeout, send falls back to the client's default.
QCoro::Task<ApiResult> HttpClient::get(const QString &path, HeaderList headers, std::optional<int> timeoutMs)
{
    ApiRequest request;
    request.method = "GET";
    request.path = path;
    request.headers = std::move(headers);
    request.timeoutMs = timeoutMs;
    co_return co_await send(std::move(request));
}
