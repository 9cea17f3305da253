#pragma once

#include "core/queuedmutation.h"

#include <QFrame>

class MutationQueue;
class WriteEditors;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SchoolStore;
class SyncService;

// The floating list of every change kept on this computer, oldest first, each in the
// words of the screen that made it, with when and by whom. "Sync now" sends the waiting
// ones; a change the server refused offers "Edit and send again" (its form, filled),
// "Try again" and "Discard" (asked first); a change that waits for a refused one says
// so. Changes another account left waiting are named in a notice, never listed or touched.
class OfflineChangesPanel final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 420;
    static constexpr int maximumHeight = 360;

    OfflineChangesPanel(MutationQueue &queue, SchoolStore &school, SyncService &sync,
                        const WriteEditors &editors, QWidget *parent = nullptr);

    QPushButton *syncNowButton() const { return m_syncNow; }
    // One frame per queued change, oldest first.
    QList<QFrame *> items() const;
    QLabel *heldNotice() const { return m_heldNotice; }

Q_SIGNALS:
    void closeRequested();

private:
    void rebuild();
    void updateSyncNow();
    void askToDiscard(const QueuedMutation &mutation, const QString &title);
    QFrame *makeItem(const QueuedMutation &mutation, const QString &title,
                     const std::optional<QString> &blocker);

    MutationQueue &m_queue;
    SchoolStore &m_school;
    SyncService &m_sync;
    const WriteEditors &m_editors;
    QPushButton *m_syncNow;
    QLabel *m_empty;
    QLabel *m_heldNotice;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
};
