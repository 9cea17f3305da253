#pragma once

#include "core/httptransport.h"

#include <QObject>

class QNetworkAccessManager;

// The floor of a sync down: Qt's HTTP client alone sending the same GET requests,
// at most a given number at a time, reading every body and doing nothing else.
class BareClient final : public QObject
{
    Q_OBJECT

public:
    explicit BareClient(QObject *parent = nullptr);

    // Blocks (running the event loop) until every request has its reply; the count
    // of replies that were not 2xx.
    int fetchAll(const QList<TransportRequest> &requests, int inFlight);

private:
    QNetworkAccessManager *m_network;
};
