/*
 * Puts an icon beside wrapped rich text and ties visibility to the text: the banner starts hidden,
 * and setText() shows or hides it. Each resize then fits the minimum height to the wrapped text.
 */
#include "core/views/authnotice.h"

#include "assets/assets.h"
#include "kit/crisppixmaplabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

AuthNotice::AuthNotice(Tone tone, const QString &drawnIcon, QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("authNotice"));
    setProperty("tone", tone == Tone::Offline ? QStringLiteral("offline") : QStringLiteral("error"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    auto *icon = new CrispPixmapLabel(
        [drawnIcon](qreal ratio) { return Assets::drawn(drawnIcon, QSize(18, 18), ratio); }, this);
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    layout->addWidget(m_text, 1);
    setVisible(false);
}

void AuthNotice::setText(const QString &richText)
{
    // The label reads this as markup, so a caller must escape a literal < or &.
    m_text->setText(richText);
    setVisible(!richText.isEmpty());
}

QString AuthNotice::text() const
{
    return m_text->text();
}

void AuthNotice::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int needed = layout()->heightForWidth(width());
    // A new minimum height can cause another resize and bring control back here; the comparison
    // ends that once the height fits.
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}
