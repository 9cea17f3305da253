/*
 * Turns mouse and key events into clicked(): a left press arms the card, and a left release emits
 * if the card is armed and the pointer is still inside, so dragging off cancels the click.
 */
#include "kit/clickablecard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

ClickableCard::ClickableCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("clickableCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(8);
}

void ClickableCard::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void ClickableCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click
        = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

void ClickableCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT clicked();
        // Not passed on to QFrame, whose handler would ignore the key and let it travel to the
        // parent, where Return could press a dialog's default button.
        return;
    }
    QFrame::keyPressEvent(event);
}
