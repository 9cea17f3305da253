/*
 * Draws a steady dot over a ring driven by an endless animation. Each animation step stores a
 * phase from 0 to 1 and asks for a repaint, and paintEvent derives the ring's size and opacity
 * from that phase alone.
 */
#include "workspace/pulsedot.h"

#include <QPainter>
#include <QVariantAnimation>

PulseDot::PulseDot(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_pulse(new QVariantAnimation(this))
{
    setFixedSize(sizeHint());
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1800);
    // A loop count of -1 repeats until stop() is called.
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &phase) {
        m_phase = phase.toReal();
        update();
    });
}

void PulseDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    QColor ring = m_color;
    ring.setAlphaF(0.45 * (1 - m_phase));
    painter.setBrush(ring);
    // At phase 0 the ring hides behind the dot at radius 3.5; at phase 1 it is fully transparent
    // at radius 7, just filling the 14-pixel widget.
    const qreal ringRadius = 3.5 + 3.5 * m_phase;
    painter.drawEllipse(centre, ringRadius, ringRadius);
    painter.setBrush(m_color);
    painter.drawEllipse(centre, 3.5, 3.5);
}

// The pulse runs only while it can be seen.
void PulseDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pulse->start();
}

void PulseDot::hideEvent(QHideEvent *event)
{
    m_pulse->stop();
    QWidget::hideEvent(event);
}
