#pragma once

#include "academic/subjects/subjectsrules.h"
#include "kit/formdialog.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class RecordTable;

// "Bulk Import Curriculum": a workbook's rows previewed, and what will be left out
// (rows without a name, sections the school does not have) listed before anything is sent.
class CurriculumImportDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit CurriculumImportDialog(QWidget *host);

    // The school's sections: rows are matched against them, and a row without one takes the first.
    void setSections(const QJsonArray &sections);
    // Opens with no rows read.
    void openEmpty();
    // Reads the workbook at path; a file that cannot be read says why in the form.
    void loadFile(const QString &path);

    // The rows of an import sent before, for correcting it: shown as a workbook's rows are.
    void fill(const QList<SubjectsRules::ImportRow> &rows);

    const SubjectsRules::ImportPlan &plan() const { return m_plan; }
    QString leftOutText() const;
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *clearButton() const { return m_clear; }

private:
    QString problem() override;
    void clearFields() override;
    void onChooseClicked();
    void showRows();

    QStackedWidget *m_faces;
    QPushButton *m_choose;
    QPushButton *m_clear;
    RecordTable *m_preview;
    QLabel *m_leftOut;
    QStringList m_sectionNames;
    QList<SubjectsRules::ImportRow> m_rows;
    SubjectsRules::ImportPlan m_plan;
};
