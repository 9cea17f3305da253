#pragma once

#include <QObject>

#include <functional>

// Whether the computer reports a network connection, and when that changes.
// "Unknown" counts as connected: only a platform that says it is offline is
// believed, so a missing backend never locks the user out. The platform is
// first asked in start(): its backend is a plugin that talks to the system's
// network service, which the first frame of the window should not wait for.
class NetworkStatus final : public QObject
{
    Q_OBJECT

public:
    // Starts following the platform: calls report with each change it reports from
    // then on, and answers whether it reports a connection now (true when unknown).
    using PlatformFollower = std::function<bool(std::function<void(bool online)> report)>;

    // Without a follower the network stays unknown, so counts as connected.
    explicit NetworkStatus(PlatformFollower followPlatform = {}, QObject *parent = nullptr);

    // Asks the platform and follows it; when it reports no network right away, says so
    // through onlineChanged. Later calls do nothing.
    void start();
    bool isOnline() const { return m_online; }

Q_SIGNALS:
    void onlineChanged(bool online);

private:
    void report(bool online);

    PlatformFollower m_followPlatform;
    bool m_started = false;
    bool m_online = true;
};
