/*
 * Draws a centred card of fixed width on a full-window ground, with a soft shadow behind it. The
 * card holds the logo and, below it, an empty layout that a screen gets from cardLayout() and
 * fills with its own widgets.
 */
#include "core/views/authcard.h"

#include "assets/assets.h"
#include "kit/crisppixmaplabel.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

AuthCard::AuthCard(QWidget *parent)
    : QWidget(parent)
    , m_cardLayout(new QVBoxLayout)
    , m_card(new QFrame(this))
    , m_shadow(QColor(79, 70, 229, 40), 40, QPoint(0, 12), 20)
{
    setObjectName(QStringLiteral("authScreen"));
    // A plain QWidget subclass does not draw its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);

    QFrame *card = m_card;
    card->setObjectName(QStringLiteral("authCard"));
    card->setFixedWidth(500);

    auto *logo = new CrispPixmapLabel(
        [](qreal ratio) { return Assets::drawn(QStringLiteral("logo-light"), QSize(210, 56), ratio); }, card);
    logo->setAccessibleName(QStringLiteral("Quillory"));
    logo->setAlignment(Qt::AlignCenter);

    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(36, 30, 36, 28);
    inner->setSpacing(14);
    inner->addWidget(logo);
    inner->addSpacing(4);
    // m_cardLayout has no parent until here; the card's layout now owns it, and widgets added to
    // it become children of the card.
    inner->addLayout(m_cardLayout);
    m_cardLayout->setSpacing(14);

    auto *centring = new QVBoxLayout(this);
    centring->addStretch();
    centring->addWidget(card, 0, Qt::AlignHCenter);
    centring->addStretch();
}

void AuthCard::paintEvent(QPaintEvent *event)
{
    // The lavender ground is the style sheet's; the shadow goes on it, under the card.
    QWidget::paintEvent(event);
    QPainter painter(this);
    m_shadow.paint(painter, m_card->geometry(), devicePixelRatioF());
}
