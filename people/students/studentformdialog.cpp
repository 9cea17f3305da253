/*
 * One form both enrols a student and edits a record. m_studentId tells the two apart: empty means
 * enrolment, and problem() chooses its checks by it, while showMode sets the captions and the
 * visible lines to match. addLine registers each text line under a name, and lineValues ties that
 * name to a member of Enrolment, so setValues and values() walk the same table in opposite
 * directions. Gender and class are choosers and are handled beside the table.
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

// Asked for on enrolment only. An edit keeps them hidden; its registration number still names
// the student under the title and in the edit's words.
const QStringList enrolmentOnly { u"registrationNumber"_s, u"address"_s, u"city"_s, u"state"_s, u"email"_s,
                                  u"guardianEmail"_s };

// Each line of the form and the value it holds.
const QList<std::pair<QString, QString StudentsRules::Enrolment::*>> &lineValues()
{
    using Enrolment = StudentsRules::Enrolment;
    // Every name here must also have been given to addLine: setValues and values() look the line
    // up by name and use the pointer without a test, and an unknown name yields null. A new text
    // line therefore needs an entry here and a call in the constructor.
    static const QList<std::pair<QString, QString Enrolment::*>> lines {
        { u"firstName"_s, &Enrolment::firstName },
        { u"lastName"_s, &Enrolment::lastName },
        { u"middleName"_s, &Enrolment::middleName },
        { u"registrationNumber"_s, &Enrolment::registrationNumber },
        { u"address"_s, &Enrolment::address },
        { u"city"_s, &Enrolment::city },
        { u"state"_s, &Enrolment::state },
        { u"guardianName"_s, &Enrolment::guardianName },
        { u"guardianPhone"_s, &Enrolment::guardianPhone },
        { u"relationship"_s, &Enrolment::relationship },
        { u"email"_s, &Enrolment::email },
        { u"guardianEmail"_s, &Enrolment::guardianEmail },
    };
    return lines;
}

} // namespace

// Builds the lines of both modes once; showMode later hides those an edit does not ask for.
StudentFormDialog::StudentFormDialog(QWidget *host)
    : FormDialog(host, u"Enroll New Student"_s, u"Enroll Student"_s, true)
{
    modal()->setObjectName(u"studentFormDialog"_s);
    saveButton()->setObjectName(u"saveStudent"_s);
    m_subtitle = new QLabel(body());
    m_subtitle->setObjectName(u"studentFormSubtitle"_s);
    m_subtitle->setTextFormat(Qt::PlainText);
    fields()->addWidget(m_subtitle);
    addLine(u"firstName"_s, u"First Name *"_s);
    addLine(u"lastName"_s, u"Last Name / Surname *"_s);
    addLine(u"middleName"_s, u"Middle Name"_s);
    m_gender = new QComboBox(body());
    m_gender->setObjectName(u"studentGender"_s);
    // The second text is the value stored with the item. setValues searches for it and values()
    // returns it, so it has to be spelt as the records spell it, in lower case.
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

// The widget's object name carries a prefix but the maps use the bare name: "city" makes an object
// called "student_city", found in m_fields and m_labels under "city".
QLineEdit *StudentFormDialog::addLine(const QString &name, const QString &label, const QString &placeholder)
{
    auto *line = new QLineEdit(body());
    line->setObjectName(u"student_"_s + name);
    line->setPlaceholderText(placeholder);
    // The limit also cuts text that setValues puts in, not only what is typed.
    line->setMaxLength(200);
    QLabel *title = FormFields::label(label, body());
    fields()->addWidget(title);
    fields()->addWidget(line);
    m_fields.insert(name, line);
    m_labels.insert(name, title);
    return line;
}

void StudentFormDialog::setClasses(const QJsonArray &classes)
{
    m_classes = classes;
    // The class chosen now is read before the refill and passed in, so that it can be chosen again
    // from the new list.
    RecordChooser::fill(m_class, u"Select class arm"_s, classes, StudentsRules::classLabel,
                        RecordChooser::chosenId(m_class));
}

// The stars follow what problem() asks for: an edit requires only the first and last names, so the
// guardian's name and relationship lose theirs.
void StudentFormDialog::showMode(bool enrolling)
{
    modal()->setTitle(enrolling ? u"Enroll New Student"_s : u"Edit Student Record"_s);
    saveButton()->setText(enrolling ? u"Enroll Student"_s : u"Save Changes"_s);
    m_labels.value(u"lastName"_s)
        ->setProperty("text", enrolling ? u"Last Name / Surname *"_s : u"Last Name *"_s);
    m_labels.value(u"guardianName"_s)
        ->setProperty("text", enrolling ? u"Guardian Name *"_s : u"Guardian Name"_s);
    m_labels.value(u"relationship"_s)
        ->setProperty("text", enrolling ? u"Relationship *"_s : u"Relationship"_s);
    // Hidden lines keep their text. setValues fills them in an edit too, and values() returns them
    // with the rest.
    for (const QString &name : enrolmentOnly) {
        m_fields.value(name)->setVisible(enrolling);
        m_labels.value(name)->setVisible(enrolling);
    }
    m_hint->setVisible(enrolling);
    m_subtitle->setVisible(!enrolling);
}

void StudentFormDialog::setValues(const StudentsRules::Enrolment &values)
{
    for (const auto &[name, value] : lineValues())
        m_fields.value(name)->setText(values.*value);
    // findData gives -1 for a value not in the list, which would leave the box blank. "female"
    // gives 1 and selects Female; an empty or unknown gender gives max(0, -1) = 0, the first item.
    m_gender->setCurrentIndex(qMax(0, m_gender->findData(values.gender)));
    RecordChooser::choose(m_class, values.classId);
}

void StudentFormDialog::openForNew()
{
    // The id and the mode have to change together: an id left from an earlier edit would make
    // problem() apply the edit's shorter check to an enrolment.
    m_studentId.clear();
    showMode(true);
    open();
}

// Goes through fillEdit, so a record from the list and values filled in by a caller reach the form
// the same way.
void StudentFormDialog::openFor(const QJsonObject &student)
{
    fillEdit(student.value("_id"_L1).toString(), StudentsRules::enrolmentOf(student));
    open();
}

// Only fills the form; unlike openForNew it does not open it.
void StudentFormDialog::fillEnrolment(const StudentsRules::Enrolment &values)
{
    m_studentId.clear();
    showMode(true);
    setValues(values);
}

void StudentFormDialog::fillEdit(const QString &studentId, const StudentsRules::Enrolment &values)
{
    m_studentId = studentId;
    showMode(false);
    m_subtitle->setText(values.registrationNumber);
    setValues(values);
}

// Texts come back as typed, with any spaces around them; problem() trims only for its own test of
// the names.
StudentsRules::Enrolment StudentFormDialog::values() const
{
    StudentsRules::Enrolment values;
    for (const auto &[name, value] : lineValues())
        values.*value = m_fields.value(name)->text();
    values.gender = m_gender->currentData().toString();
    values.classId = RecordChooser::chosenId(m_class);
    return values;
}

QString StudentFormDialog::problem()
{
    const StudentsRules::Enrolment enrolment = values();
    // An edit is held to the names alone, and a name of spaces counts as empty. Enrolment goes by
    // the fuller rules in StudentsRules.
    if (!m_studentId.isEmpty()) {
        if (enrolment.firstName.trimmed().isEmpty() || enrolment.lastName.trimmed().isEmpty())
            return u"Enter the student's first and last name."_s;
        return {};
    }
    return StudentsRules::enrolmentProblem(enrolment);
}

// Empties each line addLine registered, hidden ones included. The student id and the mode are left
// alone; the functions that open or fill the form set those.
void StudentFormDialog::clearFields()
{
    // Gender and class stay for the next enrolment of the same class.
    for (QLineEdit *line : std::as_const(m_fields))
        line->clear();
}
