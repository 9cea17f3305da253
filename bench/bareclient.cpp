/*
 * Sends a list of requests through Qt's network manager while keeping a fixed number under way.
 * The first batch is started directly, and from then on each finished reply starts the next
 * request. A local event loop blocks the caller until the last reply is in.
 */
#include "bench/bareclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

BareClient::BareClient(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{ }

int BareClient::fetchAll(const QList<TransportRequest> &requests, int inFlight)
{
    QEventLoop loop;
    qsizetype next = 0;
    qsizetype finished = 0;
    int refused = 0;
    // The reply handlers hold references to these locals, which stay alive because the function
    // returns only after the last handler has run.
    std::function<void()> sendNext = [&] {
        const TransportRequest &request = requests.at(next++);
        QNetworkRequest networkRequest(request.url);
        for (const auto &[name, value] : request.headers)
            networkRequest.setRawHeader(name, value);
        QNetworkReply *reply = m_network->sendCustomRequest(networkRequest, request.method);
        connect(reply, &QNetworkReply::finished, this, [&, reply] {
            reply->readAll();
            // A request that got no HTTP answer has no status, which reads as 0 and counts as
            // refused.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status > 299)
                ++refused;
            reply->deleteLater();
            if (++finished == requests.size())
                loop.quit();
            else if (next < requests.size())
                sendNext();
        });
    };
    // With no requests no reply would ever end the loop below.
    if (requests.isEmpty())
        return 0;
    // At least one request must start here, so inFlight has to be above 0; 8 in flight with 3
    // requests sends 3.
    while (next < std::min<qsizetype>(inFlight, requests.size()))
        sendNext();
    loop.exec();
    return refused;
}
