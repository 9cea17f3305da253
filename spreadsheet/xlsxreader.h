#pragma once

#include "spreadsheet/sheetread.h"

// The first sheet of an .xlsx workbook held in memory.
Result<Spreadsheet::SheetRows, Spreadsheet::ReadFailure>
readXlsxFirstSheet(const QByteArray &bytes, const Spreadsheet::Limits &limits);
