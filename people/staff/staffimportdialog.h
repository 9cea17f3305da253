#pragma once

#include "kit/sheetimportdialog.h"

#include <QJsonArray>

// "Bulk Staff & Faculty Admissions": a spreadsheet of staff read into rows to send, each row
// left out named with its reason before anything is sent.
class StaffImportDialog final : public SheetImportDialog
{
    Q_OBJECT

public:
    explicit StaffImportDialog(QWidget *host);

    void readFile(const QString &path) override;
    // The rows of an import sent before, for correcting it: shown as a workbook's rows are; a
    // corrected workbook chosen after Clear replaces them.
    void fill(const QJsonArray &rows);
    // The rows that will be sent, in the sheet's order.
    const QJsonArray &rows() const { return m_rows; }

private:
    void forgetRows() override;
    void showRows(const QJsonArray &rows, const QStringList &skipped);

    QJsonArray m_rows;
};
