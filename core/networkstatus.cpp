#include "networkstatus.h"

#include <QNetworkInformation>

NetworkStatus::NetworkStatus(QObject *parent)
    : QObject(parent)
{ }

void NetworkStatus::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *information = QNetworkInformation::instance();
    if (!information)
        return;
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                Q_EMIT onlineChanged(reachability != QNetworkInformation::Reachability::Disconnected);
            });
    if (!isOnline())
        Q_EMIT onlineChanged(false);
}

bool NetworkStatus::isOnline() const
{
    const QNetworkInformation *information = QNetworkInformation::instance();
    return !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
}
