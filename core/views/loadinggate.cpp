/*
 * Paints an animated waiting screen entirely by itself, without child widgets. While it is shown,
 * a timer asks for repaints of the moving part, and each paint works out the logo's pulse and the
 * dots' heights from the time since showing. A late or dropped frame therefore does not slow the
 * animation.
 */
#include "core/views/loadinggate.h"

#include "assets/assets.h"

#include <QIcon>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace {

constexpr int logoSize = 96;
constexpr int dotSize = 8;
constexpr double pulsePeriodMs = 2000;
constexpr double bouncePeriodMs = 900;
constexpr int dotDelayMs = 150;
constexpr double minScale = 0.96;
constexpr double maxScale = 1.02;
constexpr double bounceHeight = 8;

} // namespace

LoadingGate::LoadingGate(QWidget *parent)
    : QWidget(parent)
    , m_logo(QIcon(Assets::logoLoader).pixmap(QSize(logoSize, logoSize) * 2))
    , m_frames(new QTimer(this))
{
    setAccessibleName(QStringLiteral("Quillory Loading"));
    m_frames->setInterval(16);
    // Only the logo and the dots move: a frame of the whole window would cost a full
    // copy to the screen sixty times a second while start-up still has work to do.
    connect(m_frames, &QTimer::timeout, this, [this] { update(animatedArea()); });
}

// Lies 40 pixels above the true middle, which leaves room below for the dots and the text; the
// other positions are derived from it.
QPointF LoadingGate::centre() const
{
    return { width() / 2.0, height() / 2.0 - 40 };
}

double LoadingGate::dotsTop() const
{
    return centre().y() + logoSize / 2.0 + 28;
}

QRect LoadingGate::animatedArea() const
{
    // The logo grows to just over logoSize and the dots span less than its width,
    // rising bounceHeight above their resting line; the margin covers antialiasing.
    const QPointF middle = centre();
    const double margin = 2;
    // 96 * 1.02 / 2 + 2 gives 50.96 pixels on each side of the centre. The area must grow with any
    // change to the scale or the dots, or moving edges leave traces.
    const double half = logoSize * maxScale / 2 + margin;
    return QRectF(QPointF(middle.x() - half, middle.y() - half),
                  QPointF(middle.x() + half, dotsTop() + dotSize + margin))
        .toAlignedRect();
}

void LoadingGate::showEvent(QShowEvent *)
{
    m_clock.start();
    m_frames->start();
}

void LoadingGate::hideEvent(QHideEvent *)
{
    m_frames->stop();
}

void LoadingGate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(0xF3, 0xF4, 0xFF));

    const double elapsed = m_clock.isValid() ? double(m_clock.elapsed()) : 0.0;
    // Runs from 0 to 1 and back every 2000 ms: 0.5 at the start, 1 at 500 ms (full opacity, scale
    // 1.02) and 0 at 1500 ms.
    const double pulse = 0.5 + 0.5 * std::sin(elapsed / pulsePeriodMs * 2 * std::numbers::pi);
    const QPointF centre = this->centre();

    painter.save();
    painter.setOpacity(0.75 + 0.25 * pulse);
    const double scale = minScale + (maxScale - minScale) * pulse;
    const double side = logoSize * scale;
    painter.drawPixmap(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), m_logo,
                       m_logo.rect());
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x63, 0x66, 0xF1));
    const double dotsTop = this->dotsTop();
    for (int dot = 0; dot < 3; ++dot) {
        // The ten added periods keep the dividend positive for the delayed dots. At 0 ms the third
        // dot has -300 + 9000 = 8700, which leaves 600 of 900, a phase of about 0.67.
        const double phase
            = std::fmod(elapsed - dot * dotDelayMs + 10 * bouncePeriodMs, bouncePeriodMs) / bouncePeriodMs;
        // A dot hops in the first half of its period, highest at phase 0.25, and rests in the
        // second.
        const double lift = phase < 0.5 ? std::sin(phase * 2 * std::numbers::pi) * bounceHeight : 0.0;
        const double x = centre.x() + (dot - 1) * (dotSize + 8) - dotSize / 2.0;
        painter.drawEllipse(QRectF(x, dotsTop - lift, dotSize, dotSize));
    }

    painter.setPen(QColor(0x4B, 0x55, 0x63));
    QFont font = painter.font();
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(QRectF(0, dotsTop + 22, width(), 30), Qt::AlignHCenter | Qt::AlignTop, message);
}
