#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The line icons are drawn in one grey; these give them the colour a place needs.
namespace IconTint {

// size × size pixels, at a ratio of 1 on any screen.
QPixmap pixmap(const QString &path, const QColor &color, int size);
QIcon icon(const QString &path, const QColor &color);
// One colour normally and another when the button is checked.
QIcon checkable(const QString &path, const QColor &normal, const QColor &checked);

// The icon in the accent colour on a rounded tile of a pale shade of it.
QPixmap tile(const QString &path, const QColor &accent, int size, qreal devicePixelRatio);

} // namespace IconTint
