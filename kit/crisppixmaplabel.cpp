#include "kit/crisppixmaplabel.h"

CrispPixmapLabel::CrispPixmapLabel(Painter painter, QWidget *parent)
    : QLabel(parent)
    , m_painter(std::move(painter))
{
    draw(devicePixelRatioF());
}

void CrispPixmapLabel::setPainter(Painter painter)
{
    m_painter = std::move(painter);
    draw(devicePixelRatioF());
}

// Checked where it shows: a window moved to another screen is painted again at the new
// ratio, on every platform and Qt version, without listening to screens.
void CrispPixmapLabel::paintEvent(QPaintEvent *event)
{
    if (devicePixelRatioF() != m_drawnFor)
        draw(devicePixelRatioF());
    QLabel::paintEvent(event);
}

void CrispPixmapLabel::draw(qreal devicePixelRatio)
{
    m_drawnFor = devicePixelRatio;
    if (m_painter)
        setPixmap(m_painter(devicePixelRatio));
}
