#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// Stands between the client and a real server on 127.0.0.1, so that the client
// keeps one address while the server behind it stops and comes back on another
// port, and so that a reply can be lost on its way back after the server has
// acted on the request.
class ForwardingProxy final : public QObject
{
    Q_OBJECT

public:
    explicit ForwardingProxy(QObject *parent = nullptr);

    bool listen();
    QUrl apiBaseUrl() const;
    // 0: nothing behind the proxy, every connection is refused.
    void setUpstreamPort(quint16 port) { m_upstreamPort = port; }
    // Requests whose request line contains target reach the server, but their
    // connection is cut as soon as the server starts answering; an empty target
    // lets replies through again. Qt resends a request once on a fresh connection
    // when a kept-alive one breaks, so one write can lose two replies.
    void loseRepliesTo(const QByteArray &target) { m_loseReplyTo = target; }
    int lostReplies() const { return m_lostReplies; }

private:
    void onNewConnection();
    void pipe(QTcpSocket *client);

    QTcpServer m_server;
    quint16 m_upstreamPort = 0;
    QByteArray m_loseReplyTo;
    int m_lostReplies = 0;
};
