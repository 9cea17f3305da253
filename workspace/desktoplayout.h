#pragma once

#include "workspace/printhost.h"
#include "workspace/screenregistry.h"
#include "workspace/screenservices.h"

#include <QWidget>

class AccountMenu;
class ActionRow;
class ApiClient;
class AuthStore;
class CommandPalette;
class HeaderBar;
class ManualSync;
class MutationQueue;
class NoticeReadStore;
class SchoolStore;
class UpdaterStore;
class ScreenArea;
class Sidebar;
class SyncService;
class TabStrip;
class WorkspaceStore;

// The signed-in window: the header bar on top, the sidebar on the left and a
// main column with the tab strip, the action row and the active tab's screen.
// The command palette, the account menu and the print host sit above it all.
// Ctrl+K (Command+K) toggles the palette wherever the focus is in the window.
class DesktopLayout final : public QWidget
{
    Q_OBJECT

public:
    DesktopLayout(ApiClient &api, AuthStore &auth, SchoolStore &school, MutationQueue &queue,
                  SyncService &sync, WorkspaceStore &workspace, NoticeReadStore &noticeReads,
                  UpdaterStore &updater, const ScreenRegistry &screens, QWidget *parent = nullptr);
    ~DesktopLayout() override;

    // Whether a key press is the palette's shortcut.
    static bool isPaletteShortcut(int key, Qt::KeyboardModifiers modifiers);

    HeaderBar *headerBar() const { return m_header; }
    Sidebar *sidebar() const { return m_sidebar; }
    TabStrip *tabStrip() const { return m_tabStrip; }
    ScreenArea *screenArea() const { return m_screenArea; }
    CommandPalette *commandPalette() const { return m_palette; }
    AccountMenu *accountMenu() const { return m_accountMenu; }
    PrintHost &printHost() { return m_printHost; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void toggleAccountMenu();
    void placeAccountMenu();
    void signOut();
    void closeTabsTheUserMayNotOpen();

    AuthStore &m_auth;
    MutationQueue &m_queue;
    WorkspaceStore &m_workspace;
    PrintHost m_printHost;
    ScreenRegistry m_screens;
    ScreenServices m_services;
    ManualSync *m_manualSync;
    HeaderBar *m_header;
    Sidebar *m_sidebar;
    TabStrip *m_tabStrip;
    ActionRow *m_actionRow;
    ScreenArea *m_screenArea;
    CommandPalette *m_palette;
    AccountMenu *m_accountMenu;
    // The user agreed to lose the screen's unsaved input, so the window may close.
    bool m_closeAgreed = false;
};
