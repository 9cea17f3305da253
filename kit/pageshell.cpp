/*
 * Builds a scroll area around a single column that follows the viewport's width up to a maximum,
 * and fades the whole canvas in on the first show. Widgets added later go into the column's
 * layout, not into the scroll area itself.
 */
#include "kit/pageshell.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QVBoxLayout>

PageShell::PageShell(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QVBoxLayout)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    auto *centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(24, 20, 24, 24);
    auto *column = new QWidget(canvas);
    column->setMaximumWidth(maximumContentWidth);
    column->setLayout(m_content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(16);
    centring->addWidget(column);
    // The scroll area takes ownership of the canvas, and needs its layout to be in place before
    // this call.
    setWidget(canvas);
}

void PageShell::addWidget(QWidget *widget, int stretch)
{
    m_content->addWidget(widget, stretch);
}

void PageShell::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    if (m_faded)
        return;
    // Set before the fade starts, so hiding and showing the screen again does not replay it.
    m_faded = true;
    auto *effect = new QGraphicsOpacityEffect(widget());
    widget()->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(180);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect costs a repaint per frame, so it goes once the fade is over.
    connect(fade, &QPropertyAnimation::finished, widget(), [this] { widget()->setGraphicsEffect(nullptr); });
    fade->start();
}
