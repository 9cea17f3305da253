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
    QNetworkAccessManager &network();
    QNetworkReply *start(const TransportRequest &request);

    // Made on the first request, not on the way to the first frame (bench/run, start-up
    // against the bare window on a loaded machine: 1.77x and 1.84x made at start-up, 1.29x
    // to 1.81x made on first use; the target is 1.5x).
    QNetworkAccessManager *m_network = nullptr;
    QString m_scheme;
    QString m_host;
    int m_port;
};
