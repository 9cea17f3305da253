#pragma once

#include "core/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Spreadsheet {

// What an untrusted workbook may cost before it is refused. The defaults fit any
// school's import many times over and keep a hostile file from filling the memory.
struct Limits
{
    qint64 fileBytes = 5 * 1024 * 1024;
    qint64 unpackedBytes = 50 * 1024 * 1024; // .xlsx: the parts read, once unzipped
    int rows = 20000; // below the heading row
    int columns = 1000;
};

// One row of the sheet that holds a value: its number as the spreadsheet program shows it
// (1 for the first), and the text each cell displays, from column A on, without trailing
// empty cells.
struct SheetRow
{
    int number = 0;
    QStringList cells;
};

enum class ReadProblem {
    Unopenable,
    TooLarge,
    NotAWorkbook,
    Damaged,
    PasswordProtected,
    UnpacksTooLarge,
    TooManyRows,
    TooManyColumns,
};

struct ReadFailure
{
    ReadProblem problem;
    QString message; // one sentence for the person who chose the file
};

using SheetRows = QList<SheetRow>;

// The rows of the first sheet (in workbook order) of an .xlsx or .xls file, told apart by
// their content, not their name. Rows without any value are left out.
Result<SheetRows, ReadFailure> readFirstSheet(const QString &path, const Limits &limits = {});

ReadFailure failure(ReadProblem problem, const Limits &limits = {});

} // namespace Spreadsheet
