#include "shell/applicationidentity.h"

#include "assets/assets.h"

#include <QApplication>
#include <QIcon>

void ApplicationIdentity::apply()
{
    // No display name: the platform would add it to every window title, the main
    // window's ("… System — Quillory") and the message boxes' alike.
    QApplication::setApplicationName(productName);
    QApplication::setApplicationVersion(version);
    QApplication::setDesktopFileName(identifier);
}

void ApplicationIdentity::applyIcon(QApplication &application)
{
    QIcon icon(Assets::appIcon);
    icon.addFile(Assets::appIconBitmap);
    application.setWindowIcon(icon);
}
