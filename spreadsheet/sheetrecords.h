#pragma once

#include "spreadsheet/sheetread.h"

#include <QHash>

// A sheet's rows as records keyed by its heading row, the shape every import reads.
namespace SheetRecords {

struct Record
{
    int rowNumber = 0; // as the spreadsheet program shows it, for messages about the row
    QHash<QString, QString> values; // an empty cell gives no key at all
};

// The key of each column: its heading text; "__EMPTY" for a column without one; a text
// used again gets "_1", "_2"… on its later uses. Columns beyond the heading row are
// columns without a heading.
QStringList keys(const QStringList &headings, qsizetype columns);

// Every row below the first as a record; the first row gives the keys.
QList<Record> fromRows(const Spreadsheet::SheetRows &rows);

} // namespace SheetRecords
