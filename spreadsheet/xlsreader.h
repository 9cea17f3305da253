#pragma once

#include "spreadsheet/sheetread.h"

// The first sheet of an .xls workbook (the binary format of Excel 97–2003) in the file at path.
// freexl reads a file by its name, so the caller has checked its size and kind already.
Result<Spreadsheet::SheetRows, Spreadsheet::ReadFailure> readXlsFirstSheet(const QString &path,
                                                                           const Spreadsheet::Limits &limits);
