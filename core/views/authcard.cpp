#include "authcard.h"

#include "assets.h"

#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

AuthCard::AuthCard(QWidget *parent)
    : QWidget(parent)
    , m_cardLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("authScreen"));
    setAttribute(Qt::WA_StyledBackground);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("authCard"));
    card->setFixedWidth(500);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 12);
    shadow->setColor(QColor(79, 70, 229, 40));
    card->setGraphicsEffect(shadow);

    auto *logo = new QLabel(card);
    logo->setPixmap(QIcon(Assets::logoLight).pixmap(QSize(210, 56)));
    logo->setAccessibleName(QStringLiteral("Quillory"));
    logo->setAlignment(Qt::AlignCenter);

    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(36, 30, 36, 28);
    inner->setSpacing(14);
    inner->addWidget(logo);
    inner->addSpacing(4);
    inner->addLayout(m_cardLayout);
    m_cardLayout->setSpacing(14);

    auto *centring = new QVBoxLayout(this);
    centring->addStretch();
    centring->addWidget(card, 0, Qt::AlignHCenter);
    centring->addStretch();
}
