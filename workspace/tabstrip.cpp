#include "workspace/tabstrip.h"

#include "assets/assets.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/icontint.h"
#include "workspace/tabtitles.h"
#include "workspace/workspacestore.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

TabStrip::TabStrip(WorkspaceStore &workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_bar(new QTabBar(this))
{
    setObjectName(QStringLiteral("tabStrip"));
    setAttribute(Qt::WA_StyledBackground);
    m_bar->setObjectName(QStringLiteral("workspaceTabs"));
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(true);
    m_bar->setElideMode(Qt::ElideNone);
    m_bar->setDocumentMode(true);
    // The bar takes the whole row, so scroll arrows appear only when the tabs truly overflow it.
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 0);
    layout->addWidget(m_bar);

    // A click and the arrow keys on the focused strip both change the bar's current tab.
    connect(m_bar, &QTabBar::currentChanged, this, &TabStrip::activate);
    m_bar->installEventFilter(this);
    connect(&m_workspace, &WorkspaceStore::openTabsChanged, this, &TabStrip::rebuild);
    connect(&m_workspace, &WorkspaceStore::activeTabChanged, this, &TabStrip::showActiveTab);
    rebuild();
}

void TabStrip::rebuild()
{
    const QSignalBlocker blocker(m_bar);
    // The tab bar lets the close buttons of removed tabs go later, so a button may start this.
    while (m_bar->count() > 0)
        m_bar->removeTab(0);
    const QIcon closeIcon = IconTint::icon(Assets::icon(QStringLiteral("x")), Colors::muted);
    for (const TabRecord &tab : m_workspace.openTabs()) {
        const int index = m_bar->addTab(Buttons::literalText(TabTitles::forDisplay(tab.title)));
        m_bar->setTabData(index, tab.id);
        m_bar->setTabToolTip(index, tab.title);
        if (!tab.closable)
            continue;
        auto *close = new QToolButton(m_bar);
        close->setObjectName(QStringLiteral("tabClose"));
        close->setIcon(closeIcon);
        close->setIconSize(QSize(12, 12));
        close->setAccessibleName(QStringLiteral("Close ") + tab.title);
        close->setToolTip(QStringLiteral("Close"));
        close->setCursor(Qt::PointingHandCursor);
        // One keyboard stop for the whole strip: Delete or Ctrl+W closes the focused tab.
        close->setFocusPolicy(Qt::NoFocus);
        const QString id = tab.id;
        connect(close, &QToolButton::clicked, this, [this, id] { m_workspace.closeTab(id); });
        m_bar->setTabButton(index, QTabBar::RightSide, close);
    }
    showActiveTab();
}

void TabStrip::showActiveTab()
{
    const QSignalBlocker blocker(m_bar);
    const int index = indexOf(m_workspace.activeTabId());
    if (index >= 0)
        m_bar->setCurrentIndex(index);
}

void TabStrip::activate(int index)
{
    if (index < 0)
        return;
    m_workspace.setActiveTab(m_bar->tabData(index).toString());
    // A screen with unsaved input may hold the change back while it asks.
    showActiveTab();
}

int TabStrip::indexOf(const QString &tabId) const
{
    for (int index = 0; index < m_bar->count(); ++index) {
        if (m_bar->tabData(index).toString() == tabId)
            return index;
    }
    return -1;
}

bool TabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool closing = key->key() == Qt::Key_Delete
            || (key->key() == Qt::Key_W && key->modifiers() == Qt::ControlModifier);
        if (closing && m_bar->currentIndex() >= 0) {
            m_workspace.closeTab(m_bar->tabData(m_bar->currentIndex()).toString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QToolButton *TabStrip::closeButton(const QString &tabId) const
{
    const int index = indexOf(tabId);
    return index < 0 ? nullptr : qobject_cast<QToolButton *>(m_bar->tabButton(index, QTabBar::RightSide));
}
