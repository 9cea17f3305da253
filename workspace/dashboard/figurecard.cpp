/*
 * Lays out one figure inside a clickable card and passes that card's click on as its own signal.
 * Title, icon and caption are fixed at construction, while setValue and setTag change the rest
 * later. The labels themselves hold the current texts, and value and tag read them back from
 * there.
 */
#include "workspace/dashboard/figurecard.h"

#include "assets/assets.h"
#include "kit/clickablecard.h"
#include "kit/crisppixmaplabel.h"
#include "kit/icontint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The card is the parent of both labels, so it must stay declared before them in the class:
// members are initialised in declaration order.
FigureCard::FigureCard(const QString &icon, const QColor &accent, const QString &title,
                       const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_card(new ClickableCard(this))
    , m_value(new QLabel(m_card))
    , m_tag(new QLabel(m_card))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);
    m_card->setAccessibleName(title);

    // The callback keeps its own copies of path and colour, as it can be called after the
    // constructor returns.
    auto *tile = new CrispPixmapLabel(
        [path = Assets::icon(icon), accent](qreal ratio) { return IconTint::tile(path, accent, 40, ratio); },
        m_card);
    tile->setObjectName(QStringLiteral("figureIcon"));
    tile->setFixedSize(40, 40);
    auto *titleLabel = new QLabel(title, m_card);
    titleLabel->setObjectName(QStringLiteral("figureTitle"));
    titleLabel->setWordWrap(true);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(titleLabel, 1);
    top->addWidget(tile, 0, Qt::AlignTop);

    m_value->setObjectName(QStringLiteral("figureValue"));
    m_tag->setObjectName(QStringLiteral("figureTag"));
    // Hidden until setTag supplies text, so a card without a tag shows no empty label.
    m_tag->setVisible(false);
    auto *valueRow = new QHBoxLayout;
    valueRow->setSpacing(10);
    valueRow->addWidget(m_value);
    valueRow->addWidget(m_tag, 0, Qt::AlignVCenter);
    valueRow->addStretch();

    auto *captionLabel = new QLabel(caption, m_card);
    captionLabel->setObjectName(QStringLiteral("mutedText"));
    captionLabel->setWordWrap(true);

    auto *layout = static_cast<QVBoxLayout *>(m_card->layout());
    layout->addLayout(top);
    layout->addLayout(valueRow);
    layout->addWidget(captionLabel);
    connect(m_card, &ClickableCard::clicked, this, &FigureCard::clicked);
}

void FigureCard::setValue(const QString &value)
{
    m_value->setText(value);
}

void FigureCard::setTag(const QString &tag)
{
    m_tag->setText(tag);
    // An empty text hides the tag again.
    m_tag->setVisible(!tag.isEmpty());
}

QString FigureCard::value() const
{
    return m_value->text();
}

QString FigureCard::tag() const
{
    return m_tag->text();
}
