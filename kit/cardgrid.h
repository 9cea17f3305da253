#pragma once

#include "kit/pagedlist.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class QGridLayout;

// Records as a paged grid of cards. Meant for short lists (sections, classes): a
// card is a widget per record of the page shown.
class CardGrid final : public PagedList
{
    Q_OBJECT

public:
    using CardMaker = std::function<QWidget *(const QJsonObject &record, QWidget *parent)>;
    using Matcher = std::function<bool(const QJsonObject &record)>;

    CardGrid(const ListPane::Texts &texts, CardMaker makeCard, int columns, QWidget *parent = nullptr);

    void setRecords(const QJsonArray &records);
    // Shows only the records the matcher lets through, from page 1; a keystroke in a search
    // box costs one pass over the records and the cards of one page.
    void setMatcher(Matcher matcher);
    // How many records the matcher lets through.
    int shownCount() const { return int(m_shown.size()); }
    // The cards of the page shown, in order.
    QList<QWidget *> cards() const;

private:
    CardGrid(const ListPane::Texts &texts, CardMaker makeCard, int columns, QWidget *grid, QWidget *parent);
    int rowCount() const override { return int(m_shown.size()); }
    void applyMatcher();
    void showRows(Pagination::Slice rows) override;

    CardMaker m_makeCard;
    int m_columns;
    QWidget *m_grid;
    QGridLayout *m_cards;
    QJsonArray m_records;
    Matcher m_matcher;
    // Positions in m_records of the records the matcher lets through.
    QList<qsizetype> m_shown;
};
