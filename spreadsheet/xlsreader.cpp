/*
 * Reads the first sheet of a binary .xls file through freexl into rows of text. The workbook is
 * opened and checked for a password, its first sheet is selected, and the cells inside the sheet's
 * dimensions go through cellText. Blank cells and blank rows are dropped, but padding and row
 * numbers keep the positions of the rest. A cell that cannot be read or a limit that is exceeded
 * ends the read with a failure, without partial rows.
 */
#include "spreadsheet/xlsreader.h"

#include "spreadsheet/cellformat.h"
#include "spreadsheet/spreadsheetlogging.h"

#include <QFile>

#include <freexl.h>

#include <memory>

using namespace Qt::StringLiterals;
using Spreadsheet::failure;
using Spreadsheet::Limits;
using Spreadsheet::ReadFailure;
using Spreadsheet::ReadProblem;
using Spreadsheet::SheetRows;

namespace {

struct Closer
{
    void operator()(const void *handle) const { freexl_close(handle); }
};

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return CellFormat::generalText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return {};
    }
}

} // namespace

Result<SheetRows, ReadFailure> readXlsFirstSheet(const QString &path, const Limits &limits)
{
    const void *opened = nullptr;
    const int status = freexl_open(QFile::encodeName(path).constData(), &opened);
    // Owned before the status is looked at, so every return below closes the handle; unique_ptr
    // leaves a null one alone.
    std::unique_ptr<const void, Closer> handle(opened);
    if (status != FREEXL_OK) {
        qCInfo(lcSpreadsheet) << "[spreadsheet] freexl could not open the workbook:" << status;
        return Failure(failure(ReadProblem::Damaged, limits));
    }
    unsigned int protection = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK
        && protection == FREEXL_BIFF_OBFUSCATED)
        return Failure(failure(ReadProblem::PasswordProtected, limits));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(handle.get(), 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle.get(), &rowCount, &columnCount) != FREEXL_OK)
        return Failure(failure(ReadProblem::Damaged, limits));
    SheetRows rows;
    for (unsigned int row = 0; row < rowCount; ++row) {
        QStringList cells;
        for (unsigned short column = 0; column < columnCount; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle.get(), row, column, &cell) != FREEXL_OK)
                return Failure(failure(ReadProblem::Damaged, limits));
            const QString text = cellText(cell);
            if (text.isEmpty())
                continue;
            // Checked after blank cells are skipped, so only a cell with text can break the limit:
            // with 3 columns allowed, text in D (column 3) is refused.
            if (column >= limits.columns)
                return Failure(failure(ReadProblem::TooManyColumns, limits));
            // Fills the gap left by blanks: text in A and D alone gives four entries, the middle
            // two empty.
            while (cells.size() < column)
                cells.append(QString());
            cells.append(text);
        }
        if (cells.isEmpty())
            continue;
        // A limit of 100 lets through 101 filled rows, the heading and 100 below it; blank rows do
        // not count.
        if (rows.size() > limits.rows)
            return Failure(failure(ReadProblem::TooManyRows, limits));
        rows.append({ int(row) + 1, cells });
    }
    return rows;
}
