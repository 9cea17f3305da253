/*
 * Creates and fills tables that neither scroll nor take edits, selection or focus. Because make()
 * turns both scroll bars off, fitHeight() has to run after the row count changes, or rows would be
 * cut off. Both use the same row height, which keeps the computed height true.
 */
#include "academic/period/periodtable.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {
constexpr int rowHeight = 48;
}

QTableWidget *PeriodTable::make(const QStringList &columns, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(columns.size()), parent);
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

void PeriodTable::setText(QTableWidget *table, int row, int column, const QString &text, bool emphasised)
{
    auto *item = new QTableWidgetItem(text);
    if (emphasised) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    // The table takes ownership of the item and deletes the one it replaces.
    table->setItem(row, column, item);
}

void PeriodTable::fitHeight(QTableWidget *table)
{
    const int header = table->horizontalHeader()->sizeHint().height();
    // An empty table still gets the height of one row. With ten rows, a header of 30 and a frame
    // of 1, the height is 30 + 480 + 2 = 512.
    table->setFixedHeight(header + std::max(1, table->rowCount()) * rowHeight + 2 * table->frameWidth());
}
