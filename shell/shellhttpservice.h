#pragma once

#include "core/httptransport.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// The shell's HTTP service: performs requests for the UI layer, but only to the
// School API server's origin. Requests to anything else, including redirects
// that would leave the origin, are refused before they reach the network.
class ShellHttpService final : public QObject, public HttpTransport
{
    Q_OBJECT

public:
    explicit ShellHttpService(const QUrl &allowedOrigin, QObject *parent = nullptr);

    QCoro::Task<TransportResult> send(TransportRequest request) override;

    bool isAllowed(const QUrl &url) const;

private:
    QNetworkReply *start(const TransportRequest &request);

    QNetworkAccessManager *m_network;
    QString m_scheme;
    QString m_host;
    int m_port;
};
