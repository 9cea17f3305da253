#pragma once

#include <QList>
#include <QWidget>

class PrintHost;
class QHBoxLayout;
class QLabel;
class SyncService;
class WorkspaceStore;

// The row of contextual buttons under the tab strip, chosen by the active tab.
class ActionRow final : public QWidget
{
    Q_OBJECT

public:
    ActionRow(WorkspaceStore &workspace, SyncService &sync, PrintHost &printHost, QWidget *parent = nullptr);

private:
    void rebuild();

    WorkspaceStore &m_workspace;
    SyncService &m_sync;
    PrintHost &m_printHost;
    QHBoxLayout *m_buttons;
    QLabel *m_caption;
    QList<QWidget *> m_actions;
};
