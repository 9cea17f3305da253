#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

class MutationQueue;
class SchoolStore;

// Tells a screen when the lists it shows are out of date without any action of
// its own: the queue has sent writes to the paths the screen lists (made offline,
// or on another screen), or the connection came back, so that what it shows
// from the offline cache, with its notice, can be replaced by the server's.
// Bursts (a whole queue replayed) give one reloadWanted().
class ListRefresh final : public QObject
{
    Q_OBJECT

public:
    // listedPaths: the first segments of the paths the screen's lists and writes use ("/session").
    ListRefresh(MutationQueue &queue, SchoolStore &school, QStringList listedPaths, QObject *parent);

    static constexpr int settleMs = 150;

Q_SIGNALS:
    void reloadWanted();

private:
    void onMutationsChanged();
    bool touchesList(const QString &path) const;
    QSet<QString> waitingIds() const;

    MutationQueue &m_queue;
    QStringList m_listedPaths;
    QSet<QString> m_waiting;
    QTimer m_settle;
};
