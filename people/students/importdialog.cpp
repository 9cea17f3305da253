/*
 * Turns a chosen spreadsheet into rows for a bulk admission and shows what will and won't be sent.
 * The path runs from onBrowseClicked through the file dialog's signal to readFile, which fills
 * m_rows, and on to showRows, which derives the whole display from them. Whatever changes m_rows
 * has to call showRows afterwards, or the preview, the list of rows left out and the button's
 * count go stale.
 */
#include "people/students/importdialog.h"

#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "spreadsheet/sheetread.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ImportDialog::ImportDialog(QWidget *host)
    : FormDialog(host, u"Bulk Student Admissions"_s, u"Import 0 Students"_s, true)
{
    modal()->setObjectName(u"importDialog"_s);
    saveButton()->setObjectName(u"importStudents"_s);
    QLabel *explanation = FormFields::hint(
        u"Upload an Excel (.xlsx or .xls) file. Columns: First Name, Last Name, Gender, Registration Number, "
        "Class (e.g. JSS1 A), Guardian Name, Guardian Phone, Relationship, Address, City, State; optional "
        "Email and Guardian Email."_s,
        body());
    fields()->addWidget(explanation);
    m_browse = Buttons::secondary(u"Click to browse spreadsheet file (.xlsx or .xls files only)"_s, body());
    m_browse->setObjectName(u"browseSpreadsheet"_s);
    m_browse->setMinimumHeight(64);
    fields()->addWidget(m_browse);
    m_preview = new QTableWidget(0, 3, body());
    m_preview->setObjectName(u"importPreview"_s);
    m_preview->setHorizontalHeaderLabels({ u"Name"_s, u"Reg No"_s, u"Class"_s });
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_preview->verticalHeader()->hide();
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setMinimumHeight(200);
    fields()->addWidget(m_preview);
    m_skipped = new QLabel(body());
    m_skipped->setObjectName(u"importSkipped"_s);
    // Under Qt's default AutoText, a message that looks like HTML would be rendered as markup
    // instead of shown as written.
    m_skipped->setTextFormat(Qt::PlainText);
    m_skipped->setWordWrap(true);
    fields()->addWidget(m_skipped);
    m_errors = new QLabel(body());
    m_errors->setObjectName(u"importErrors"_s);
    m_errors->setTextFormat(Qt::PlainText);
    m_errors->setWordWrap(true);
    fields()->addWidget(m_errors);
    m_clear = Buttons::secondary(u"Clear"_s, body());
    m_clear->setObjectName(u"clearImport"_s);
    fields()->addWidget(m_clear, 0, Qt::AlignLeft);
    connect(m_browse, &QPushButton::clicked, this, &ImportDialog::onBrowseClicked);
    connect(m_clear, &QPushButton::clicked, this, &ImportDialog::clearFields);
    // Puts the empty dialog in its first state: browse button visible, preview and Clear hidden,
    // import disabled.
    showRows();
}

void ImportDialog::onBrowseClicked()
{
    // One file dialog at a time. It deletes itself on closing, which resets the QPointer to null
    // and lets the next click open a new one.
    if (m_fileDialog)
        return;
    m_fileDialog
        = new QFileDialog(modal()->window(), u"Choose a spreadsheet"_s, {}, u"Spreadsheets (*.xlsx *.xls)"_s);
    m_fileDialog->setObjectName(u"importFileDialog"_s);
    m_fileDialog->setFileMode(QFileDialog::ExistingFile);
    m_fileDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_fileDialog, &QFileDialog::fileSelected, this, &ImportDialog::readFile);
    // Returns at once instead of waiting for a choice; the file arrives later through
    // fileSelected, and cancelling leaves the current rows untouched.
    m_fileDialog->open();
}

void ImportDialog::readFile(const QString &path)
{
    // The old rows go before the read, so a file that fails to parse can't leave the previous
    // file's rows ready to import.
    m_rows.clear();
    m_errors->clear();
    const auto read = Spreadsheet::readFirstSheet(path);
    if (!read) {
        showRows();
        showError(u"Failed to parse Excel file. "_s + read.error().message);
        return;
    }
    // Classes are matched here and not again, so setClasses must come before the read; a later
    // call leaves these rows as they are.
    m_rows = StudentsRules::importRows(SheetRecords::fromRows(read.value()), m_classes);
    showError({});
    showRows();
}

void ImportDialog::showRows()
{
    const bool hasRows = !m_rows.isEmpty();
    m_browse->setVisible(!hasRows);
    m_preview->setVisible(hasRows);
    m_clear->setVisible(hasRows);
    // Setting the count to 0 also removes the items of an earlier file; otherwise setItem replaces
    // what a cell held, and the table owns the new item.
    m_preview->setRowCount(int(m_rows.size()));
    QStringList skipped;
    for (int index = 0; index < m_rows.size(); ++index) {
        const StudentsRules::ImportRow &row = m_rows.at(index);
        const QJsonObject &fields = row.fields;
        m_preview->setItem(index, 0,
                           new QTableWidgetItem(fields.value("firstName"_L1).toString() + u' '
                                                + fields.value("lastName"_L1).toString()));
        m_preview->setItem(index, 1, new QTableWidgetItem(fields.value("registrationNumber"_L1).toString()));
        const QString label = row.classLabel.isEmpty() ? u"—"_s : row.classLabel;
        // An unmatched "JSS1 A" reads "JSS1 A (no such class)", and an empty label "— (no such
        // class)". This only marks the cell; whether the row is listed as left out depends on
        // skipReason.
        auto *schoolClass = new QTableWidgetItem(row.classMatched ? label : label + u" (no such class)"_s);
        if (!row.classMatched)
            schoolClass->setForeground(Colors::rose);
        m_preview->setItem(index, 2, schoolClass);
        // Rows left out stay in the preview too. The number is the row's sheetRow, not its index
        // here, so the user can find it in the file.
        if (!row.skipReason.isEmpty())
            skipped.append(u"• Row %1: %2"_s.arg(row.sheetRow).arg(row.skipReason));
    }
    m_skipped->setVisible(!skipped.isEmpty());
    m_skipped->setText(skipped.isEmpty()
                           ? QString()
                           : u"%1 row(s) will be left out:\n"_s.arg(skipped.size()) + skipped.join(u'\n'));
    saveButton()->setText(u"Import %1 Students"_s.arg(StudentsRules::rowsToSend(m_rows)));
    saveButton()->setEnabled(StudentsRules::rowsToSend(m_rows) > 0);
}

// Keeps m_rows and the preview, so the user still sees the rows the errors refer to. An empty list
// of errors blanks the label.
void ImportDialog::showRefusal(const QString &message, const QStringList &errors)
{
    showError(message);
    QStringList lines;
    for (const QString &error : errors)
        lines.append(u"• "_s + error);
    m_errors->setText(lines.join(u'\n'));
}

QString ImportDialog::problem()
{
    // Removes the lines of an earlier refusal, which would otherwise stand beside the result of
    // the new check.
    m_errors->clear();
    return StudentsRules::importProblem(m_rows);
}

// Also runs from the Clear button. The classes are kept, so another file can be read straight
// away.
void ImportDialog::clearFields()
{
    m_rows.clear();
    m_errors->clear();
    showError({});
    showRows();
}
