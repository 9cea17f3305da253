#include "networkstatus.h"

#include <QNetworkInformation>

NetworkStatus::NetworkStatus(QObject *parent)
    : QObject(parent)
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (const QNetworkInformation *information = QNetworkInformation::instance()) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    Q_EMIT onlineChanged(reachability != QNetworkInformation::Reachability::Disconnected);
                });
    }
}

bool NetworkStatus::isOnline() const
{
    const QNetworkInformation *information = QNetworkInformation::instance();
    return !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
}
