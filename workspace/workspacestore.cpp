/*
 * Keeps the open tabs, the active tab and the sidebar and palette flags, and announces their
 * changes by signal. The constructor restores the saved part; later steps set the members first,
 * then call persist, then emit, so that slots read finished state. User steps that leave the
 * active tab first pass mayLeaveActiveTab. The private appendTab, removeTab and activate do the
 * work without asking, because they also run as the step the departure check held back.
 */
#include "workspace/workspacestore.h"

#include "core/persisteddocument.h"
#include "workspace/tabtitles.h"
#include "workspace/workspacelogging.h"

#include <QJsonArray>

namespace {

const QLatin1String activeTabIdField("activeTabId");
const QLatin1String openTabsField("openTabs");
const QLatin1String isSidebarExpandedField("isSidebarExpanded");

QJsonArray tabsToJson(const QList<TabRecord> &tabs)
{
    QJsonArray json;
    for (const TabRecord &tab : tabs)
        json.append(tab.toJson());
    return json;
}

void ignoreStored(const char *field)
{
    qCWarning(lcWorkspace).noquote() << "[workspaceStore] Ignoring the stored" << QLatin1String(field)
                                     << "of the wrong shape; using its default";
}

} // namespace

WorkspaceStore::WorkspaceStore(LocalSettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    load();
}

QList<TabRecord> WorkspaceStore::defaultTabs()
{
    return { TabRecord { TabTitles::dashboardId, TabTitles::forNewTab(TabTitles::dashboardId), std::nullopt,
                         false } };
}

void WorkspaceStore::load()
{
    const QJsonObject defaults { { activeTabIdField, TabTitles::dashboardId },
                                 { openTabsField, tabsToJson(defaultTabs()) },
                                 { isSidebarExpandedField, true } };
    const QJsonObject state = PersistedDocument::readOverDefaults(m_settings, storageKey, defaults);

    const QJsonValue activeTabId = state.value(activeTabIdField);
    if (!activeTabId.isString())
        ignoreStored("activeTabId");
    m_activeTabId = activeTabId.isString() ? activeTabId.toString() : TabTitles::dashboardId;

    // Entries without an id, and second copies of an id, cannot be shown as tabs and are dropped.
    for (const QJsonValue &entry : state.value(openTabsField).toArray()) {
        const std::optional<TabRecord> tab = TabRecord::fromJson(entry);
        // indexOf searches the tabs taken so far, so the first copy of an id wins: stored ids a,
        // b, a give the tabs a, b.
        if (tab && indexOf(tab->id) < 0)
            m_openTabs.append(*tab);
    }
    if (m_openTabs.isEmpty()) {
        // toArray turns a value that is not an array into an empty one, so a stored string ends
        // here just like a list without a usable entry. An empty stored list differs from the
        // default one and is reported too.
        if (state.value(openTabsField) != defaults.value(openTabsField))
            ignoreStored("openTabs");
        m_openTabs = defaultTabs();
    }

    const QJsonValue expanded = state.value(isSidebarExpandedField);
    if (!expanded.isBool())
        ignoreStored("isSidebarExpanded");
    m_isSidebarExpanded = expanded.toBool(true);
}

// Writes the whole state each time, not only the changed field. A failed write is only logged: the
// members keep their new values and callers still emit their signals.
void WorkspaceStore::persist()
{
    const QJsonObject state { { activeTabIdField, m_activeTabId },
                              { openTabsField, tabsToJson(m_openTabs) },
                              { isSidebarExpandedField, m_isSidebarExpanded } };
    if (!PersistedDocument::write(m_settings, storageKey, state))
        qCWarning(lcWorkspace).noquote()
            << "[workspaceStore] The layout could not be saved; it is kept for this run";
}

// Ids are unique in the list, which load and appendTab see to, so the first match is the only one.
// The result is -1 when the id is not open.
qsizetype WorkspaceStore::indexOf(const QString &id) const
{
    for (qsizetype index = 0; index < m_openTabs.size(); ++index) {
        if (m_openTabs.at(index).id == id)
            return index;
    }
    return -1;
}

std::optional<TabRecord> WorkspaceStore::tab(const QString &id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_openTabs.at(index);
}

void WorkspaceStore::openTab(const QString &id, const OpenTabOptions &options)
{
    if (id.isEmpty())
        return;
    if (indexOf(id) >= 0) {
        setActiveTab(id);
        return;
    }
    // The step captures copies of the id and options, because it may run long after this call has
    // returned.
    if (mayLeaveActiveTab(id, [this, id, options] { appendTab(id, options); }))
        appendTab(id, options);
}

