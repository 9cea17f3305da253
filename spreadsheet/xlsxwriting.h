#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Spreadsheet {

// Writes a workbook of one sheet to path: the first row as headings (bold), every cell a
// text cell, so a value such as "=1+1" or "00123" is kept exactly as given and never
// computed. The file at path is replaced only once the new one is complete.
// Returns what went wrong, or nothing when the workbook was written.
std::optional<QString> writeWorkbook(const QString &path, const QString &sheetName,
                                     const QList<QStringList> &rows);

} // namespace Spreadsheet
