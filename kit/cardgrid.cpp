#include "kit/cardgrid.h"

#include <QGridLayout>

CardGrid::CardGrid(const ListPane::Texts &texts, CardMaker makeCard, int columns, QWidget *parent)
    : CardGrid(texts, std::move(makeCard), columns, new QWidget, parent)
{ }

CardGrid::CardGrid(const ListPane::Texts &texts, CardMaker makeCard, int columns, QWidget *grid,
                   QWidget *parent)
    : PagedList(texts, grid, 8, parent)
    , m_makeCard(std::move(makeCard))
    , m_columns(std::max(1, columns))
    , m_grid(grid)
    , m_cards(new QGridLayout(grid))
{
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(14);
    for (int column = 0; column < m_columns; ++column)
        m_cards->setColumnStretch(column, 1);
}

void CardGrid::setRecords(const QJsonArray &records)
{
    m_records = records;
    applyMatcher();
    showLoaded();
}

void CardGrid::setMatcher(Matcher matcher)
{
    m_matcher = std::move(matcher);
    applyMatcher();
    showPage(1);
}

void CardGrid::applyMatcher()
{
    m_shown.clear();
    for (qsizetype index = 0; index < m_records.size(); ++index) {
        if (!m_matcher || m_matcher(m_records.at(index).toObject()))
            m_shown.append(index);
    }
}

QList<QWidget *> CardGrid::cards() const
{
    QList<QWidget *> cards;
    for (int index = 0; index < m_cards->count(); ++index)
        cards.append(m_cards->itemAt(index)->widget());
    return cards;
}

void CardGrid::showRows(Pagination::Slice rows)
{
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype index = rows.begin; index < rows.end; ++index) {
        const int position = int(index - rows.begin);
        m_cards->addWidget(m_makeCard(m_records.at(m_shown.at(index)).toObject(), m_grid),
                           position / m_columns, position % m_columns);
    }
}
