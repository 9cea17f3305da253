#include "finance/figurerow.h"

#include "kit/card.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

QLabel *line(const QString &objectName, QWidget *card)
{
    auto *label = new QLabel(card);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // A session or term name is the school's own text.
    label->setTextFormat(Qt::PlainText);
    card->layout()->addWidget(label);
    return label;
}

} // namespace

FigureRow::FigureRow(const QStringList &titles, bool captions, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const QString &title : titles) {
        auto *card = new Card(this);
        line(u"figureTitle"_s, card)->setText(title);
        // Bold and dark, but small enough for a row of cards on a narrow or scaled screen.
        m_figures.append(line(u"cardTitle"_s, card));
        if (captions)
            m_captions.append(line(u"mutedText"_s, card));
        // Cards of a row are as tall as the tallest: the words stay at the top of the shorter ones.
        qobject_cast<QBoxLayout *>(card->layout())->addStretch();
        // The cards share the row alike, whatever their words.
        layout->addWidget(card, 1);
    }
}

void FigureRow::setFigure(qsizetype card, const QString &figure, const QString &caption)
{
    m_figures.at(card)->setText(figure);
    if (card < m_captions.size())
        m_captions.at(card)->setText(caption);
}

QStringList FigureRow::figures() const
{
    QStringList shown;
    for (const QLabel *figure : m_figures)
        shown.append(figure->text());
    return shown;
}
