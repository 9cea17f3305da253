/*
 * Paints a rounded track and a gradient fill over it, sized by a percentage that is clamped to 0
 * through 100 once, at construction.
 */
#include "workspace/dashboard/distributionbar.h"

#include "kit/colors.h"

#include <QLinearGradient>
#include <QPainter>

DistributionBar::DistributionBar(double percent, QWidget *parent)
    : QWidget(parent)
    , m_percent(std::clamp(percent, 0.0, 100.0))
{
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::number(m_percent, 'f', 0) + u'%');
}

void DistributionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2;
    painter.setBrush(Colors::indigoSoft);
    painter.drawRoundedRect(track, radius, radius);
    // Zero leaves the bare track. On a track 200 wide and 10 high, 25 percent fills 50, while 1
    // percent would give 2 and is raised to 10.
    if (m_percent <= 0)
        return;
    // Even a small class gets a visible sliver rather than nothing.
    const qreal width = std::max(track.height(), track.width() * m_percent / 100);
    // The gradient spans the whole track, so a short fill shows only its first colours.
    QLinearGradient fill(track.topLeft(), track.topRight());
    fill.setColorAt(0, Colors::brandStart);
    fill.setColorAt(1, Colors::brandEnd);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(width, track.height())), radius, radius);
}
