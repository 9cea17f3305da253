/*
 * Turns the first sheet of a workbook, or rows handed over from an earlier import, into a preview
 * of the students to admit. Both ways replace m_rows and redraw from it, so the preview, the check
 * in rowsProblem and the list given out by rows() agree. Classes have to be set before a file is
 * read: matching takes place at reading, and a later setClasses leaves the rows as they are.
 */
#include "people/students/studentimportdialog.h"

#include "kit/colors.h"
#include "kit/modaldialog.h"
#include "spreadsheet/sheetread.h"

#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

// Place of "Class" among the headings given to the constructor: Name 0, Reg No 1, Class 2.
constexpr int classColumn = 2;

} // namespace

StudentImportDialog::StudentImportDialog(QWidget *host)
    : SheetImportDialog(
        host, u"Bulk Student Admissions"_s,
        u"Upload an Excel (.xlsx or .xls) file. Columns: First Name, Last Name, Gender, Registration Number, "
        "Class (e.g. JSS1 A), Guardian Name, Guardian Phone, Relationship, Address, City, State; optional "
        "Email and Guardian Email."_s,
        { u"Name"_s, u"Reg No"_s, u"Class"_s }, u"Import %1 Students"_s)
{
    modal()->setObjectName(u"studentImportDialog"_s);
}

void StudentImportDialog::readFile(const QString &path)
{
    // Emptied first, so a file that cannot be read leaves none of the previous file's rows behind.
    m_rows.clear();
    const auto read = Spreadsheet::readFirstSheet(path);
    if (!read) {
        showRows();
        showError(u"Failed to parse Excel file. "_s + read.error().message);
        return;
    }
    m_rows = StudentsRules::importRows(SheetRecords::fromRows(read.value()), m_classes);
    showError({});
    showRows();
}

void StudentImportDialog::fill(const QList<StudentsRules::ImportRow> &rows)
{
    m_rows = rows;
    showRows();
}

void StudentImportDialog::showRows()
{
    QList<QStringList> cells;
    QList<int> unmatched;
    QStringList skipped;
    for (const StudentsRules::ImportRow &row : std::as_const(m_rows)) {
        if (!row.skipReason.isEmpty()) {
            skipped.append(u"Row %1: %2"_s.arg(row.sheetRow).arg(row.skipReason));
            continue;
        }
        const QString label = row.classLabel.isEmpty() ? u"—"_s : row.classLabel;
        // The number kept is the place in the preview, where skipped rows take no place: a skipped
        // row followed by an unmatched one gives 0, not 1.
        if (!row.classMatched)
            unmatched.append(int(cells.size()));
        cells.append(
            { row.fields.value("firstName"_L1).toString() + u' ' + row.fields.value("lastName"_L1).toString(),
              row.fields.value("registrationNumber"_L1).toString(),
              row.classMatched ? label : label + u" (no such class)"_s });
    }
    showPreview(cells, skipped);
    for (const int row : std::as_const(unmatched))
        preview()->item(row, classColumn)->setForeground(Colors::rose);
}

QString StudentImportDialog::rowsProblem() const
{
    return StudentsRules::importProblem(m_rows);
}

void StudentImportDialog::forgetRows()
{
    m_rows.clear();
}
