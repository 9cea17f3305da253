#include "kit/softshadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <cmath>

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
    // The smallest card whose shadow has a straight stretch between its corners:
    // one pixel past both corner arcs (or the card itself, when it is smaller).
    const int cornerSpan = int(std::ceil(m_cornerRadius));
    const QSize tileCard = card.size().boundedTo(QSize(2 * cornerSpan + 1, 2 * cornerSpan + 1));
    if (m_tile.isNull() || m_tileCardSize != tileCard || m_tile.devicePixelRatio() != devicePixelRatio) {
        m_tile = render(tileCard, devicePixelRatio);
        m_tileCardSize = tileCard;
    }
    const QRect target = QRect(card.topLeft() + m_offset, card.size())
                             .adjusted(-m_blurRadius, -m_blurRadius, m_blurRadius, m_blurRadius);
    const int across = m_blurRadius + tileCard.width() / 2;
    const int down = m_blurRadius + tileCard.height() / 2;
    // Three columns and three rows, in the target's logical pixels and the tile's own.
    const qreal tileWidth = m_tile.width();
    const qreal tileHeight = m_tile.height();
    const qreal targetX[] = { qreal(target.left()), qreal(target.left() + across),
                              qreal(target.right() + 1 - across), qreal(target.right() + 1) };
    const qreal targetY[] = { qreal(target.top()), qreal(target.top() + down),
                              qreal(target.bottom() + 1 - down), qreal(target.bottom() + 1) };
    const qreal sourceX[]
        = { 0, across * devicePixelRatio, tileWidth - across * devicePixelRatio, tileWidth };
    const qreal sourceY[] = { 0, down * devicePixelRatio, tileHeight - down * devicePixelRatio, tileHeight };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(targetX[column], targetY[row]),
                            QPointF(targetX[column + 1], targetY[row + 1]));
            const QRectF from(QPointF(sourceX[column], sourceY[row]),
                              QPointF(sourceX[column + 1], sourceY[row + 1]));
            if (!to.isEmpty() && !from.isEmpty())
                painter.drawPixmap(to, m_tile, from);
        }
    }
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
