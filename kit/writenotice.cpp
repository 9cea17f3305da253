/*
 * A one-line notice with an icon, a text and a close button, hidden until there is something to
 * say. showQueued() and showSent() both go through showText(), which sets the icon, the text and
 * the "queued" property the style sheet selects from. Closing empties the text and hides the
 * frame.
 */
#include "kit/writenotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

QString WriteNotice::queuedText()
{
    return u"Saved on this computer. It will be sent to the server when the connection returns."_s;
}

WriteNotice::WriteNotice(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_close(new QToolButton(this))
{
    setObjectName(u"writeNotice"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 8, 8);
    layout->addWidget(m_icon);
    m_text->setWordWrap(true);
    // Plain text: a notice may quote what the server sent.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text, 1);
    m_close->setObjectName(u"closeNotice"_s);
    m_close->setText(u"×"_s);
    m_close->setToolTip(u"Close"_s);
    m_close->setAccessibleName(u"Close notice"_s);
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, &WriteNotice::clear);
    // Setting it hidden explicitly keeps the notice out of sight when its parent is shown.
    setVisible(false);
}

void WriteNotice::showQueued(const QString &text)
{
    showText(text, true);
}

void WriteNotice::showSent(const QString &text)
{
    showText(text, false);
}

void WriteNotice::showText(const QString &text, bool queued)
{
    m_icon->setText(queued ? u"☁"_s : u"✓"_s);
    m_text->setText(text);
    setProperty("queued", queued);
    // The colours hang on the property: the frame and its labels take it up again.
    for (QWidget *widget : { static_cast<QWidget *>(this), static_cast<QWidget *>(m_icon),
                             static_cast<QWidget *>(m_text) }) {
        // Qt does not re-evaluate style rules when a dynamic property changes, so without this
        // pair the colours of the previous notice would remain.
        style()->unpolish(widget);
        style()->polish(widget);
    }
    // An empty text hides the notice instead of leaving a bare icon.
    setVisible(!text.isEmpty());
}

void WriteNotice::clear()
{
    m_text->clear();
    setVisible(false);
}

QString WriteNotice::text() const
{
    return m_text->text();
}

bool WriteNotice::isQueuedShown() const
{
    // clear() leaves the property as it was, so visibility must be tested too. It is also false
    // while a parent is hidden.
    return isVisible() && property("queued").toBool();
}