void WorkspaceStore::appendTab(const QString &id, const OpenTabOptions &options)
{
    // The tab may have been opened while this step waited for the user's answer; appending again
    // would put the same id in the list twice.
    if (indexOf(id) >= 0) {
        activate(id);
        return;
    }
    m_openTabs.append(
        TabRecord { id, TabTitles::forNewTab(id, options.title), options.params, TabTitles::isClosable(id) });
    m_activeTabId = id;
    persist();
    // The list signal comes first, so listeners can learn of the new tab before they are told it
    // is active.
    Q_EMIT openTabsChanged();
    Q_EMIT activeTabChanged(m_activeTabId);
}

void WorkspaceStore::openTabShowing(const QString &id, const OpenTabOptions &options)
{
    const qsizetype index = indexOf(id);
    if (index >= 0) {
        TabRecord &tab = m_openTabs[index];
        const QString title = TabTitles::forNewTab(id, options.title);
        // Showing the same record again changes nothing here, so it causes no write and no list
        // signal.
        if (tab.params != options.params || tab.title != title) {
            tab.params = options.params;
            tab.title = title;
            persist();
            Q_EMIT openTabsChanged();
        }
    }
    // The record is already updated at this point, so its new title and params stay even if the
    // user declines to leave the active tab.
    openTab(id, options);
}

void WorkspaceStore::closeTab(const QString &id)
{
    const qsizetype index = indexOf(id);
    if (!TabTitles::isClosable(id) || m_openTabs.size() <= 1 || index < 0)
        return;
    if (m_activeTabId == id) {
        // The check is told which tab would take over. Closing index 2 names index 1; closing
        // index 0 also names index 1, which removeTab then finds at index 0 once the list has
        // shifted.
        const QString next = m_openTabs.at(index > 0 ? index - 1 : 1).id;
        if (!mayLeaveActiveTab(next, [this, id] { removeTab(id); }))
            return;
    }
    removeTab(id);
}

void WorkspaceStore::removeTab(const QString &id)
{
    const qsizetype index = indexOf(id);
    // These conditions are tested again because a held-back call may come after the tab was closed
    // or became the last one.
    if (m_openTabs.size() <= 1 || index < 0)
        return;
    m_openTabs.removeAt(index);
    const bool wasActive = m_activeTabId == id;
    if (wasActive)
        m_activeTabId = m_openTabs.at(std::max<qsizetype>(0, index - 1)).id;
    persist();
    Q_EMIT openTabsChanged();
    if (wasActive)
        Q_EMIT activeTabChanged(m_activeTabId);
}

void WorkspaceStore::closeTabsNotAllowed(const std::function<bool(const QString &id)> &mayOpen)
{
    const qsizetype before = m_openTabs.size();
    m_openTabs.removeIf(
        [&mayOpen](const TabRecord &tab) { return TabTitles::isClosable(tab.id) && !mayOpen(tab.id); });
    // Comparing sizes is enough, since removeIf only takes tabs out; when none went, nothing is
    // written or emitted.
    if (m_openTabs.size() == before)
        return;
    if (m_openTabs.isEmpty())
        m_openTabs = defaultTabs();
    const bool activeClosed = indexOf(m_activeTabId) < 0;
    if (activeClosed)
        m_activeTabId = m_openTabs.constFirst().id;
    persist();
    Q_EMIT openTabsChanged();
    if (activeClosed)
        Q_EMIT activeTabChanged(m_activeTabId);
}

void WorkspaceStore::setActiveTab(const QString &id)
{
    if (id == m_activeTabId)
        return;
    // By the time the user agreed to leave, the tab may have been closed.
    if (mayLeaveActiveTab(id, [this, id] {
            if (indexOf(id) >= 0)
                activate(id);
        }))
        activate(id);
}

void WorkspaceStore::activate(const QString &id)
{
    if (id == m_activeTabId)
        return;
    m_activeTabId = id;
    persist();
    Q_EMIT activeTabChanged(m_activeTabId);
}

bool WorkspaceStore::mayLeaveActiveTab(const QString &nextTabId, std::function<void()> proceed) const
{
    // True means the caller takes the step itself at once. On false the caller does nothing more,
    // and the step happens only if the check later runs proceed. Without a check, leaving is
    // always allowed.
    return !m_departureCheck || m_departureCheck(nextTabId, std::move(proceed));
}

void WorkspaceStore::toggleSidebar()
{
    setSidebarExpanded(!m_isSidebarExpanded);
}

void WorkspaceStore::setSidebarExpanded(bool expanded)
{
    if (expanded == m_isSidebarExpanded)
        return;
    m_isSidebarExpanded = expanded;
    persist();
    Q_EMIT sidebarExpandedChanged(expanded);
}

void WorkspaceStore::toggleCommandPalette()
{
    setCommandPaletteOpen(!m_isCommandPaletteOpen);
}

void WorkspaceStore::setCommandPaletteOpen(bool open)
{
    if (open == m_isCommandPaletteOpen)
        return;
    // There is no persist here because the palette flag is not part of the saved state.
    m_isCommandPaletteOpen = open;
    Q_EMIT commandPaletteOpenChanged(open);
}
