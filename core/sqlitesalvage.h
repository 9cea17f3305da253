#pragma once

#include "core/salvagereport.h"

#include <QSqlDatabase>
#include <QString>

// Copies every row that can still be read from the damaged file at damagedPath into the
// tables of the same names in target (whose schema is current), column by column as both
// have them. Rows are read one at a time by row id, so a damaged page costs the rows stored
// on it and no more; the table's primary-key index, kept on pages of its own, names the rows
// that were lost.
SalvageReport salvageRows(const QString &damagedPath, const QSqlDatabase &target);
