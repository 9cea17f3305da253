#include "bench/bareclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <functional>

BareClient::BareClient(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{ }

int BareClient::fetchAll(const QList<TransportRequest> &requests, qsizetype singleCalls, qsizetype batchSize)
{
    Q_ASSERT(batchSize > 0);
    QList<QList<TransportRequest>> groups;
    for (qsizetype next = 0; next < requests.size();) {
        const qsizetype size = next < singleCalls ? 1 : batchSize;
        groups.append(requests.mid(next, size));
        next += size;
    }
    return fetchInGroups(groups);
}

int BareClient::fetchInGroups(const QList<QList<TransportRequest>> &groups)
{
    if (groups.isEmpty())
        return 0;
    QEventLoop loop;
    qsizetype nextGroup = 0;
    qsizetype unanswered = 0;
    int refused = 0;
    // Each group is sent from the reply that settles the one before, within one event loop.
    std::function<void()> sendGroup = [&] {
        const QList<TransportRequest> &group = groups.at(nextGroup++);
        unanswered = group.size();
        for (const TransportRequest &request : group) {
            QNetworkRequest networkRequest(request.url);
            for (const auto &[name, value] : request.headers)
                networkRequest.setRawHeader(name, value);
            QNetworkReply *reply = m_network->sendCustomRequest(networkRequest, request.method);
            connect(reply, &QNetworkReply::finished, this, [&, reply] {
                reply->readAll();
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status < 200 || status > 299)
                    ++refused;
                reply->deleteLater();
                if (--unanswered > 0)
                    return;
                if (nextGroup < groups.size())
                    sendGroup();
                else
                    loop.quit();
            });
        }
    };
    sendGroup();
    loop.exec();
    return refused;
}
