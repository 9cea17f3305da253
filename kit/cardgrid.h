#pragma once

#include "kit/pagedlist.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class QGridLayout;
class QTimer;

// Records as a paged grid of cards. Meant for short lists (sections, classes): a
// card is a widget per record. A styled card costs milliseconds to make, so a search
// that rebuilt the page's cards on every keystroke would miss a frame (bench/run
// --only grid): each card is made once per set of records, those of the page at once
// and the others a few at a time while the program is idle, and a keystroke only
// places the cards of its page.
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
    QWidget *cardFor(qsizetype record);
    void forgetCards();
    void makeSomeCards();

    CardMaker m_makeCard;
    int m_columns;
    QWidget *m_grid;
    QGridLayout *m_cards;
    QJsonArray m_records;
    Matcher m_matcher;
    // Positions in m_records of the records the matcher lets through.
    QList<qsizetype> m_shown;
    // The cards made for the records, by position in m_records; hidden while off the page.
    QHash<qsizetype, QWidget *> m_made;
    QTimer *m_idleMaking;
    qsizetype m_nextToMake = 0;
};
