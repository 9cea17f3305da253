/*
 * Compares the ids of the waiting writes before and after each queue change; an id that is gone
 * starts the timer, as does leaving offline mode. Each start begins the 150 ms again, so changes
 * closer together than that end in one reloadWanted.
 */
#include "kit/listrefresh.h"

#include "core/mutationqueue.h"
#include "core/schoolstore.h"

// waitingIds() reads m_queue and m_listedPaths, so both must stay declared before m_waiting.
ListRefresh::ListRefresh(MutationQueue &queue, SchoolStore &school, QStringList listedPaths, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_listedPaths(std::move(listedPaths))
    , m_waiting(waitingIds())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ListRefresh::reloadWanted);
    connect(&m_queue, &MutationQueue::mutationsChanged, this, &ListRefresh::onMutationsChanged);
    connect(&school, &SchoolStore::offlineModeChanged, this, [this](bool offline) {
        if (!offline)
            m_settle.start();
    });
}

QSet<QString> ListRefresh::waitingIds() const
{
    QSet<QString> ids;
    for (const QueuedMutation &mutation : m_queue.mutations()) {
        if (touchesList(mutation.path))
            ids.insert(mutation.localId);
    }
    return ids;
}

void ListRefresh::onMutationsChanged()
{
    const QSet<QString> now = waitingIds();
    // A write that left the queue was sent (or discarded): either way the list may differ.
    const bool someLeft = !(m_waiting - now).isEmpty();
    m_waiting = now;
    if (someLeft)
        m_settle.start();
}

bool ListRefresh::touchesList(const QString &path) const
{
    // "/session" matches "/session", "/session/4" and "/session?page=2", but not "/sessions".
    return std::any_of(m_listedPaths.cbegin(), m_listedPaths.cend(), [&path](const QString &listed) {
        return path == listed || path.startsWith(listed + u'/') || path.startsWith(listed + u'?');
    });
}
