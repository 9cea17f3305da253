#pragma once

#include "core/views/offlinechangespanel.h"

#include <QFrame>
#include <QPointer>
#include <QUrl>

class MutationQueue;

class QLabel;
class QPushButton;
class QVariantAnimation;
class SchoolStore;
class SyncService;
class UpdaterStore;
class WriteEditors;

// The thin footer of the workspace: the connection, the API server, the last
// sync, the changes kept on this computer (a click opens the offline changes
// panel above the bar's right end) and the state of application updates.
class SyncStatusBar final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int barHeight = 30;

    SyncStatusBar(SchoolStore &school, MutationQueue &queue, SyncService &sync, const WriteEditors &editors,
                  UpdaterStore &updater, const QUrl &apiBaseUrl, const QString &runningVersion,
                  QWidget *parent = nullptr);

    QLabel *connectionLabel() const { return m_connection; }
    QLabel *apiLabel() const { return m_api; }
    QLabel *lastSyncLabel() const { return m_lastSync; }
    QPushButton *queueIndicator() const { return m_queueIndicator; }
    // Shown while another account's changes wait on this computer.
    QLabel *heldNotice() const { return m_heldNotice; }
    QPushButton *updateIndicator() const { return m_updateIndicator; }
    // Null until the panel is first opened.
    OfflineChangesPanel *panel() const { return m_panel; }
    bool isPanelOpen() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshConnection();
    void refreshQueue();
    void refreshHeld();
    void refreshUpdate();
    void togglePanel();
    void placePanel();
    void onUpdateIndicatorClicked();

    SchoolStore &m_school;
    MutationQueue &m_queue;
    SyncService &m_sync;
    const WriteEditors &m_editors;
    UpdaterStore &m_updater;
    QString m_runningVersion;
    QLabel *m_dot;
    QLabel *m_connection;
    QLabel *m_api;
    QLabel *m_lastSync;
    QLabel *m_heldNotice;
    QLabel *m_queueDot;
    QPushButton *m_queueIndicator;
    QPushButton *m_updateIndicator;
    QVariantAnimation *m_pulse;
    QVariantAnimation *m_spin;
    QPointer<OfflineChangesPanel> m_panel;
};
