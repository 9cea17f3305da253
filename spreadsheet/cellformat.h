#pragma once

#include <QString>

// How a number cell is shown: the few number formats whose text matters to an import
// (dates, times, zero-padded codes, fixed decimals); every other one reads as General.
namespace CellFormat {

enum class Kind { General, Date, Time, DateTime, ZeroPadded, Fixed };

struct NumberFormat
{
    Kind kind = Kind::General;
    int digits = 0; // ZeroPadded: the width; Fixed: the decimals
};

// The formats every workbook knows by number without writing them out.
NumberFormat builtIn(int id);
// A format the workbook writes out, such as "dd/mm/yyyy" or "00000".
NumberFormat fromCode(const QString &code);

// Dates as 2026-03-15, date-times as 2026-03-15 08:30:00, times as 08:30:00 (what .xls files
// give too), so a date reads the same whichever program wrote the file.
QString numberText(double value, const NumberFormat &format, bool dates1904 = false);
// Whole numbers without a decimal point, others with up to 15 significant digits.
QString generalText(double value);

} // namespace CellFormat
