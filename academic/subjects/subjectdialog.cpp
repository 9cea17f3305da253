/*
 * Edits a subject's title, code and section in one form that serves both creating and changing.
 * openFor picks the mode from the record's id, which stays in m_editedId for the caller to read
 * beside values. The section box holds ids as data, with an empty id for the entry that covers all
 * sections. Both openFor and fill set that box through chooseSection, so they treat unknown
 * sections alike.
 */
#include "academic/subjects/subjectdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SubjectDialog::SubjectDialog(QWidget *host)
    : FormDialog(host, u"Add New Subject"_s, u"Create Subject"_s)
{
    modal()->setObjectName(u"subjectDialog"_s);
    saveButton()->setObjectName(u"saveSubject"_s);
    m_name = new QLineEdit(body());
    m_name->setObjectName(u"subjectName"_s);
    m_name->setPlaceholderText(u"e.g. Further Mathematics"_s);
    m_code = new QLineEdit(body());
    m_code->setObjectName(u"subjectCode"_s);
    m_code->setPlaceholderText(u"e.g. FMTH"_s);
    m_section = new QComboBox(body());
    m_section->setObjectName(u"subjectSection"_s);
    setSections({});
    fields()->addWidget(FormFields::label(u"Subject Title *"_s, body()));
    fields()->addWidget(m_name);
    fields()->addWidget(FormFields::label(u"Subject Code"_s, body()));
    fields()->addWidget(m_code);
    fields()->addWidget(FormFields::label(u"Academic Section *"_s, body()));
    fields()->addWidget(m_section);
    // Shown in capitals, sent as typed.
    QFont capitals = m_code->font();
    capitals.setCapitalization(QFont::AllUppercase);
    m_code->setFont(capitals);
}

void SubjectDialog::setSections(const QJsonArray &sections)
{
    // Remembers the choice by id, since clearing the box loses it; if the id is not in the new
    // list, the first entry is chosen.
    const QString chosen = m_section->currentData().toString();
    m_section->clear();
    m_section->addItem(u"All sections"_s, QString());
    for (const QJsonValue &section : sections)
        m_section->addItem(section["name"_L1].toString(), section["_id"_L1].toString());
    m_section->setCurrentIndex(std::max(0, m_section->findData(chosen)));
}

// Looks for the id first and for the name only when the id is empty or not listed. The name match
// ignores case, so "junior" finds "Junior". If both fail, index 0 is chosen.
void SubjectDialog::chooseSection(const QString &id, const QString &name)
{
    int index = id.isEmpty() ? -1 : m_section->findData(id);
    if (index < 0 && !name.isEmpty())
        index = m_section->findText(name, Qt::MatchFixedString);
    m_section->setCurrentIndex(std::max(0, index));
}

void SubjectDialog::openFor(const QJsonObject &subject)
{
    // Clears before reading the id, because clearFields also empties m_editedId. It also removes
    // what was typed for another subject.
    clearFields();
    m_editedId = subject.value("_id"_L1).toString();
    const bool editing = !m_editedId.isEmpty();
    modal()->setTitle(editing ? u"Edit Subject"_s : u"Add New Subject"_s);
    saveButton()->setText(editing ? u"Save Changes"_s : u"Create Subject"_s);
    if (editing) {
        m_name->setText(subject.value("subjectName"_L1).toString());
        m_code->setText(subject.value("subjectCode"_L1).toString());
        // A subject of every section stays one: its section is "All sections", never the first one.
        chooseSection(subject.value("section"_L1)["_id"_L1].toString(),
                      subject.value("section"_L1)["name"_L1].toString());
    }
    open();
}

// Leaves m_editedId, the title and the button text alone, so the form stays in the mode it was
// opened in.
void SubjectDialog::fill(const SubjectsRules::SubjectFields &fields)
{
    m_name->setText(fields.name);
    m_code->setText(fields.code);
    chooseSection(fields.sectionId, fields.sectionName);
}

SubjectsRules::SubjectFields SubjectDialog::values() const
{
    const QString sectionId = m_section->currentData().toString();
    // With an empty id the name is left empty too, so the label of the first entry is not passed
    // on as a section name.
    return { m_name->text().trimmed(), m_code->text().trimmed(), sectionId,
             sectionId.isEmpty() ? QString() : m_section->currentText() };
}

QString SubjectDialog::problem()
{
    return SubjectsRules::subjectFormProblem(m_name->text());
}

void SubjectDialog::clearFields()
{
    // Forgetting the id matters as much as emptying the fields: otherwise the next new subject
    // would still carry the id of the last one edited.
    m_editedId.clear();
    m_name->clear();
    m_code->clear();
    m_section->setCurrentIndex(0);
}
