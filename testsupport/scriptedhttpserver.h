#pragma once

#include "testsupport/recordedrequest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

struct ScriptedResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    bool neverAnswer = false; // hold the connection open without replying
    // Content-Length announced instead of the body's size: a larger one makes a body cut short.
    std::optional<qint64> announcedLength;
    bool omitContentLength = false; // the body then ends when the connection closes
    bool holdOpen = false; // after writing, keep the connection open: the rest never comes
};

// A small HTTP/1.1 server on 127.0.0.1 whose answers a test scripts route by
// route. It records every request as received and answers on a later turn of
// the event loop, as a real server would, so that ordering faults show up.
class ScriptedHttpServer final : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest &)>;

    explicit ScriptedHttpServer(QObject *parent = nullptr);

    // On a free port, or on the port given (to come back where a closed server was).
    bool listen(quint16 port = 0);
    // Stops accepting connections and drops the open ones, as with a server that went
    // away: new requests are refused.
    void close();
    quint16 port() const;
    // http://127.0.0.1:<port>/api/v1
    QUrl apiBaseUrl() const;

    // path is relative to /api/v1 and has no query string; unscripted routes answer 404.
    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    void route(const QByteArray &method, const QByteArray &path, const ScriptedResponse &response);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;
    // The most requests that were waiting for their answer at one time.
    int maxConcurrentRequests() const { return m_maxConcurrent; }

    // A free loopback port on which nothing listens: connections are refused.
    static quint16 closedPort();

private:
    void onNewConnection();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);

    QTcpServer m_server;
    QHash<QByteArray, Handler> m_routes;
    QList<RecordedRequest> m_requests;
    int m_waiting = 0;
    int m_maxConcurrent = 0;
};
