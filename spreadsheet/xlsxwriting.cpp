/*
 * Exports rows of text as an .xlsx with one sheet and a bold first row. writeWorkbook builds the
 * file under a temporary name in the target's folder, lets writeRows fill it, and moves it to path
 * only once libxlsxwriter has closed it without error. Both functions return nullopt on success
 * and a readable message otherwise.
 */
#include "spreadsheet/xlsxwriting.h"

#include "spreadsheet/spreadsheetlogging.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace Spreadsheet {

namespace {

constexpr int MaxCellCharacters = 32767; // what one cell of a workbook may hold

std::optional<QString> writeRows(lxw_workbook *workbook, const QString &sheetName,
                                 const QList<QStringList> &rows)
{
    const QByteArray name = sheetName.toUtf8();
    if (workbook_validate_sheet_name(workbook, name.constData()) != LXW_NO_ERROR)
        return u"\"%1\" cannot name a sheet: at most 31 characters, none of []:*?/\\."_s.arg(sheetName);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.constData());
    lxw_format *heading = workbook_add_format(workbook);
    if (!sheet || !heading)
        return u"The workbook could not be built."_s;
    format_set_bold(heading);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        for (qsizetype column = 0; column < rows.at(row).size(); ++column) {
            const QString &text = rows.at(row).at(column);
            if (text.isEmpty())
                continue;
            // size counts UTF-16 units, so a character such as an emoji counts as two.
            if (text.size() > MaxCellCharacters)
                return u"Row %1 holds a text longer than the %2 characters a cell can hold."_s.arg(row + 1)
                    .arg(MaxCellCharacters);
            const lxw_error written
                = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(),
                                         row == 0 ? heading : nullptr);
            if (written != LXW_NO_ERROR)
                return u"Row %1 could not be written: %2."_s.arg(row + 1).arg(
                    QString::fromUtf8(lxw_strerror(written)));
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> writeWorkbook(const QString &path, const QString &sheetName,
                                     const QList<QStringList> &rows)
{
    // Written beside the target first, so a failed export never leaves half a workbook under its name.
    QTemporaryFile partial(QFileInfo(path).absolutePath() + u"/.quillory-export-XXXXXX.xlsx"_s);
    if (!partial.open())
        return u"The workbook could not be saved in %1: %2"_s.arg(QFileInfo(path).absolutePath(),
                                                                  partial.errorString());
    // Closing keeps the file and its name but lets go of the handle, as libxlsxwriter opens the
    // file again by name.
    partial.close();
    lxw_workbook *workbook = workbook_new(QFile::encodeName(partial.fileName()).constData());
    if (!workbook)
        return u"The workbook could not be started."_s;
    const std::optional<QString> problem = writeRows(workbook, sheetName, rows);
    // Called even after a problem, because it also frees the workbook. The file is written here,
    // so disk errors surface in closed; a problem with the rows is still reported first.
    const lxw_error closed = workbook_close(workbook);
    if (problem)
        return problem;
    if (closed != LXW_NO_ERROR) {
        qCWarning(lcSpreadsheet) << "[spreadsheet] writing the workbook failed:" << lxw_strerror(closed);
        return u"The workbook could not be saved: %1."_s.arg(QString::fromUtf8(lxw_strerror(closed)));
    }
    // QFile::rename does not overwrite, so an existing file has to go first. Nothing before this
    // step touches it, so a failure above leaves the earlier file as it was.
    if (QFile::exists(path) && !QFile::remove(path))
        return u"%1 could not be replaced; it may be open in another program."_s.arg(
            QFileInfo(path).fileName());
    if (!partial.rename(path))
        return u"The workbook could not be saved as %1: %2"_s.arg(QFileInfo(path).fileName(),
                                                                  partial.errorString());
    // After the rename the object stands for path itself, so with auto-removal left on, the
    // finished workbook would be deleted when partial goes out of scope.
    partial.setAutoRemove(false);
    return std::nullopt;
}

} // namespace Spreadsheet
