/*
 * Collects one class arm from the user: a section picked from a list, a class code and an optional
 * arm name. The base form supplies the frame, the save button and the moment of saving, and calls
 * back into this class to check the input and to empty it. The getters return trimmed text, so
 * that is what a caller builds its write from. The section list can be replaced at any time
 * without losing the current choice.
 */
#include "academic/classes/addclassdialog.h"

#include "academic/classes/classesrules.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AddClassDialog::AddClassDialog(QWidget *host)
    : FormDialog(host, u"Add Class Arm"_s, u"Save Class Arm"_s)
{
    modal()->setObjectName(u"addClassDialog"_s);
    saveButton()->setObjectName(u"saveClassArm"_s);
    m_section = new QComboBox(body());
    m_section->setObjectName(u"classSection"_s);
    // Needs m_section to exist already, since it reads the current choice first. The empty list
    // leaves just the prompt until real sections arrive.
    setSections({});
    m_code = new QLineEdit(body());
    m_code->setObjectName(u"classCode"_s);
    m_code->setPlaceholderText(u"e.g. JSS 1, Primary 2, SSS 3"_s);
    m_subclass = new QLineEdit(body());
    m_subclass->setObjectName(u"classArm"_s);
    m_subclass->setPlaceholderText(u"e.g. Gold, Diamond, Science, Arts"_s);
    fields()->addWidget(FormFields::label(u"Academic Section *"_s, body()));
    fields()->addWidget(m_section);
    fields()->addWidget(FormFields::label(u"Class Code *"_s, body()));
    fields()->addWidget(m_code);
    fields()->addWidget(FormFields::label(u"Arm / Stream Name"_s, body()));
    fields()->addWidget(m_subclass);
}

void AddClassDialog::setSections(const QJsonArray &sections)
{
    // The choice is read before the list is rebuilt. With sections A and B, a user who had picked
    // B keeps B; with nothing picked, A's id is used.
    QString wanted = sectionId();
    if (wanted.isEmpty() && !sections.isEmpty())
        wanted = sections.first().toObject().value("_id"_L1).toString();
    RecordChooser::fill(m_section, u"Select a section"_s, sections, ClassesRules::sectionName, wanted);
}

void AddClassDialog::fill(const QString &sectionId, const QString &code, const QString &subclass)
{
    // The section must already be in the list, so setSections() has to run before this.
    RecordChooser::choose(m_section, sectionId);
    m_code->setText(code);
    m_subclass->setText(subclass);
}

QString AddClassDialog::sectionId() const
{
    return RecordChooser::chosenId(m_section);
}

QString AddClassDialog::code() const
{
    return m_code->text().trimmed();
}

QString AddClassDialog::subclass() const
{
    return m_subclass->text().trimmed();
}

QString AddClassDialog::problem()
{
    return ClassesRules::classFormProblem(sectionId(), m_code->text());
}

void AddClassDialog::clearFields()
{
    // The section is left alone on purpose, so several arms of one section can be entered in a
    // row.
    m_code->clear();
    m_subclass->clear();
}
