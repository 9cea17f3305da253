/*
 * Builds and runs one dialog that serves both enrolment and editing. The constructor creates the
 * widgets once; openForNew() and openFor() then switch titles, labels and visible fields before
 * showing it. An empty m_studentId means enrolment, and problem() picks its checks by it. Line
 * edits and their labels sit in two hashes under the same short names, so the other methods reach
 * a field by name. values() collects raw, untrimmed text; trimming and the enrolment checks belong
 * to StudentsRules.
 */
#include "people/students/studentformdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These names must match those given to addLine(): showEnrolmentFields() uses the looked-up
// pointers unchecked, and a misspelt name would give a null one.
const QStringList enrolmentOnly { u"registrationNumber"_s, u"address"_s, u"city"_s, u"state"_s, u"email"_s,
                                  u"guardianEmail"_s };

} // namespace

StudentFormDialog::StudentFormDialog(QWidget *host)
    : FormDialog(host, u"Enroll New Student"_s, u"Enroll Student"_s, true)
{
    modal()->setObjectName(u"studentFormDialog"_s);
    saveButton()->setObjectName(u"saveStudent"_s);
    m_subtitle = new QLabel(body());
    m_subtitle->setObjectName(u"studentFormSubtitle"_s);
    // The registration number comes from the record, so markup characters in it must show as
    // typed.
    m_subtitle->setTextFormat(Qt::PlainText);
    fields()->addWidget(m_subtitle);
    addLine(u"firstName"_s, u"First Name *"_s);
    addLine(u"lastName"_s, u"Last Name / Surname *"_s);
    addLine(u"middleName"_s, u"Middle Name"_s);
    m_gender = new QComboBox(body());
    m_gender->setObjectName(u"studentGender"_s);
    // The lower-case data is what values() returns and what openFor() searches for; the visible
    // text can change without touching either.
    m_gender->addItem(u"Male"_s, u"male"_s);
    m_gender->addItem(u"Female"_s, u"female"_s);
    fields()->addWidget(FormFields::label(u"Gender *"_s, body()));
    fields()->addWidget(m_gender);
    addLine(u"registrationNumber"_s, u"Registration Number *"_s, u"e.g. QHS/2026/0142"_s);
    m_class = new QComboBox(body());
    m_class->setObjectName(u"studentClass"_s);
    fields()->addWidget(FormFields::label(u"Class & Arm *"_s, body()));
    fields()->addWidget(m_class);
    addLine(u"address"_s, u"Address *"_s);
    addLine(u"city"_s, u"City *"_s);
    addLine(u"state"_s, u"State *"_s);
    fields()->addWidget(FormFields::label(u"Guardian / Next of Kin"_s, body()));
    addLine(u"guardianName"_s, u"Guardian Name *"_s);
    addLine(u"guardianPhone"_s, u"Guardian Phone"_s);
    addLine(u"relationship"_s, u"Relationship *"_s, u"e.g. Father, Mother, Guardian"_s);
    addLine(u"email"_s, u"Student Email"_s);
    addLine(u"guardianEmail"_s, u"Guardian Email"_s);
    m_hint = FormFields::hint(u"Required when the student portal is on. Login details are emailed to the "
                              "student or guardian."_s,
                              body());
    fields()->addWidget(m_hint);
}

// Adds a label and a line edit in call order, which is the order on screen, and files both under
// the same name so they can be hidden together.
QLineEdit *StudentFormDialog::addLine(const QString &name, const QString &label, const QString &placeholder)
{
    auto *line = new QLineEdit(body());
    line->setObjectName(u"student_"_s + name);
    line->setPlaceholderText(placeholder);
    line->setMaxLength(200);
    QLabel *title = FormFields::label(label, body());
    fields()->addWidget(title);
    fields()->addWidget(line);
    m_fields.insert(name, line);
    m_labels.insert(name, title);
    return line;
}

// The id chosen before the refill is passed along, so a reload of the classes can keep the user's
// choice.
void StudentFormDialog::setClasses(const QJsonArray &classes)
{
    RecordChooser::fill(m_class, u"Select class arm"_s, classes, StudentsRules::classLabel,
                        RecordChooser::chosenId(m_class));
}

