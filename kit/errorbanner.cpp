/*
 * Ties the banner's visibility to its text: it starts hidden, and setMessage() shows it for a
 * non-empty message and hides it for an empty one.
 */
#include "kit/errorbanner.h"

#include <QHBoxLayout>
#include <QLabel>

ErrorBanner::ErrorBanner(QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("errorBanner"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    auto *icon = new QLabel(QStringLiteral("⚠"), this);
    icon->setAlignment(Qt::AlignTop);
    m_text->setWordWrap(true);
    // Lets the user select the message and copy it.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(icon);
    layout->addWidget(m_text, 1);
    setVisible(false);
}

void ErrorBanner::setMessage(const QString &message)
{
    m_text->setText(message);
    setVisible(!message.isEmpty());
}

QString ErrorBanner::message() const
{
    return m_text->text();
}
