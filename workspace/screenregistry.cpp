/*
 * Keeps one widget factory per screen in a map and runs it anew on each create call, caching no
 * widget.
 */
#include "workspace/screenregistry.h"

void ScreenRegistry::add(ScreenId screen, Factory factory)
{
    // Adding the same screen again replaces its earlier factory.
    m_factories.insert(screen, std::move(factory));
}

bool ScreenRegistry::has(ScreenId screen) const
{
    return m_factories.contains(screen);
}

QWidget *ScreenRegistry::create(ScreenId screen, const ScreenServices &services, const QString &tabId) const
{
    const auto found = m_factories.constFind(screen);
    return found == m_factories.constEnd() ? nullptr : (*found)(services, tabId);
}
