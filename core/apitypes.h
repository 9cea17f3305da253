#pragma once

#include "core/replylimits.h"
#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Query parameters keep the caller's order: the offline cache key is built from
// their JSON text, so {limit, page} and {page, limit} are different entries.
using QueryParams = QList<std::pair<QString, QJsonValue>>;

// A file upload. The transport chooses the boundary, which is why the caller's
// Content-Type is dropped for these bodies.
struct MultipartPart
{
    QString name;
    QByteArray content;
    QString fileName; // empty for a plain text field
    QString contentType; // empty for a plain text field
};

struct MultipartForm
{
    QList<MultipartPart> parts;
};

struct TextBody
{
    QString text;
};

// No body, a JSON value (record or list), a text sent unchanged, or a multipart form.
using RequestBody = std::variant<std::monostate, QJsonValue, TextBody, MultipartForm>;

using HeaderList = QList<std::pair<QString, QString>>;

struct ApiRequest
{
    QByteArray method = "GET";
    QString path; // relative to the base URL, may carry its own query string; or absolute
    QueryParams params;
    RequestBody body;
    HeaderList headers;
    std::optional<int> timeoutMs;
    bool retry = false; // set once the request has been repeated after a token refresh
    // False when the caller reads nothing of a successful reply's body (a prefetch): a JSON list
    // or record is then kept as it came, unparsed, and the offline cache parses it if ever asked.
    bool parseReply = true;
    // A longer reply is refused unread (FailureKind::Unreadable): ReplyLimits::listReplyBytes
    // for whole lists, the default for everything else.
    qint64 maxReplyBytes = ReplyLimits::replyBytes;
    // A file such as a picture: the body is kept as received in ApiReply::bytes, never parsed,
    // and neither kept in nor answered from the offline cache, which holds records only.
    bool keepBytes = false;

    QString header(const QString &name) const;
    void setHeader(const QString &name, const QString &value);
    bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }
};

struct ApiReply
{
    QJsonValue data; // the parsed body, or its raw text when it is not JSON; undefined when left unparsed
    // The body as received when it is a JSON list or record, so that the offline
    // cache can store it as it came rather than write the parsed value out again.
    QByteArray jsonText;
    // The body of a file asked for with ApiRequest::keepBytes.
    QByteArray bytes;
    int status = 0;
    QString statusText;
    QHash<QByteArray, QString> headers; // names in lower case
    ApiRequest request;
    // Served by the offline cache because the server could not be reached. These marks
    // are the reliable sign: a bare cached list carries none in its body.
    bool fromOfflineCache = false;
    // The cache held nothing for these parameters and answered with the path's latest entry.
    bool offlineApproximate = false;
    std::optional<QDateTime> cachedAt; // when the cached reply was stored

    // The payload: `data` when the body carries it, else the body itself.
    QJsonValue payload() const;
};

enum class FailureKind {
    Network, // no reply: refused, unreachable, cancelled or timed out
    BadRequest, // the server answered below 500 outside 200-299
    BadResponse, // the server answered 500 or above
    NotStored, // no reply, and the write could not be kept on this computer to send later
    NotSendable, // never sent: it builds on a record that will not be created; the message says so
    Unreadable, // the server answered with more than the client takes in (ApiRequest::maxReplyBytes)
};

struct ApiFailure
{
    QString message;
    FailureKind kind = FailureKind::Network;
    std::optional<ApiReply> reply;

    int status() const { return reply ? reply->status : 0; }
};

using ApiResult = Result<ApiReply, ApiFailure>;

// Whether a body starts as the JSON text of a list or a record does (not whether the rest is valid).
bool startsAsListOrRecord(QByteArrayView body);
