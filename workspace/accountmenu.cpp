/*
 * Lays out the panel once, in the constructor, with the identity labels above a divider and two
 * buttons below it. The texts stay empty until setUser() fills them from the user's JSON object,
 * and it can be called again when the user changes. The panel acts on nothing itself: a click on
 * either button is passed on as a signal, and whoever owns the panel decides when to show it.
 */
#include "workspace/accountmenu.h"

#include "assets/assets.h"
#include "kit/colors.h"
#include "kit/icontint.h"
#include "workspace/headertexts.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *entry(const QString &text, const QString &icon, const QColor &color, QWidget *parent)
{
    auto *button = new QPushButton(IconTint::icon(Assets::icon(icon), color), text, parent);
    button->setObjectName(QStringLiteral("menuEntry"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(17, 17));
    return button;
}

} // namespace

AccountMenu::AccountMenu(QWidget *parent)
    : QFrame(parent)
    , m_name(new QLabel(this))
    , m_email(new QLabel(this))
    , m_role(new QLabel(this))
{
    setObjectName(QStringLiteral("accountMenu"));
    setMinimumWidth(260);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(30, 27, 75, 45));
    // The widget takes ownership of the effect, and it holds one effect at a time, so setting
    // another would delete this shadow.
    setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 14, 8, 8);
    layout->setSpacing(2);
    m_name->setObjectName(QStringLiteral("menuName"));
    m_email->setObjectName(QStringLiteral("mutedText"));
    m_role->setObjectName(QStringLiteral("roleTag"));
    auto *who = new QVBoxLayout;
    who->setContentsMargins(10, 0, 10, 10);
    who->setSpacing(3);
    who->addWidget(m_name);
    who->addWidget(m_email);
    auto *roleRow = new QHBoxLayout;
    roleRow->setContentsMargins(0, 4, 0, 0);
    roleRow->addWidget(m_role);
    roleRow->addStretch();
    who->addLayout(roleRow);
    layout->addLayout(who);

    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("menuDivider"));
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    layout->addSpacing(4);

    auto *settings = entry(QStringLiteral("School Settings"), QStringLiteral("sliders"), Colors::text, this);
    auto *signOut = entry(QStringLiteral("Sign Out"), QStringLiteral("log-out"), Colors::rose, this);
    signOut->setProperty("tone", QStringLiteral("danger"));
    layout->addWidget(settings);
    layout->addWidget(signOut);
    connect(settings, &QPushButton::clicked, this, &AccountMenu::settingsRequested);
    connect(signOut, &QPushButton::clicked, this, &AccountMenu::signOutRequested);
    // An explicit hide() keeps the panel hidden when its parent is shown; without it, a child
    // widget would appear together with the parent.
    hide();
}

void AccountMenu::setUser(const QJsonObject &user)
{
    m_name->setText(HeaderTexts::accountName(user));
    m_email->setText(user.value(QLatin1String("email")).toString());
    // A missing or non-string email becomes an empty string, and hiding the label then also
    // removes its line from the layout.
    m_email->setVisible(!m_email->text().isEmpty());
    m_role->setText(HeaderTexts::roleTag(user));
    // Fits the panel to the new texts, since a name or email may be longer or shorter than the
    // last; the width stays at 260 or more.
    adjustSize();
}
