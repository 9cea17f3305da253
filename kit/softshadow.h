#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>

class QPainter;
class QRect;

// A soft shadow under a rounded card, painted by the card's parent before the
// card itself. A QGraphicsDropShadowEffect would blur the whole card again on
// every repaint inside it, down to a blinking text cursor. Instead the shadow of
// a card just wider and taller than its two corners is drawn once, from layered
// rounded rectangles, and stretched to any card size: along a card's straight
// edges the shade is the same at every point, so only the middle row and column
// of that small shadow repeat.
class SoftShadow final
{
public:
    SoftShadow(QColor color, int blurRadius, QPoint offset, qreal cornerRadius);

    void paint(QPainter &painter, const QRect &card, qreal devicePixelRatio);

    // The whole shadow of a card of this size, drawn directly; it reaches
    // blurRadius beyond the card on every side.
    QPixmap render(QSize cardSize, qreal devicePixelRatio) const;

private:
    QColor m_color;
    int m_blurRadius;
    QPoint m_offset;
    qreal m_cornerRadius;
    QPixmap m_tile;
    QSize m_tileCardSize;
};
