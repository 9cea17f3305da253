#include "softshadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QRect>

SoftShadow::SoftShadow(QColor color, int blurRadius, QPoint offset, qreal cornerRadius)
    : m_color(color)
    , m_blurRadius(blurRadius)
    , m_offset(offset)
    , m_cornerRadius(cornerRadius)
{ }

void SoftShadow::paint(QPainter &painter, const QRect &card, qreal devicePixelRatio)
{
    if (card.isEmpty())
        return;
    if (m_cache.isNull() || m_cachedSize != card.size() || m_cache.devicePixelRatio() != devicePixelRatio) {
        m_cache = render(card.size(), devicePixelRatio);
        m_cachedSize = card.size();
    }
    painter.drawPixmap(card.topLeft() + m_offset - QPoint(m_blurRadius, m_blurRadius), m_cache);
}

QPixmap SoftShadow::render(QSize cardSize, qreal devicePixelRatio) const
{
    const QSize size = cardSize + QSize(2 * m_blurRadius, 2 * m_blurRadius);
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Each layer reaches a little further out than the one inside it, so where they
    // overlap the shade adds up: darkest under the card, fading to nothing at the
    // blur radius, much as a blur of the card's outline would.
    const int layers = std::max(1, m_blurRadius / 2);
    QColor layer = m_color;
    layer.setAlphaF(m_color.alphaF() / layers);
    painter.setBrush(layer);
    const QRectF cardRect(m_blurRadius, m_blurRadius, cardSize.width(), cardSize.height());
    for (int index = 1; index <= layers; ++index) {
        const qreal spread = qreal(m_blurRadius) * index / layers - m_blurRadius / 2.0;
        QPainterPath path;
        path.addRoundedRect(cardRect.adjusted(-spread, -spread, spread, spread),
                            std::max(0.0, m_cornerRadius + spread), std::max(0.0, m_cornerRadius + spread));
        painter.drawPath(path);
    }
    return pixmap;
}
