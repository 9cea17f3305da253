#pragma once

#include "core/noticereadstore.h"
#include "core/updaterstore.h"
#include "testsupport/corestores.h"
#include "workspace/desktoplayout.h"
#include "workspace/screenregistry.h"
#include "workspace/workspacestore.h"

#include <QJsonObject>

#include <memory>

class QAbstractButton;
class QWidget;

// The texts of the labels shown under a widget, in the order they were made.
QStringList labelTexts(const QWidget *widget);

// The client's stores over one folder, the workspace store beside them, and the
// desktop layout built on them as the program builds it, shown at a desktop size.
struct WorkspaceRig
{
    WorkspaceRig(const QUrl &apiBaseUrl, const QString &folder);

    DesktopLayout &showLayout(const ScreenRegistry &screens = {});
    void closeLayout();

    // The visible button whose text or accessible name is the given one, anywhere in the layout.
    QAbstractButton *button(const QString &name) const;
    QStringList tabTitles() const;

    CoreStores stores;
    WorkspaceStore workspace;
    NoticeReadStore noticeReads;
    // Outside the desktop shell: no update service behind it.
    UpdaterStore updater { nullptr, [] { return true; } };
    std::unique_ptr<DesktopLayout> layout;
};
