#pragma once

#include <QStringList>

class QTableWidget;
class QWidget;

// The read-only tables of the session and term panes.
namespace PeriodTable {
QTableWidget *make(const QStringList &columns, QWidget *parent);
void setText(QTableWidget *table, int row, int column, const QString &text, bool emphasised = false);
// A table as tall as its rows, so the page scrolls instead of the table.
void fitHeight(QTableWidget *table);
} // namespace PeriodTable
