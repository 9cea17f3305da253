/*
 * Paints a ring, an arc and a label by hand. An endless animation moves m_angle and asks for a
 * repaint; it starts when the widget is shown and stops when it is hidden.
 */
#include "kit/loadingindicator.h"

#include "kit/colors.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int spinnerSize = 28;
}

LoadingIndicator::LoadingIndicator(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_rotation(new QVariantAnimation(this))
{
    // 0 and 360 are the same position, so the arc does not jump when a turn of 900 ms starts over.
    m_rotation->setStartValue(0);
    m_rotation->setEndValue(360);
    m_rotation->setDuration(900);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toInt();
        update();
    });
    setAccessibleName(label);
}

QSize LoadingIndicator::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(m_label) + 48, spinnerSize + fontMetrics().height() + 72 };
}

void LoadingIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int textHeight = fontMetrics().height();
    // Centres ring, gap and text as one block: at a height of 116 with text 16 high, the ring
    // starts at 30.
    const int top = (height() - spinnerSize - 12 - textHeight) / 2;
    const QRectF spinner((width() - spinnerSize) / 2.0, top, spinnerSize, spinnerSize);

    painter.setPen(QPen(Colors::indigoSoft, 3));
    painter.drawEllipse(spinner);
    painter.setPen(QPen(Colors::indigo, 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock; the minus
    // sign makes the 100 degree arc turn clockwise.
    painter.drawArc(spinner, -m_angle * 16, 100 * 16);

    painter.setPen(Colors::muted);
    painter.drawText(QRect(0, int(spinner.bottom()) + 12, width(), textHeight), Qt::AlignCenter, m_label);
}

void LoadingIndicator::showEvent(QShowEvent *)
{
    m_rotation->start();
}

void LoadingIndicator::hideEvent(QHideEvent *)
{
    m_rotation->stop();
}
