#pragma once

#include <QString>

// Resource paths of the product's pictures.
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
} // namespace Assets
