#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

class SyncService;

// A sync the user asked for: sync up, then sync down, then an optional follow-up.
// A second request while one runs is ignored, so quick repeated clicks start one
// sync. Failures go to the developer log only.
class ManualSync final : public QObject
{
    Q_OBJECT

public:
    using FollowUp = std::function<QCoro::Task<>()>;

    explicit ManualSync(SyncService &sync, FollowUp followUp = {}, QObject *parent = nullptr);

    // False, and nothing started, while a sync started here still runs.
    bool start();
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    QCoro::Task<> run();
    void setBusy(bool busy);

    SyncService &m_sync;
    FollowUp m_followUp;
    bool m_busy = false;
};
