#include "testsupport/scriptedhttpserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QByteArray apiPrefix = "/api/v1";

// Codes not listed get the word "Status", so a script may use any number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

ScriptedHttpServer::ScriptedHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
}

// Port 0 takes a free port; passing an earlier port brings the server back at the same address
// after close().
bool ScriptedHttpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 ScriptedHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl ScriptedHttpServer::apiBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port()));
}

// The key has the form "GET /api/v1/items". Setting the same method and path again replaces the
// earlier handler.
void ScriptedHttpServer::route(const QByteArray &method, const QByteArray &path, Handler handler)
{
    m_routes.insert(method + ' ' + apiPrefix + path, std::move(handler));
}

void ScriptedHttpServer::route(const QByteArray &method, const QByteArray &path,
                               const ScriptedResponse &response)
{
    route(method, path, [response](const RecordedRequest &) { return response; });
}

QList<RecordedRequest> ScriptedHttpServer::requestsTo(const QByteArray &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_requests) {
        if (request.path == apiPrefix + path)
            matching.append(request);
    }
    return matching;
}

void ScriptedHttpServer::close()
{
    m_server.close();
    // Qt's client may hold a connection it opened ahead of need; a request sent on it
    // later must not find the server still there. A reply already on its way still goes.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        // The mark is set when a request is taken and never cleared, so a socket whose answer is
        // delayed or held back stays open here.
        if (!socket->property("answering").toBool())
            socket->abort();
    }
}

// Borrows a free port and gives it back at once, which leaves a port number where nothing of this
// server listens.
quint16 ScriptedHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void ScriptedHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        socket->setProperty("buffer", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ScriptedHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    RecordedRequest request;
    // One read may hold several requests or only part of one; complete ones are answered in order
    // and the rest is kept for the next read.
    while (takeRequest(buffer, request)) {
        m_requests.append(request);
        answer(socket, request);
    }
    socket->setProperty("buffer", buffer);
}

void ScriptedHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    socket->setProperty("answering", true);
    // The query plays no part in the match. An unknown method and path gives an empty handler, and
    // so a 404.
    const Handler handler = m_routes.value(request.method + ' ' + request.path);
    const ScriptedResponse response
        = handler ? handler(request) : ScriptedResponse { 404, R"({"message":"Not found"})" };
    // Counts requests taken but not yet answered and keeps the peak: two requests waiting out
    // their delays together give 2. One that is never answered stays in the count.
    m_maxConcurrent = std::max(m_maxConcurrent, ++m_waiting);
    if (response.neverAnswer)
        return;

    QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(response.delayMs, this, [this, target, response] {
        // Done before the check on the socket, so a client that left early does not stay counted
        // as waiting.
        --m_waiting;
        if (!target)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\nConnection: close\r\n";
        // The length can be left out or differ from the body's size, so a script can also send
        // replies with wrong framing.
        if (!response.omitContentLength)
            head += "Content-Length: "
                + QByteArray::number(response.announcedLength.value_or(response.body.size())) + "\r\n";
        if (!response.contentType.isEmpty())
            head += "Content-Type: " + response.contentType + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        target->write(head + "\r\n" + response.body);
        // Each reply says Connection: close, but with holdOpen the socket stays open after the
        // body, until the client or close() ends it.
        if (!response.holdOpen)
            target->disconnectFromHost();
    });
}
