#pragma once

#include "core/apitypes.h"

#include <QCoroTask>
#include <QUrl>

struct TransportRequest
{
    QByteArray method;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::variant<std::monostate, QByteArray, MultipartForm> body;
    int timeoutMs = 0; // 0: no time-out
    qint64 maxReplyBytes = 0; // 0: no limit; a longer body is refused as it arrives
};

struct TransportReply
{
    int status = 0;
    QString statusText;
    QUrl finalUrl;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct TransportError
{
    QString message;
    bool oversized = false; // the server answered, with more than maxReplyBytes
};

using TransportResult = Result<TransportReply, TransportError>;

// Carries one HTTP exchange to the School API server. The desktop shell provides
// the real one; core only knows this interface, so it never depends on the window.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    virtual QCoro::Task<TransportResult> send(TransportRequest request) = 0;
};
