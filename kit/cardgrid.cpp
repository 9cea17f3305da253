/*
 * Lays out records as cards, one page at a time, and keeps the cards for reuse. setRecords() drops
 * the old cards, filters, shows the result and starts a zero-interval timer; setMatcher()
 * refilters and returns to page 1. Filtering yields positions in m_records, and showRows() turns a
 * slice of them into grid cells. Both it and the timer get their cards through cardFor().
 */
#include "kit/cardgrid.h"

#include <QGridLayout>
#include <QTimer>

namespace {

// Few enough that an idle turn of the event loop stays well inside a frame.
constexpr int CardsPerIdleTurn = 2;

} // namespace

// Creates the grid widget here so that the private constructor can give the same pointer to the
// base class and to m_grid.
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
    , m_idleMaking(new QTimer(this))
{
    m_idleMaking->setInterval(0);
    connect(m_idleMaking, &QTimer::timeout, this, &CardGrid::makeSomeCards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(14);
    for (int column = 0; column < m_columns; ++column)
        m_cards->setColumnStretch(column, 1);
}

void CardGrid::setRecords(const QJsonArray &records)
{
    // Cards are keyed by position in m_records, so old ones must go before the array changes, or
    // they would show for new records.
    forgetCards();
    m_records = records;
    applyMatcher();
    showLoaded();
    m_idleMaking->start();
}

void CardGrid::forgetCards()
{
    while (QLayoutItem *item = m_cards->takeAt(0))
        delete item;
    // takeAt() gave up the layout items but not their widgets; m_made also holds the cards that
    // are off the page.
    qDeleteAll(m_made);
    m_made.clear();
    m_nextToMake = 0;
}

QWidget *CardGrid::cardFor(qsizetype record)
{
    QWidget *&card = m_made[record];
    if (!card) {
        card = m_makeCard(m_records.at(record).toObject(), m_grid);
        card->hide();
    }
    return card;
}

void CardGrid::makeSomeCards()
{
    // Cards already made for a page are passed over without counting towards the turn's limit.
    for (int made = 0; made < CardsPerIdleTurn && m_nextToMake < m_records.size(); ++m_nextToMake) {
        if (!m_made.contains(m_nextToMake)) {
            cardFor(m_nextToMake);
            ++made;
        }
    }
    if (m_nextToMake >= m_records.size())
        m_idleMaking->stop();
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
        item->widget()->hide();
        delete item;
    }
    for (qsizetype index = rows.begin; index < rows.end; ++index) {
        const int position = int(index - rows.begin);
        QWidget *card = cardFor(m_shown.at(index));
        // With 3 columns, position 4 goes to row 1, column 1.
        m_cards->addWidget(card, position / m_columns, position % m_columns);
        card->show();
    }
}
