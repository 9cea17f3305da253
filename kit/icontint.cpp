#include "kit/icontint.h"

#include <QPainter>

namespace {

// Drawn large once; the icon scales it down to every size a widget asks for.
constexpr int sourceSize = 64;

} // namespace

QPixmap IconTint::pixmap(const QString &path, const QColor &color, int size)
{
    // Exactly size × size pixels whatever the screen's scale: callers draw it by its
    // pixels, and one drawn at the screen's ratio would be cut to its top-left part.
    QPixmap tinted = QIcon(path).pixmap(QSize(size, size), 1.0);
    if (tinted.isNull())
        return tinted;
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    return tinted;
}

QIcon IconTint::icon(const QString &path, const QColor &color)
{
    return QIcon(pixmap(path, color, sourceSize));
}

QIcon IconTint::checkable(const QString &path, const QColor &normal, const QColor &checked)
{
    QIcon icon;
    icon.addPixmap(pixmap(path, normal, sourceSize), QIcon::Normal, QIcon::Off);
    icon.addPixmap(pixmap(path, checked, sourceSize), QIcon::Normal, QIcon::On);
    return icon;
}

QPixmap IconTint::tile(const QString &path, const QColor &accent, int size, qreal devicePixelRatio)
{
    QPixmap tile(QSize(size, size) * devicePixelRatio);
    tile.setDevicePixelRatio(devicePixelRatio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QColor ground = accent;
    ground.setAlpha(30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.28, size * 0.28);
    const qreal iconSize = size * 0.52;
    const qreal inset = (size - iconSize) / 2;
    painter.drawPixmap(QRectF(inset, inset, iconSize, iconSize), pixmap(path, accent, sourceSize),
                       QRectF(0, 0, sourceSize, sourceSize));
    return tile;
}
