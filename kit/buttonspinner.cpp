/*
 * Swaps a button's text and icon for a busy form and back. start() saves both, and an endless
 * animation then feeds angles to drawFrame(), which paints each as a fresh icon until stop()
 * restores what was saved. The animation's own state is the busy flag.
 */
#include "kit/buttonspinner.h"

#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

ButtonSpinner::ButtonSpinner(QPushButton *button)
    : QObject(button)
    , m_button(button)
    , m_rotation(new QVariantAnimation(this))
{
    m_rotation->setStartValue(0);
    m_rotation->setEndValue(360);
    m_rotation->setDuration(800);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &angle) { drawFrame(angle.toInt()); });
}

void ButtonSpinner::start(const QString &busyText)
{
    // A second start() must do nothing, or the busy text and arc would be saved as the idle form.
    if (!m_button || isRunning())
        return;
    m_idleText = m_button->text();
    m_idleIcon = m_button->icon();
    m_button->setText(busyText);
    m_button->setEnabled(false);
    drawFrame(0);
    m_rotation->start();
}

void ButtonSpinner::stop()
{
    if (!m_button || !isRunning())
        return;
    m_rotation->stop();
    m_button->setText(m_idleText);
    m_button->setIcon(m_idleIcon);
    m_button->setEnabled(true);
}

bool ButtonSpinner::isRunning() const
{
    return m_rotation->state() == QAbstractAnimation::Running;
}

void ButtonSpinner::drawFrame(int angle)
{
    if (!m_button)
        return;
    const qreal ratio = m_button->devicePixelRatioF();
    QPixmap frame(QSize(16, 16) * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_button->palette().color(QPalette::Disabled, QPalette::ButtonText), 2, Qt::SolidLine,
                        Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus turns the
    // arc clockwise: angle 90 starts at -1440.
    painter.drawArc(QRectF(2, 2, 12, 12), -angle * 16, 270 * 16);
    painter.end();
    m_button->setIcon(QIcon(frame));
}
