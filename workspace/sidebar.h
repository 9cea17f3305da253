#pragma once

#include <QFrame>
#include <QList>

class AuthStore;
class CrispPixmapLabel;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class WorkspaceStore;

// The navigation on the left: the product logo, the items the signed-in user's
// roles allow, and the button that narrows it to icons or widens it again.
// For the keyboard it is one stop, as a native navigation list: Tab lands on the
// active item, the arrow keys, Home and End move within, Return or Space opens.
class Sidebar final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int expandedWidth = 244;
    static constexpr int collapsedWidth = 72;

    Sidebar(AuthStore &auth, WorkspaceStore &workspace, QWidget *parent = nullptr);

    // The items as shown, in order (for the tests and the accessibility tree alike).
    QList<QPushButton *> itemButtons() const { return m_items; }
    QPushButton *toggleButton() const { return m_toggle; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The items and the toggle, in the order the arrow keys walk them.
    QList<QPushButton *> stops() const;
    // Only the active item (else the first) takes Tab; the others are reached with the arrows.
    void setTabStop(QPushButton *stop);
    void rebuildItems();
    void showActiveTab();
    void applyWidth();

    AuthStore &m_auth;
    WorkspaceStore &m_workspace;
    CrispPixmapLabel *m_logo;
    QScrollArea *m_scroll;
    QVBoxLayout *m_itemLayout;
    QList<QPushButton *> m_items;
    QLabel *m_footer;
    QPushButton *m_toggle;
};
