#pragma once

#include "workspace/tabrecord.h"

#include <QList>
#include <QObject>

#include <functional>

class LocalSettingsStore;

struct OpenTabOptions
{
    QString title;
    std::optional<QJsonObject> params;
};

// The layout of the signed-in window: the open tabs in display order, the active
// one, the sidebar's width and whether the command palette is up. The layout
// belongs to the computer, not to a user: it is kept across sign-out and
// restored at start, except the palette, which always starts closed.
class WorkspaceStore final : public QObject
{
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("quillory-desktop-store");

    explicit WorkspaceStore(LocalSettingsStore &settings, QObject *parent = nullptr);

    static QList<TabRecord> defaultTabs();

    const QString &activeTabId() const { return m_activeTabId; }
    const QList<TabRecord> &openTabs() const { return m_openTabs; }
    std::optional<TabRecord> tab(const QString &id) const;
    bool isSidebarExpanded() const { return m_isSidebarExpanded; }
    bool isCommandPaletteOpen() const { return m_isCommandPaletteOpen; }

    // Activates the tab when it is open (its title and params stay as first given);
    // otherwise appends it and activates it.
    void openTab(const QString &id, const OpenTabOptions &options = {});
    // The same, but a tab already open takes these params and this title, for a tab that shows
    // one record at a time (the score sheet of an allocation): never one record under another's name.
    void openTabShowing(const QString &id, const OpenTabOptions &options);
    // The dashboard and the last open tab stay. Closing the active tab activates
    // its left neighbour, or the first tab when it stood first.
    void closeTab(const QString &id);
    void setActiveTab(const QString &id);
    // Closes every tab the signed-in user may not open, whoever opened it; the
    // dashboard always stays. An active tab that closes hands over to the dashboard.
    void closeTabsNotAllowed(const std::function<bool(const QString &id)> &mayOpen);
    // Asked before a step of the user's (another tab, closing the active one) takes the active
    // tab's screen away: it answers false to hold the step back and runs `proceed` once the
    // user agrees. Closing the tabs a new user may not open is never held back.
    using DepartureCheck = std::function<bool(const QString &nextTabId, std::function<void()> proceed)>;
    void setDepartureCheck(DepartureCheck check) { m_departureCheck = std::move(check); }
    void toggleSidebar();
    void setSidebarExpanded(bool expanded);
    void toggleCommandPalette();
    void setCommandPaletteOpen(bool open);

Q_SIGNALS:
    void openTabsChanged();
    void activeTabChanged(const QString &id);
    void sidebarExpandedChanged(bool expanded);
    void commandPaletteOpenChanged(bool open);

private:
    void load();
    void persist();
    qsizetype indexOf(const QString &id) const;
    bool mayLeaveActiveTab(const QString &nextTabId, std::function<void()> proceed) const;
    void appendTab(const QString &id, const OpenTabOptions &options);
    void removeTab(const QString &id);
    void activate(const QString &id);

    LocalSettingsStore &m_settings;
    QString m_activeTabId;
    QList<TabRecord> m_openTabs;
    bool m_isSidebarExpanded = true;
    bool m_isCommandPaletteOpen = false;
    DepartureCheck m_departureCheck;
};
