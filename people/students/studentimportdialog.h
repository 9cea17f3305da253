#pragma once

#include "kit/sheetimportdialog.h"
#include "people/students/studentsrules.h"

// "Bulk Student Admissions": a spreadsheet of students matched against the school's classes,
// the rows to send previewed (a class the school lacks in red), the rows left out named with
// their reason, and the sheet's own check (addresses, guardians, classes) before sending.
class StudentImportDialog final : public SheetImportDialog
{
    Q_OBJECT

public:
    explicit StudentImportDialog(QWidget *host);

    void setClasses(const QJsonArray &classes) { m_classes = classes; }
    void readFile(const QString &path) override;
    // The rows of an import sent before, for correcting it: shown as a workbook's rows are.
    void fill(const QList<StudentsRules::ImportRow> &rows);
    // Every row read, those left out included.
    const QList<StudentsRules::ImportRow> &rows() const { return m_rows; }

private:
    void forgetRows() override;
    QString rowsProblem() const override;
    void showRows();

    QJsonArray m_classes;
    QList<StudentsRules::ImportRow> m_rows;
};
