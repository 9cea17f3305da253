/*
 * Turns a chosen workbook, or the rows of an import sent before, into the JSON rows to send and a
 * preview of name, staff ID and role. Both ways end in showRows, which keeps and previews the same
 * rows, so what the user sees is what rows() gives.
 */
#include "people/staff/staffimportdialog.h"

#include "kit/modaldialog.h"
#include "people/staff/staffrules.h"
#include "spreadsheet/sheetread.h"
#include "spreadsheet/sheetrecords.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

StaffImportDialog::StaffImportDialog(QWidget *host)
    : SheetImportDialog(
        host, u"Bulk Staff & Faculty Admissions"_s,
        u"Upload an Excel (.xlsx or .xls) file. Columns: Full Name (or First Name / Surname), "
        "Staff ID, Email, Phone, Gender, Role. Staff sign in with their e-mail, so every row "
        "needs one."_s,
        { u"Name"_s, u"Staff ID"_s, u"Role"_s }, u"Import %1 Staff"_s)
{
    modal()->setObjectName(u"staffImportDialog"_s);
}

void StaffImportDialog::readFile(const QString &path)
{
    // Dropped before reading, so a file that cannot be read leaves no rows of the last one to
    // send.
    m_rows = {};
    const auto read = Spreadsheet::readFirstSheet(path);
    if (!read) {
        showPreview({}, {});
        showError(u"Invalid spreadsheet format. "_s + read.error().message);
        return;
    }
    const StaffRules::ImportRows import = StaffRules::importRows(SheetRecords::fromRows(read.value()));
    // Clears the message a former, unreadable file may have left.
    showError({});
    showRows(import.rows, import.skipped);
}

void StaffImportDialog::fill(const QJsonArray &rows)
{
    showRows(rows, {});
}

void StaffImportDialog::showRows(const QJsonArray &rows, const QStringList &skipped)
{
    m_rows = rows;
    QList<QStringList> cells;
    for (const QJsonValue &row : rows) {
        cells.append({ row[u"firstName"_s].toString() + u' ' + row[u"surname"_s].toString(),
                       row[u"staffId"_s].toString(), StaffRules::roleText(row[u"staffType"_s].toString()) });
    }
    showPreview(cells, skipped);
}

void StaffImportDialog::forgetRows()
{
    m_rows = {};
}
