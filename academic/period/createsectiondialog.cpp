/*
 * Puts one labelled line edit into the body that FormDialog provides. The typed text goes to the
 * shared rules through problem(), and name() hands the trimmed value on once that check has
 * passed.
 */
#include "academic/period/createsectiondialog.h"

#include "academic/period/academicperiodrules.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CreateSectionDialog::CreateSectionDialog(QWidget *host)
    : FormDialog(host, u"Add School Section"_s, u"Save Section"_s)
{
    modal()->setObjectName(u"createSectionDialog"_s);
    saveButton()->setObjectName(u"saveSection"_s);
    m_name = new QLineEdit(body());
    m_name->setObjectName(u"sectionName"_s);
    m_name->setPlaceholderText(u"e.g. Senior Secondary School"_s);
    fields()->addWidget(FormFields::label(u"Section Name *"_s, body()));
    fields()->addWidget(m_name);
}

void CreateSectionDialog::fill(const QString &name)
{
    m_name->setText(name);
}

QString CreateSectionDialog::name() const
{
    // Trimmed here because problem() passes the raw text to the rules, so " JSS " would otherwise
    // leave the form with its spaces.
    return m_name->text().trimmed();
}

QString CreateSectionDialog::problem()
{
    return AcademicPeriodRules::sectionFormProblem(m_name->text());
}

void CreateSectionDialog::clearFields()
{
    m_name->clear();
}
