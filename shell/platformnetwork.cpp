/*
 * Loads Qt's reachability backend if none is loaded yet, subscribes to its changes and returns the
 * present state.
 */
#include "shell/platformnetwork.h"

#include <QNetworkInformation>

bool followPlatformNetwork(std::function<void(bool online)> report)
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *information = QNetworkInformation::instance();
    // Without a backend, report is dropped and never called.
    if (!information)
        return true;
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, information,
                     [report = std::move(report)](QNetworkInformation::Reachability reachability) {
                         // Only Disconnected counts as offline; Unknown, Local and Site are
                         // reported as online.
                         report(reachability != QNetworkInformation::Reachability::Disconnected);
                     });
    return information->reachability() != QNetworkInformation::Reachability::Disconnected;
}
