#pragma once

#include "kit/formdialog.h"
#include "people/students/studentsrules.h"

#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// "Enroll New Student" or "Edit Student Record": the names, gender and class; on enrolment
// also the registration number, the address and the guardian's e-mail addresses.
class StudentFormDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit StudentFormDialog(QWidget *host);

    void setClasses(const QJsonArray &classes);
    const QJsonArray &classes() const { return m_classes; }
    // An empty form keeps the gender and class of the last enrolment.
    void openForNew();
    void openFor(const QJsonObject &student);
    // The enrolment form filled with values typed before (an application becoming a student, a
    // refused enrolment corrected); it opens with open().
    void fillEnrolment(const StudentsRules::Enrolment &values);
    // The edit form of a student filled with values; the registration number is shown, not edited.
    void fillEdit(const QString &studentId, const StudentsRules::Enrolment &values);
    // The student being edited; empty on enrolment.
    const QString &studentId() const { return m_studentId; }
    StudentsRules::Enrolment values() const;
    QLineEdit *field(const QString &name) const { return m_fields.value(name); }
    QComboBox *genderChooser() const { return m_gender; }
    QComboBox *classChooser() const { return m_class; }

private:
    QString problem() override;
    void clearFields() override;
    QLineEdit *addLine(const QString &name, const QString &label, const QString &placeholder = {});
    // Enrolment asks for everything; an edit for what the client may change.
    void showMode(bool enrolling);
    void setValues(const StudentsRules::Enrolment &values);

    QString m_studentId;
    QJsonArray m_classes;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QWidget *> m_labels;
    QComboBox *m_gender;
    QComboBox *m_class;
    QLabel *m_subtitle;
    QLabel *m_hint;
};
