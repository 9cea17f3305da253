/*
 * Assembles the signed-in window and handles what concerns it as a whole: the palette shortcut,
 * Escape, closing with unsaved work, the account menu and signing out. The constructor creates the
 * parts over shared stores, lays them out, connects them and last installs the layout as an event
 * filter on the application. Closing and signing out with work at stake both go through the screen
 * area and continue in a callback once the screen may go. A change of user refreshes the account
 * menu and closes tabs the role may not open.
 */
#include "workspace/desktoplayout.h"

#include "core/noticereadstore.h"

#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/views/signoutconfirmation.h"
#include "workspace/accountmenu.h"
#include "workspace/actionrow.h"
#include "workspace/commandpalette.h"
#include "workspace/dashboard/dashboardscreen.h"
#include "workspace/headerbar.h"
#include "workspace/manualsync.h"
#include "workspace/screenarea.h"
#include "workspace/sidebar.h"
#include "workspace/sidebarmenu.h"
#include "workspace/tabstrip.h"
#include "workspace/workspacestore.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The workspace always has its dashboard; the program's registry may bring the other screens.
ScreenRegistry withDashboard(ScreenRegistry screens)
{
    // The registry is taken by value, so the caller's stays as it was, and a dashboard it already
    // brings wins over this one.
    if (!screens.has(ScreenId::Dashboard)) {
        screens.add(ScreenId::Dashboard, [](const ScreenServices &services, const QString &) {
            return new DashboardScreen(services.api, services.auth, services.school, services.queue,
                                       services.sync, services.workspace, services.api.baseUrl());
        });
    }
    return screens;
}

} // namespace

// Members are initialised in the order the class declares them, and that order matters: m_services
// takes m_printHost, m_header dereferences m_manualSync, and m_screenArea takes m_screens and
// m_services. The notices function captures the API client by reference, so the client must
// outlive the header.
DesktopLayout::DesktopLayout(ApiClient &api, AuthStore &auth, SchoolStore &school, MutationQueue &queue,
                             SyncService &sync, WorkspaceStore &workspace, NoticeReadStore &noticeReads,
                             UpdaterStore &updater, const ScreenRegistry &screens, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_queue(queue)
    , m_workspace(workspace)
    , m_printHost(this)
    , m_screens(withDashboard(screens))
    , m_services { api, auth, school, queue, sync, workspace, updater, m_printHost, noticeReads }
    , m_manualSync(new ManualSync(sync, {}, this))
    , m_header(new HeaderBar(
          auth, school, queue, workspace, *m_manualSync, api.baseUrl(), noticeReads,
          [&api] { return NoticeReadStore::cachedNotices(api); }, this))
    , m_sidebar(new Sidebar(auth, workspace, this))
    , m_tabStrip(new TabStrip(workspace, this))
    , m_actionRow(new ActionRow(workspace, sync, m_printHost, this))
    , m_screenArea(new ScreenArea(m_screens, m_services, this))
    , m_palette(nullptr)
    , m_accountMenu(new AccountMenu(this))
{
    setObjectName(QStringLiteral("desktopLayout"));
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("mainColumn"));
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(m_tabStrip);
    mainLayout->addWidget(m_actionRow);
    mainLayout->addWidget(m_screenArea, 1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_sidebar);
    body->addWidget(main, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addLayout(body, 1);

    // The overlays come last, so they stack above the layout.
    m_palette = new CommandPalette(workspace, this);
    m_accountMenu->setUser(m_auth.user().value_or(QJsonObject()));
    // The menu was created before the main column and the palette, and later siblings stack
    // higher, so it has to be lifted above them.
    m_accountMenu->raise();

    connect(m_palette, &CommandPalette::syncRequested, m_manualSync, &ManualSync::start);
    connect(m_header, &HeaderBar::accountButtonClicked, this, &DesktopLayout::toggleAccountMenu);
    connect(m_accountMenu, &AccountMenu::settingsRequested, this, [this] {
        m_accountMenu->hide();
        m_workspace.openTab(QStringLiteral("settings"));
    });
    connect(m_accountMenu, &AccountMenu::signOutRequested, this, &DesktopLayout::signOut);
    // Tabs may be open in the workspace already, and userChanged reports only later changes, so
    // the check also runs once here.
    closeTabsTheUserMayNotOpen();
    connect(&m_auth, &AuthStore::userChanged, this, [this] {
        m_accountMenu->setUser(m_auth.user().value_or(QJsonObject()));
        closeTabsTheUserMayNotOpen();
    });
    // Key events go to the widget with the focus, so only a filter on the application sees them
    // wherever the focus is. By now the members that eventFilter() uses are in place.
    qApp->installEventFilter(this);
}

DesktopLayout::~DesktopLayout()
{
    // The palette is never found open by whoever signs in next.
    m_workspace.setCommandPaletteOpen(false);
}

// Ctrl+K and Meta+K pass; K alone, Ctrl+Shift+K and Ctrl+Alt+K do not. Other modifier bits, such
// as the keypad's, are ignored.
bool DesktopLayout::isPaletteShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const Qt::KeyboardModifiers others = modifiers & (Qt::AltModifier | Qt::ShiftModifier);
    return key == Qt::Key_K && command != Qt::NoModifier && others == Qt::NoModifier;
}

