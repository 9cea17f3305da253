#pragma once

#include "testsupport/corestores.h"
#include "workspace/desktoplayout.h"
#include "workspace/screenregistry.h"
#include "workspace/workspacestore.h"

#include <QJsonObject>

#include <memory>

class QAbstractButton;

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
    std::unique_ptr<DesktopLayout> layout;
};
