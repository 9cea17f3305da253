/*
 * Builds the stores, shows a desktop layout over them and reads back what it displays. showLayout
 * must run before button or tabTitles, since both search the layout it creates. closeLayout
 * destroys only the layout, so a later showLayout starts from the state the stores still hold.
 */
#include "workspace/tests/workspacerig.h"

#include "workspace/tabstrip.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;

QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        // This asks whether the label would show if the widget did, so a widget not yet shown can
        // be read too.
        if (label->isVisibleTo(widget))
            texts.append(label->text());
    }
    return texts;
}

WorkspaceRig::WorkspaceRig(const QUrl &apiBaseUrl, const QString &folder)
    : stores(apiBaseUrl, folder)
    , workspace(stores.settings)
    , noticeReads(stores.settings, stores.auth)
{ }

DesktopLayout &WorkspaceRig::showLayout(const ScreenRegistry &screens)
{
    layout = std::make_unique<DesktopLayout>(stores.api, stores.auth, stores.school, stores.queue,
                                             stores.sync, workspace, noticeReads, updater, screens);
    layout->resize(1400, 900);
    layout->show();
    layout->activateWindow();
    // A timeout only warns, and the test goes on with an inactive window.
    if (!QTest::qWaitForWindowActive(layout.get()))
        qWarning("The desktop layout never became the active window");
    return *layout;
}

void WorkspaceRig::closeLayout()
{
    layout.reset();
}

QAbstractButton *WorkspaceRig::button(const QString &name) const
{
    for (QAbstractButton *candidate : layout->findChildren<QAbstractButton *>()) {
        if (candidate->isVisible() && (candidate->text() == name || candidate->accessibleName() == name))
            return candidate;
    }
    return nullptr;
}

QStringList WorkspaceRig::tabTitles() const
{
    const QTabBar *bar = layout->tabStrip()->tabBar();
    QStringList titles;
    for (int index = 0; index < bar->count(); ++index)
        titles.append(bar->tabToolTip(index));
    return titles;
}
