#pragma once

#include <QObject>

// Whether the computer reports a network connection, and when that changes.
// "Unknown" counts as connected: only a platform that says it is offline is
// believed, so a missing backend never locks the user out. The platform is
// first asked in start(): its backend is a plugin that talks to the system's
// network service, which the first frame of the window should not wait for.
class NetworkStatus final : public QObject
{
    Q_OBJECT

public:
    explicit NetworkStatus(QObject *parent = nullptr);

    // Loads the platform's backend and follows it; when it reports no network
    // right away, says so through onlineChanged. Later calls do nothing.
    void start();
    bool isOnline() const;

Q_SIGNALS:
    void onlineChanged(bool online);

private:
    bool m_started = false;
};
