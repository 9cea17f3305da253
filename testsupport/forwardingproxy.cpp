#include "testsupport/forwardingproxy.h"

#include <QPointer>
#include <QTcpSocket>

ForwardingProxy::ForwardingProxy(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ForwardingProxy::onNewConnection);
}

bool ForwardingProxy::listen()
{
    // Port 0 lets the system pick a free port, so apiBaseUrl is useful only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl ForwardingProxy::apiBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server.serverPort()));
}

void ForwardingProxy::onNewConnection()
{
    while (QTcpSocket *client = m_server.nextPendingConnection())
        pipe(client);
}

void ForwardingProxy::pipe(QTcpSocket *client)
{
    client->setParent(this);
    if (m_upstreamPort == 0) {
        client->abort();
        client->deleteLater();
        return;
    }
    auto *upstream = new QTcpSocket(client);
    QPointer<QTcpSocket> clientSide(client);
    auto losing = std::make_shared<bool>(false);

    connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, losing] {
        const QByteArray bytes = client->readAll();
        if (!m_loseReplyTo.isEmpty() && bytes.left(bytes.indexOf('\n')).contains(m_loseReplyTo))
            *losing = true;
        // Written even on a marked connection, so that the server still receives the request whose
        // reply will be lost.
        upstream->write(bytes);
    });
    connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream, losing] {
        const QByteArray bytes = upstream->readAll();
        if (*losing) {
            ++m_lostReplies;
            client->abort();
            upstream->abort();
            client->deleteLater();
            return;
        }
        client->write(bytes);
    });
    // The upstream socket is a child of the client one, so the guarded pointer covers a client
    // already gone when this side ends.
    connect(upstream, &QTcpSocket::errorOccurred, client, [clientSide] {
        if (clientSide)
            clientSide->disconnectFromHost();
    });
    connect(upstream, &QTcpSocket::disconnected, client, [clientSide] {
        if (clientSide)
            clientSide->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
}
