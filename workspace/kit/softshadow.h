#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>

class QPainter;
class QRect;

// A soft shadow under a rounded card, painted by the card's parent before the
// card itself. It is drawn once per card size from layered rounded rectangles
// and then only copied: a QGraphicsDropShadowEffect would blur the whole card
// again on every repaint inside it, down to a blinking text cursor, and made the
// sign-in screen's first frame noticeably slower.
class SoftShadow final
{
public:
    SoftShadow(QColor color, int blurRadius, QPoint offset, qreal cornerRadius);

    void paint(QPainter &painter, const QRect &card, qreal devicePixelRatio);

private:
    QPixmap render(QSize cardSize, qreal devicePixelRatio) const;

    QColor m_color;
    int m_blurRadius;
    QPoint m_offset;
    qreal m_cornerRadius;
    QPixmap m_cache;
    QSize m_cachedSize;
};