// The subtitle shows the registration number during an edit, in place of the hidden field, so it
// is switched the opposite way to the enrolment fields.
void StudentFormDialog::showEnrolmentFields(bool shown)
{
    for (const QString &name : enrolmentOnly) {
        m_fields.value(name)->setVisible(shown);
        m_labels.value(name)->setVisible(shown);
    }
    m_hint->setVisible(shown);
    m_subtitle->setVisible(!shown);
}

void StudentFormDialog::openForNew()
{
    // Must be emptied before the dialog opens: StudentsPage reads it to choose between enrolling
    // and updating.
    m_studentId.clear();
    m_student = {};
    modal()->setTitle(u"Enroll New Student"_s);
    saveButton()->setText(u"Enroll Student"_s);
    // m_labels holds plain QWidget pointers, which have no setText(); the text goes through the
    // QLabel property instead.
    m_labels.value(u"lastName"_s)->setProperty("text", u"Last Name / Surname *"_s);
    m_labels.value(u"guardianName"_s)->setProperty("text", u"Guardian Name *"_s);
    m_labels.value(u"relationship"_s)->setProperty("text", u"Relationship *"_s);
    showEnrolmentFields(true);
    open();
}

void StudentFormDialog::openFor(const QJsonObject &student)
{
    m_studentId = student.value("_id"_L1).toString();
    m_student = student;
    modal()->setTitle(u"Edit Student Record"_s);
    saveButton()->setText(u"Save Changes"_s);
    m_labels.value(u"lastName"_s)->setProperty("text", u"Last Name *"_s);
    m_labels.value(u"guardianName"_s)->setProperty("text", u"Guardian Name"_s);
    m_labels.value(u"relationship"_s)->setProperty("text", u"Relationship"_s);
    m_subtitle->setText(student.value("registrationNumber"_L1).toString());
    showEnrolmentFields(false);
    m_fields.value(u"firstName"_s)->setText(student.value("firstName"_L1).toString());
    m_fields.value(u"lastName"_s)->setText(student.value("lastName"_L1).toString());
    m_fields.value(u"middleName"_s)->setText(student.value("middleName"_L1).toString());
    const QString gender = student.value("gender"_L1).toString().toLower();
    // findData() gives -1 for an unknown gender, and qMax turns that into 0, Male. "Female" is
    // lowered to "female" and selects index 1.
    m_gender->setCurrentIndex(qMax(0, m_gender->findData(gender.isEmpty() ? u"male"_s : gender)));
    RecordChooser::choose(m_class, student.value("class"_L1).toObject().value("_id"_L1).toString());
    const QJsonObject guardian = student.value("nextOfKin"_L1).toObject();
    m_fields.value(u"guardianName"_s)->setText(guardian.value("fullName"_L1).toString());
    m_fields.value(u"guardianPhone"_s)->setText(guardian.value("phoneNumber"_L1).toString());
    m_fields.value(u"relationship"_s)->setText(guardian.value("relationship"_L1).toString());
    open();
}

// The values are positional, so their order must follow the members of Enrolment. Hidden fields
// are included; editWrite() leaves them out of an update.
StudentsRules::Enrolment StudentFormDialog::values() const
{
    const auto text = [this](const QString &name) { return m_fields.value(name)->text(); };
    return { text(u"firstName"_s),
             text(u"lastName"_s),
             text(u"middleName"_s),
             m_gender->currentData().toString(),
             text(u"registrationNumber"_s),
             RecordChooser::chosenId(m_class),
             text(u"address"_s),
             text(u"city"_s),
             text(u"state"_s),
             text(u"guardianName"_s),
             text(u"guardianPhone"_s),
             text(u"relationship"_s),
             text(u"email"_s),
             text(u"guardianEmail"_s) };
}

QString StudentFormDialog::problem()
{
    const StudentsRules::Enrolment enrolment = values();
    // Editing needs just the names, since the hidden enrolment fields may be blank and would fail
    // the full check.
    if (!m_studentId.isEmpty()) {
        if (enrolment.firstName.trimmed().isEmpty() || enrolment.lastName.trimmed().isEmpty())
            return u"Enter the student's first and last name."_s;
        return {};
    }
    return StudentsRules::enrolmentProblem(enrolment);
}

void StudentFormDialog::clearFields()
{
    // Gender and class stay for the next enrolment of the same class.
    for (QLineEdit *line : std::as_const(m_fields))
        line->clear();
}
