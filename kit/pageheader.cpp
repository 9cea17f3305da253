#include "kit/pageheader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(this))
    , m_badge(new QLabel(this))
    , m_subtitle(new QLabel(this))
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("pageHeader"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(14);

    auto *iconTile = new QLabel(icon, this);
    iconTile->setObjectName(QStringLiteral("iconTile"));
    iconTile->setAlignment(Qt::AlignCenter);
    iconTile->setFixedSize(44, 44);
    layout->addWidget(iconTile);

    m_title->setObjectName(QStringLiteral("pageTitle"));
    setTitle(title);
    m_badge->setObjectName(QStringLiteral("badge"));
    m_badge->setVisible(false);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_badge);
    titleRow->addStretch();

    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addLayout(titleRow);
    text->addWidget(m_subtitle);
    layout->addLayout(text, 1);

    m_actions->setSpacing(8);
    layout->addLayout(m_actions);
    setSubtitle(subtitle);
}

void PageHeader::setTitle(const QString &title)
{
    // A title may name a record the server sent (a subject, a class): never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
}

void PageHeader::setBadge(const QString &badge)
{
    m_badge->setText(badge);
    m_badge->setVisible(!badge.isEmpty());
}

void PageHeader::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void PageHeader::addAction(QWidget *action)
{
    m_actions->addWidget(action);
}
