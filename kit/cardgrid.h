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

    CardGrid(const ListPane::Texts &texts, CardMaker makeCard, int columns, QWidget *parent = nullptr);

    void setRecords(const QJsonArray &records);
    // The cards of the page shown, in order.
    QList<QWidget *> cards() const;

private:
    CardGrid(const ListPane::Texts &texts, CardMaker makeCard, int columns, QWidget *grid, QWidget *parent);
    int rowCount() const override { return int(m_records.size()); }
    void showRows(Pagination::Slice rows) override;

    CardMaker m_makeCard;
    int m_columns;
    QWidget *m_grid;
    QGridLayout *m_cards;
    QJsonArray m_records;
};
