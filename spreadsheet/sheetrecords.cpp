/*
 * Turns sheet rows into records whose values are looked up by heading. fromRows measures the
 * widest row, has keys() name that many columns, and then files each non-empty cell under its
 * column's key.
 */
#include "spreadsheet/sheetrecords.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace SheetRecords {

QStringList keys(const QStringList &headings, qsizetype columns)
{
    QStringList keys;
    QHash<QString, int> uses;
    QSet<QString> taken;
    // Runs to the larger of both counts, so cells to the right of the last heading get a key too.
    for (qsizetype column = 0; column < std::max(columns, headings.size()); ++column) {
        const QString heading
            = column < headings.size() && !headings.at(column).isEmpty() ? headings.at(column) : u"__EMPTY"_s;
        QString key = heading;
        // A heading may itself read like a renamed repeat ("Name_1"), so the number grows until the key is
        // free.
        while (taken.contains(key))
            key = heading + u'_' + QString::number(++uses[heading]);
        taken.insert(key);
        keys.append(key);
    }
    return keys;
}

QList<Record> fromRows(const Spreadsheet::SheetRows &rows)
{
    if (rows.isEmpty())
        return {};
    qsizetype widest = 0;
    // Measuring every row first keeps columnKeys.at(column) in range below.
    for (const Spreadsheet::SheetRow &row : rows)
        widest = std::max(widest, row.cells.size());
    const QStringList columnKeys = keys(rows.first().cells, widest);
    QList<Record> records;
    records.reserve(rows.size() - 1);
    for (qsizetype at = 1; at < rows.size(); ++at) {
        Record record { rows.at(at).number, {} };
        const QStringList &cells = rows.at(at).cells;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            if (!cells.at(column).isEmpty())
                record.values.insert(columnKeys.at(column), cells.at(column));
        }
        records.append(record);
    }
    return records;
}

} // namespace SheetRecords
