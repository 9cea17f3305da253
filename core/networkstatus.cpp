#include "core/networkstatus.h"

#include <QPointer>

NetworkStatus::NetworkStatus(PlatformFollower followPlatform, QObject *parent)
    : QObject(parent)
    , m_followPlatform(std::move(followPlatform))
{ }

void NetworkStatus::start()
{
    if (m_started || !m_followPlatform)
        return;
    m_started = true;
    const QPointer<NetworkStatus> self(this);
    const bool online = m_followPlatform([self](bool online) {
        if (self)
            self->report(online);
    });
    if (!online)
        report(false);
}

void NetworkStatus::report(bool online)
{
    // Every report is passed on, also one that leaves the answer as it was: a network
    // that changed kind (a local one becoming the internet) is a reason to look again.
    m_online = online;
    Q_EMIT onlineChanged(online);
}
