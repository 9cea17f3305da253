/*
 * Sends HTTP requests to one origin and turns each outcome into either a reply or a failure.
 * send() checks the address, lets start() build the Qt request, and then waits while signal
 * handlers watch for redirects, oversized replies and the time-out. Those handlers stop a transfer
 * by aborting it, and the ones for size and time also set a flag that is read after the wait. An
 * HTTP error status is still a reply; only a refused, broken or cancelled transfer becomes a
 * failure.
 */
#include "shell/shellhttpservice.h"

#include "shell/shelllogging.h"

#include <QCoroSignal>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

// Qt reports an HTTP error status through these codes, with the reply read as far as it came.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // Qt maps status 400 to ProtocolInvalidOperationError, which lies outside the two ranges that
    // cover the other 4xx and the 5xx codes.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Whether the transfer itself failed, whatever status had arrived: a connection closed
// mid-body, a body shorter than announced, a compression it does not have, a time-out
// after the headers. The bytes read are then a fragment, never a reply.
bool transferFailed(const QNetworkReply &reply, int status, qsizetype bodySize)
{
    // A 404 with ContentNotFoundError gets past this test as a complete reply; a 200 with
    // RemoteHostClosedError does not.
    const QNetworkReply::NetworkError error = reply.error();
    if (error != QNetworkReply::NoError && !(status >= 400 && isStatusError(error)))
        return true;
    // An error status can hide a cut body; a decoded body has no announced size to meet.
    bool announced = false;
    // A 500 that announces 300 bytes and delivers 120 counts as failed. A missing or unreadable
    // length leaves announced false, and the body is accepted.
    const qint64 length = reply.rawHeader("Content-Length").toLongLong(&announced);
    return announced && !reply.hasRawHeader("Content-Encoding") && bodySize < length;
}

QHttpMultiPart *buildMultipart(const MultipartForm &form, QObject *parent)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const MultipartPart &field : form.parts) {
        QHttpPart part;
        QString disposition = u"form-data; name=\"%1\""_s.arg(field.name);
        if (!field.fileName.isEmpty())
            disposition += u"; filename=\"%1\""_s.arg(field.fileName);
        part.setRawHeader("Content-Disposition", disposition.toUtf8());
        if (!field.contentType.isEmpty())
            part.setRawHeader("Content-Type", field.contentType.toUtf8());
        part.setBody(field.content);
        multipart->append(part);
    }
    return multipart;
}

} // namespace

ShellHttpService::ShellHttpService(const QUrl &allowedOrigin, QObject *parent)
    : QObject(parent)
    , m_scheme(allowedOrigin.scheme().toLower())
    , m_host(allowedOrigin.host().toLower())
    , m_port(allowedOrigin.port(defaultPort(m_scheme)))
{ }

QNetworkAccessManager &ShellHttpService::network()
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        // Redirects are followed only after isAllowed() has seen the new address.
        m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    return *m_network;
}

bool ShellHttpService::isAllowed(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    // Scheme, host and port must all match: with an https origin, plain http to the same host is
    // refused.
    return url.isValid() && scheme == m_scheme && url.host().toLower() == m_host
        && url.port(defaultPort(scheme)) == m_port;
}

QNetworkReply *ShellHttpService::start(const TransportRequest &request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    // The body is a form, raw bytes or neither; in the last case the request goes out without one.
    if (const auto *form = std::get_if<MultipartForm>(&request.body)) {
        QHttpMultiPart *multipart = buildMultipart(*form, nullptr);
        QNetworkReply *reply = network().sendCustomRequest(networkRequest, request.method, multipart);
        // Qt reads the form while it sends, so it has to live as long as the reply, which now
        // deletes it.
        multipart->setParent(reply);
        return reply;
    }
    if (const auto *bytes = std::get_if<QByteArray>(&request.body))
        return network().sendCustomRequest(networkRequest, request.method, *bytes);
    return network().sendCustomRequest(networkRequest, request.method);
}

// The request is taken by value, so it lives in the coroutine and can still be read after the
// wait.
QCoro::Task<TransportResult> ShellHttpService::send(TransportRequest request)
{
    if (!isAllowed(request.url)) {
        const QString url = request.url.toString();
        qCWarning(lcShell).noquote() << "Refused a request outside the School API server:" << url;
        co_return Failure { TransportError { u"url not allowed on the configured scope: %1"_s.arg(url) } };
    }

    QPointer<QNetworkReply> reply = start(request);
    // Under the user-verified policy Qt holds a redirect until redirectAllowed() is emitted. Each
    // hop of a chain comes through here.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        if (isAllowed(target)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            qCWarning(lcShell).noquote()
                << "Refused a redirect outside the School API server:" << target.toString();
            reply->abort();
        }
    });

    // Refused as it arrives, so a reply of any size costs no more than the limit.
    bool oversized = false;
    // A limit of zero or less means no limit.
    if (request.maxReplyBytes > 0) {
        const qint64 limit = request.maxReplyBytes;
        const auto refuseBeyond = [reply, limit, &oversized](qint64 bytes) {
            if (bytes <= limit || oversized)
                return;
            // abort() emits finished() before it returns, so the flag must be set first for the
            // code after the wait to see it.
            oversized = true;
            reply->abort();
        };
        // An announced length beyond the limit is refused before the body is read. Without the
        // header the value is 0, which passes, and the count of received bytes below decides.
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseBeyond] {
            refuseBeyond(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [refuseBeyond](qint64 received, qint64) { refuseBeyond(received); });
    }

    bool timedOut = false;
    QTimer timeout;
    if (request.timeoutMs > 0) {
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, reply, [reply, &timedOut] {
            timedOut = true;
            reply->abort();
        });
        timeout.start(request.timeoutMs);
    }

    // A reply that has already finished will not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    timeout.stop();
    // The QPointer is null if the reply was deleted during the wait, for example together with
    // this service and its network manager.
    if (!reply)
        co_return Failure { TransportError { u"Request cancelled"_s } };
    reply->deleteLater();

    // Checked before the transfer test, because the abort also leaves an error on the reply and
    // would be reported as a network failure.
    if (oversized) {
        qCWarning(lcShell).noquote() << "Refused a reply of more than" << request.maxReplyBytes
                                     << "bytes from" << request.url.toString(QUrl::RemoveQuery);
        co_return Failure { TransportError { u"The reply is larger than the client takes in"_s, true } };
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QByteArray body = reply->readAll();
    // Without a status no HTTP response arrived at all, as when the host is not found. Time-outs
    // and refused redirects end here too, through the error that abort() sets.
    if (!status.isValid() || transferFailed(*reply, status.toInt(), body.size())) {
        qCInfo(lcShell).noquote() << "No reply from" << request.url.toString(QUrl::RemoveQuery) << "-"
                                  << (timedOut ? u"timed out after %1 ms"_s.arg(request.timeoutMs)
                                               : reply->errorString());
        co_return Failure { TransportError { u"Network Error"_s } };
    }

    TransportReply answer;
    answer.status = status.toInt();
    answer.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // After redirects this is the last address, not the one requested.
    answer.finalUrl = reply->url();
    answer.headers = reply->rawHeaderPairs();
    answer.body = std::move(body);
    co_return answer;
}
