#pragma once

#include "core/queuedmutation.h"

#include <QFrame>

class MutationQueue;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SchoolStore;
class SyncService;

// The floating list of every change kept on this computer, oldest first, with
// "Sync now" for the waiting ones and "Try again" or "Discard" (asked first) for
// each change the server rejected. Changes another account left waiting are
// named in a notice, never listed or touched.
class OfflineChangesPanel final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 420;
    static constexpr int maximumHeight = 360;

    OfflineChangesPanel(MutationQueue &queue, SchoolStore &school, SyncService &sync,
                        QWidget *parent = nullptr);

    QPushButton *syncNowButton() const { return m_syncNow; }
    // One frame per queued change, oldest first.
    QList<QFrame *> items() const;
    QLabel *heldNotice() const { return m_heldNotice; }

Q_SIGNALS:
    void closeRequested();

private:
    void rebuild();
    void updateSyncNow();
    void askToDiscard(const QueuedMutation &mutation);
    QFrame *makeItem(const QueuedMutation &mutation);

    MutationQueue &m_queue;
    SchoolStore &m_school;
    SyncService &m_sync;
    QPushButton *m_syncNow;
    QLabel *m_empty;
    QLabel *m_heldNotice;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
};
