/*
 * Shows the form for changing one class arm and hands out the values entered. A caller presets it
 * with edit() from a class record or with fill() from the values of an earlier edit; both set the
 * id, the label and the fields together. The accessors then give what the write needs, while the
 * label keeps the class's earlier name whatever is typed.
 */
#include "academic/classes/editclassdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EditClassDialog::EditClassDialog(QWidget *host)
    : FormDialog(host, u"Edit Class Arm"_s, u"Save Changes"_s)
{
    modal()->setObjectName(u"editClassDialog"_s);
    saveButton()->setObjectName(u"saveClassChanges"_s);
    m_code = new QLineEdit(body());
    m_code->setObjectName(u"editClassCode"_s);
    m_subclass = new QLineEdit(body());
    m_subclass->setObjectName(u"editClassArm"_s);
    m_subclass->setPlaceholderText(u"e.g. Gold, Diamond, Science"_s);
    m_section = new QComboBox(body());
    m_section->setObjectName(u"editClassSection"_s);
    fields()->addWidget(FormFields::label(u"Class Code *"_s, body()));
    fields()->addWidget(m_code);
    fields()->addWidget(FormFields::label(u"Arm / Stream Name"_s, body()));
    fields()->addWidget(m_subclass);
    fields()->addWidget(FormFields::label(u"School Section *"_s, body()));
    fields()->addWidget(m_section);
}

void EditClassDialog::edit(const QJsonObject &schoolClass, const QJsonArray &sections)
{
    fill(schoolClass.value("_id"_L1).toString(), ClassesRules::classLabel(schoolClass),
         ClassesRules::sectionIdOf(schoolClass, sections), schoolClass.value("code"_L1).toString(),
         schoolClass.value("subclass"_L1).toString(), sections);
}

void EditClassDialog::fill(const QString &classId, const QString &label, const QString &sectionId,
                           const QString &code, const QString &subclass, const QJsonArray &sections)
{
    m_classId = classId;
    m_label = label;
    m_code->setText(code);
    m_subclass->setText(subclass);
    // The names shown come from ClassesRules::sectionName, which section() later reads back as the
    // section's name.
    RecordChooser::fill(m_section, u"Select a section"_s, sections, ClassesRules::sectionName, sectionId);
}

void EditClassDialog::setSections(const QJsonArray &sections)
{
    // The chosen id is read before the chooser is refilled, which is what carries the choice over.
    RecordChooser::fill(m_section, u"Select a section"_s, sections, ClassesRules::sectionName, section().id);
}

ClassesRules::Section EditClassDialog::section() const
{
    // With the prompt chosen, the name is the prompt's own text; problem() goes by the id for that
    // reason.
    return { RecordChooser::chosenId(m_section), m_section->currentText() };
}

QString EditClassDialog::code() const
{
    return m_code->text().trimmed();
}

QString EditClassDialog::subclass() const
{
    return m_subclass->text().trimmed();
}

QString EditClassDialog::problem()
{
    return ClassesRules::classFormProblem(section().id, m_code->text());
}

void EditClassDialog::clearFields()
{
    // The class id, the label and the section stay as they were until the next edit() or fill()
    // replaces them.
    m_code->clear();
    m_subclass->clear();
}
