#include "shell/applicationidentity.h"

#include "assets/assets.h"

#include <QApplication>
#include <QIcon>

void ApplicationIdentity::apply()
{
    QApplication::setApplicationName(productName);
    QApplication::setApplicationDisplayName(productName);
    QApplication::setApplicationVersion(version);
    QApplication::setDesktopFileName(identifier);
}

void ApplicationIdentity::applyIcon(QApplication &application)
{
    QIcon icon(Assets::appIcon);
    icon.addFile(Assets::appIconBitmap);
    application.setWindowIcon(icon);
}
