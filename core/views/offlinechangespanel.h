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
// "Sync now" for the waiting ones and "Try again" or "Discard" for each
// change the server rejected.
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

Q_SIGNALS:
    void closeRequested();

private:
    void rebuild();
    void updateSyncNow();
    QFrame *makeItem(const QueuedMutation &mutation);

    MutationQueue &m_queue;
    SchoolStore &m_school;
    SyncService &m_sync;
    QPushButton *m_syncNow;
    QLabel *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
};
