/*
 * Keeps one screen widget in step with the workspace store's active tab. Before a change, the
 * departure check handed to the store answers whether the current screen may go; after it,
 * activeTabChanged leads to showTab, which swaps the widget. Both compare the new tab id with
 * m_tabId to spare a screen the two tabs share.
 */
#include "workspace/screenarea.h"

#include "kit/unsavedwork.h"
#include "workspace/screenplaceholder.h"
#include "workspace/workspacestore.h"

#include <QVBoxLayout>

ScreenArea::ScreenArea(const ScreenRegistry &screens, const ScreenServices &services, QWidget *parent)
    : QWidget(parent)
    , m_screens(screens)
    , m_services(services)
{
    setObjectName(QStringLiteral("screenArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_services.workspace, &WorkspaceStore::activeTabChanged, this, &ScreenArea::showTab);
    m_services.workspace.setDepartureCheck([this](const QString &nextTabId, std::function<void()> proceed) {
        return mayLeaveFor(nextTabId, std::move(proceed));
    });
    // The signal reports only later changes, so the tab already active is shown here.
    showTab(m_services.workspace.activeTabId());
}

ScreenArea::~ScreenArea()
{
    // The check captures this object, so it must not outlive it.
    m_services.workspace.setDepartureCheck({});
}

bool ScreenArea::hasUnsavedWork() const
{
    // With no screen, or one that does not implement UnsavedWork, the cast gives null and nothing
    // counts as unsaved.
    const auto *work = dynamic_cast<const UnsavedWork *>(m_screen.data());
    return work && work->hasUnsavedWork();
}

void ScreenArea::whenScreenMayGo(std::function<void()> then)
{
    if (hasUnsavedWork())
        dynamic_cast<UnsavedWork *>(m_screen.data())->askBeforeLeaving(std::move(then));
    else
        then();
}

bool ScreenArea::mayLeaveFor(const QString &nextTabId, std::function<void()> proceed)
{
    // True lets the switch go on at once and leaves proceed uncalled; false means proceed is left
    // with the screen's question.
    if (!hasUnsavedWork() || ScreenTable::sharesScreen(m_tabId, nextTabId))
        return true;
    whenScreenMayGo(std::move(proceed));
    return false;
}

void ScreenArea::showTab(const QString &tabId)
{
    if (m_screen && ScreenTable::sharesScreen(m_tabId, tabId)) {
        // The id still moves on, so the next comparison starts from the tab now active.
        m_tabId = tabId;
        return;
    }
    if (m_screen) {
        // The screen may be the sender of the change that brought us here.
        m_screen->hide();
        m_screen->deleteLater();
    }
    const ScreenId screen = ScreenTable::screenFor(tabId);
    QWidget *next = m_screens.create(screen, m_services, tabId);
    // Without a registered widget a placeholder stands in, titled with the tab id if the store has
    // no such tab.
    if (!next) {
        const std::optional<TabRecord> tab = m_services.workspace.tab(tabId);
        next = new ScreenPlaceholder(screen, tab ? tab->title : tabId);
    }
    m_tabId = tabId;
    m_screen = next;
    layout()->addWidget(next);
    next->show();
}
