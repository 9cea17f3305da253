#pragma once

#include "core/httptransport.h"

#include <QObject>

class QNetworkAccessManager;

// The floor of a sync down: Qt's HTTP client alone sending the same GET requests
// in the same sequence, reading every body and doing nothing else.
class BareClient final : public QObject
{
    Q_OBJECT

public:
    explicit BareClient(QObject *parent = nullptr);

    // Blocks (running the event loop) until every request has its reply: the first
    // singleCalls one after another, then the rest batchSize together, each batch
    // answered in full before the next is sent. The count of replies that were not 2xx.
    int fetchAll(const QList<TransportRequest> &requests, qsizetype singleCalls, qsizetype batchSize);

private:
    int fetchInGroups(const QList<QList<TransportRequest>> &groups);

    QNetworkAccessManager *m_network;
};
