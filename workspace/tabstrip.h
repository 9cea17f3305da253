#pragma once

#include <QWidget>

class QTabBar;
class QToolButton;
class WorkspaceStore;

// The open tabs, in order, with the active one highlighted and a close button on
// every tab that may close. Long titles are cut; the full title is the tooltip.
// For the keyboard the strip is one stop: the arrows change the tab, Delete or
// Ctrl+W closes it.
class TabStrip final : public QWidget
{
    Q_OBJECT

public:
    explicit TabStrip(WorkspaceStore &workspace, QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_bar; }
    // The close button of a tab, or null for a tab that cannot close.
    QToolButton *closeButton(const QString &tabId) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void showActiveTab();
    void activate(int index);
    int indexOf(const QString &tabId) const;

    WorkspaceStore &m_workspace;
    QTabBar *m_bar;
};
