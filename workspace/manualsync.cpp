/*
 * Runs the upload of queued changes, the download and the follow-up as one coroutine behind a busy
 * flag. start() raises the flag and run() lowers it at its end, with busyChanged sent both times.
 */
#include "workspace/manualsync.h"

#include "core/syncservice.h"
#include "workspace/workspacelogging.h"

#include <QPointer>

namespace {

void logFailure(const QueuePassCounts &sent, bool syncedDown)
{
    if (sent.failed > 0)
        qCWarning(lcWorkspace).noquote() << "[workspace] Manual sync error:" << sent.failed
                                         << "of the queued changes were refused by the server";
    if (!syncedDown)
        qCWarning(lcWorkspace).noquote()
            << "[workspace] Manual sync error: the sync down did not reach the server";
}

} // namespace

ManualSync::ManualSync(SyncService &sync, FollowUp followUp, QObject *parent)
    : QObject(parent)
    , m_sync(sync)
    , m_followUp(std::move(followUp))
{ }

bool ManualSync::start()
{
    if (m_busy)
        return false;
    // The flag goes up before run(), which may finish without suspending and lower it again.
    setBusy(true);
    run();
    return true;
}

QCoro::Task<> ManualSync::run()
{
    // This object may be destroyed during any wait, so the guard is checked after each one before
    // a member is touched.
    QPointer<ManualSync> self(this);
    SyncService &sync = m_sync;
    const QueuePassCounts sent = co_await sync.syncUp();
    if (!self)
        co_return;
    const bool syncedDown = co_await sync.syncDown();
    if (!self)
        co_return;
    // A failed step is only logged; the follow-up still runs.
    logFailure(sent, syncedDown);
    if (m_followUp) {
        co_await m_followUp();
        if (!self)
            co_return;
    }
    setBusy(false);
}

void ManualSync::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}
