#pragma once

#include "academic/subjects/subjectsrules.h"
#include "kit/formdialog.h"

class QComboBox;
class QLineEdit;

// "Add New Subject" and "Edit Subject": title, code and section, where "All sections"
// keeps a subject for every section.
class SubjectDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit SubjectDialog(QWidget *host);

    // The sections offered, by name and id.
    void setSections(const QJsonArray &sections);
    // Empty for a new subject; the subject's fields preset for an edit.
    void openFor(const QJsonObject &subject);
    // The values of a subject write sent before, for correcting it.
    void fill(const SubjectsRules::SubjectFields &fields);

    QString editedId() const { return m_editedId; }
    SubjectsRules::SubjectFields values() const;

private:
    QString problem() override;
    void clearFields() override;
    void chooseSection(const QString &id, const QString &name);

    QLineEdit *m_name;
    QLineEdit *m_code;
    QComboBox *m_section;
    QString m_editedId;
};