bool DesktopLayout::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // m_closeAgreed lets through the second close, which the callback below makes; without it that
    // close could be held back and the question asked again.
    if (type == QEvent::Close && watched == window() && !m_closeAgreed && isVisible()) {
        if (m_screenArea->hasUnsavedWork()) {
            // A close event starts out accepted, and Qt closes the window if it comes back so.
            // Stopping the event is not enough; it must be ignored as well.
            event->ignore();
            m_screenArea->whenScreenMayGo([this] {
                m_closeAgreed = true;
                window()->close();
            });
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    // Qt delivers a key to the QWindow before the widget. The cast lets that first delivery pass,
    // so one key press toggles the palette once. Keys meant for other windows, such as dialogs,
    // pass too.
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != window() || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (isPaletteShortcut(key->key(), key->modifiers())) {
        // Claiming the override keeps a text field from taking Ctrl+K as "delete to end of line".
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        m_workspace.toggleCommandPalette();
        return true;
    }
    // One Escape closes one overlay: the palette first, the account menu on the next press.
    if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape && m_workspace.isCommandPaletteOpen()) {
        m_workspace.setCommandPaletteOpen(false);
        return true;
    }
    if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape && m_accountMenu->isVisible()) {
        m_accountMenu->hide();
        // Returns the focus to the badge the menu belongs to, so keyboard use goes on from there.
        m_header->accountButton()->setFocus(Qt::PopupFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopLayout::closeTabsTheUserMayNotOpen()
{
    // The layout outlives its user: the next one finds no screen their role may not use.
    if (!m_auth.user())
        return; // signing out: the next user's role decides
    const QJsonObject user = *m_auth.user();
    m_workspace.closeTabsNotAllowed([&user](const QString &id) { return SidebarMenu::mayOpen(id, user); });
}

void DesktopLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The menu is in no layout, so it must be moved by hand when the badge moves with the window's
    // width.
    placeAccountMenu();
}

void DesktopLayout::toggleAccountMenu()
{
    if (m_accountMenu->isVisible()) {
        m_accountMenu->hide();
        return;
    }
    // The size must be settled before placing, since the position is worked out from the menu's
    // width.
    m_accountMenu->adjustSize();
    placeAccountMenu();
    m_accountMenu->show();
    m_accountMenu->raise();
}

void DesktopLayout::placeAccountMenu()
{
    const QPushButton *badge = m_header->accountButton();
    const QPoint corner = badge->mapTo(this, QPoint(badge->width(), badge->height()));
    // Sets the menu's right edge under the badge's, 10 pixels lower. With the badge ending at x
    // 1180 and a menu 240 wide, the left edge is 940; with the badge ending at 200 it would be
    // -40, and the limit holds it at 8.
    m_accountMenu->move(std::max(8, corner.x() - m_accountMenu->width()), corner.y() + 10);
}

void DesktopLayout::signOut()
{
    m_accountMenu->hide();
    // The screen is asked about its unsaved input first, and only then comes the confirmation,
    // which is given the mutation queue. Logging out needs both, so refusing either leaves the
    // user signed in.
    m_screenArea->whenScreenMayGo([this] {
        if (SignOutConfirmation::confirm(this, m_queue))
            m_auth.logout();
    });
}
