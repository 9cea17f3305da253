#include "kit/pageheader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

// m_actions is built on m_actionsBox, so the header must keep declaring m_actionsBox before it.
PageHeader::PageHeader(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(this))
    , m_badge(new QLabel(this))
    , m_subtitle(new QLabel(this))
    , m_actionsBox(new QWidget(this))
    , m_actions(new QHBoxLayout(m_actionsBox))
{
    setObjectName(QStringLiteral("pageHeader"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(18, 14, 18, 14);
    rows->setSpacing(12);
    m_topRow = new QHBoxLayout;
    m_topRow->setSpacing(14);
    rows->addLayout(m_topRow);
    auto *layout = m_topRow;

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
    // The text block takes all spare width, which pushes the actions to the right edge.
    layout->addLayout(text, 1);

    m_subtitle->setWordWrap(true);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(8);
    layout->addWidget(m_actionsBox);
    m_lowerRow = new QHBoxLayout;
    m_lowerRow->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(m_lowerRow);
    setSubtitle(subtitle);
}

void PageHeader::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeActions();
}

int PageHeader::widthBesideTitle() const
{
    const QMargins margins = layout()->contentsMargins();
    const int titleWidth = std::max(m_title->sizeHint().width()
                                        + (m_badge->isVisible() ? m_badge->sizeHint().width() + 10 : 0),
                                    MinimumSubtitleWidth);
    const int estimate
        = margins.left() + 44 + 14 + titleWidth + 14 + m_actionsBox->sizeHint().width() + margins.right();
    // The layout knows better than the sum (the style sheet's paddings): once the actions have
    // stood beside the title, what it asked for then counts too.
    return std::max(estimate, m_widthBesideTitle);
}

void PageHeader::placeActions()
{
    // Beside the title while both fit (at 1366 px, or 150 % scale, a screen with many actions
    // does not): then the actions take a row of their own under it, never cut off at the edge.
    if (!actionsBelowTitle())
        m_widthBesideTitle = std::max(m_widthBesideTitle, minimumSizeHint().width());
    const int needed = widthBesideTitle();
    // Moving the actions changes the page's height, which can bring its scroll bar and take width
    // away, or give it back: they come back beside the title only with room to spare, so that
    // the move cannot undo itself and the header settle nowhere.
    const bool below = actionsBelowTitle() ? width() < needed + ReturnMargin : width() < needed;
    if (below == actionsBelowTitle())
        return;
    if (below) {
        m_topRow->removeWidget(m_actionsBox);
        m_lowerRow->addWidget(m_actionsBox);
        m_lowerRow->addStretch();
    } else {
        // Deleting the layout's items leaves their widget alone.
        while (QLayoutItem *item = m_lowerRow->takeAt(0))
            delete item;
        m_topRow->addWidget(m_actionsBox);
    }
}

void PageHeader::setTitle(const QString &title)
{
    m_widthBesideTitle = 0;
    // A title may name a record the server sent (a subject, a class): never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
}

void PageHeader::setBadge(const QString &badge)
{
    m_widthBesideTitle = 0;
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
    m_widthBesideTitle = 0;
    m_actions->addWidget(action);
    placeActions();
}

bool PageHeader::actionsBelowTitle() const
{
    // indexOf() gives -1 when the box is not in the lower row.
    return m_lowerRow->indexOf(m_actionsBox) >= 0;
}
