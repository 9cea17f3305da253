#pragma once

#include <QObject>

// Whether the computer reports a network connection, and when that changes.
// "Unknown" counts as connected: only a platform that says it is offline is
// believed, so a missing backend never locks the user out.
class NetworkStatus final : public QObject
{
    Q_OBJECT

public:
    explicit NetworkStatus(QObject *parent = nullptr);

    bool isOnline() const;

Q_SIGNALS:
    void onlineChanged(bool online);
};
