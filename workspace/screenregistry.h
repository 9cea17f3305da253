#pragma once

#include "workspace/screentable.h"

#include <QMap>
#include <QString>

#include <functional>

class QWidget;
struct ScreenServices;

// The screens the program has, by the screen a tab id shows. A feature adds its
// screen once at start:
//
//     screens.add(ScreenId::Students, [](const ScreenServices &services, const QString &) {
//         return new StudentsPage(services.api, services.queue, services.workspace);
//     });
//
// The tab id tells a screen shown by several ids (sessions, terms, sections)
// which of them opened it; it also follows the workspace's active tab itself.
// The workspace builds its own dashboard; a screen not added yet shows a
// placeholder that names it.
class ScreenRegistry final
{
public:
    using Factory = std::function<QWidget *(const ScreenServices &services, const QString &tabId)>;

    void add(ScreenId screen, Factory factory);
    bool has(ScreenId screen) const;
    // A new screen without a parent, or null when none was added.
    QWidget *create(ScreenId screen, const ScreenServices &services, const QString &tabId) const;

private:
    QMap<ScreenId, Factory> m_factories;
};
