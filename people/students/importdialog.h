#pragma once

#include "kit/formdialog.h"
#include "people/students/studentsrules.h"

#include <QFileDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTableWidget;

// "Bulk Student Admissions": the template's columns, a spreadsheet chosen from disk,
// a preview of its rows (unmatched classes in red), the rows that will be left out and
// why, and "Import n Students" counting only the rows that will be sent.
class ImportDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit ImportDialog(QWidget *host);

    void setClasses(const QJsonArray &classes) { m_classes = classes; }
    // Reads the workbook at path into the preview; the form error says when it cannot.
    void readFile(const QString &path);
    const QList<StudentsRules::ImportRow> &rows() const { return m_rows; }
    void showRefusal(const QString &message, const QStringList &errors);

    QTableWidget *preview() const { return m_preview; }
    QLabel *skippedList() const { return m_skipped; }
    QPushButton *browseButton() const { return m_browse; }
    QFileDialog *fileDialog() const { return m_fileDialog; }

private:
    QString problem() override;
    void clearFields() override;
    void onBrowseClicked();
    void showRows();

    QJsonArray m_classes;
    QList<StudentsRules::ImportRow> m_rows;
    QPushButton *m_browse;
    QPushButton *m_clear;
    QTableWidget *m_preview;
    QLabel *m_skipped;
    QLabel *m_errors;
    QPointer<QFileDialog> m_fileDialog;
};
