#pragma once

#include "kit/formdialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

struct ApiFailure;
class QLabel;
class QTableWidget;

// The frame of a spreadsheet import: what the sheet should hold, a button that opens a file
// chooser limited to .xlsx and .xls, a preview of the rows that will be sent, the rows left
// out with their reasons, the server's refusals listed under its message, and "Clear".
// The screen reads the chosen file and fills the preview; Save counts only the rows sent.
class SheetImportDialog : public FormDialog
{
    Q_OBJECT

public:
    // Reads the workbook at path into the preview; the form error says when it cannot.
    virtual void readFile(const QString &path) = 0;
    // A refusal of the import: the server's message (else fallback) and each line it listed.
    void showRefusal(const ApiFailure &failure, const QString &fallback) override;

    QTableWidget *preview() const { return m_preview; }
    QLabel *skippedList() const { return m_skipped; }
    QLabel *refusalList() const { return m_refusals; }
    QPushButton *browseButton() const { return m_browse; }
    QFileDialog *fileDialog() const { return m_fileDialog; }

protected:
    // countText: the Save button's text with %1 for the rows that will be sent.
    SheetImportDialog(QWidget *host, const QString &title, const QString &explanation,
                      const QStringList &columns, QString countText);

    // Shows the rows that will be sent, one list of cells each, and the rows left out with why.
    void showPreview(const QList<QStringList> &cells, const QStringList &skipped);
    // Drops the rows the screen read.
    virtual void forgetRows() = 0;
    // The screen's check of the rows it read, run on Save before anything is sent: what keeps
    // them from being sent (named in the form), or empty when they may go.
    virtual QString rowsProblem() const { return {}; }

private:
    QString problem() override;
    void clearFields() override;
    void onBrowseClicked();

    QString m_countText;
    QPushButton *m_browse;
    QPushButton *m_clear;
    QTableWidget *m_preview;
    QLabel *m_skipped;
    QLabel *m_refusals;
    QPointer<QFileDialog> m_fileDialog;
};
