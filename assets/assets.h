#pragma once

#include <QString>

class QIcon;
class QPixmap;
class QSize;

// The product's pictures: paths of those in the resources, and the ones drawn at build time.
namespace Assets {
inline const QString appIcon = QStringLiteral(":/assets/app-icon.svg");
inline const QString appIconBitmap = QStringLiteral(":/assets/app-icon.png");
inline const QString logoLight = QStringLiteral(":/assets/logo-light.svg");
inline const QString logoDark = QStringLiteral(":/assets/logo-dark.svg");
inline const QString logoLoader = QStringLiteral(":/assets/logo-loader.svg");

// A line icon from assets/icons, by file name without ".svg" ("mail", "lock"...).
inline QString icon(const QString &name)
{
    return QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg");
}

// A picture drawn from its SVG when the program was built, by name ("logo-light", or
// an icon's name) and the size it was drawn at; assets/CMakeLists.txt lists them.
// Each is drawn at twice its size too, for screens of more than one device pixel a
// pixel; other ratios are scaled from the nearer one.
QPixmap drawn(const QString &name, QSize logicalSize, qreal devicePixelRatio);
// The same as an icon holding both drawings, for widgets that choose by size and density.
QIcon drawnIcon(const QString &name, QSize logicalSize);
} // namespace Assets
