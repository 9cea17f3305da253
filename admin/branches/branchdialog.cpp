/*
 * Lays out one form for both adding and editing a campus, with the mode fixed at construction.
 * Data goes in through fill and comes out through values, both using BranchRules::Fields, and
 * problem checks those same values. The description has no field on the form, so it is kept in
 * m_description between fill and values.
 */
#include "admin/branches/branchdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BranchDialog::BranchDialog(QWidget *host, Mode mode)
    : FormDialog(host, mode == Mode::Add ? u"Add Campus Branch"_s : u"Edit Campus Branch"_s,
                 mode == Mode::Add ? u"Create Branch"_s : u"Save Changes"_s)
    , m_mode(mode)
{
    modal()->setObjectName(mode == Mode::Add ? u"addBranchDialog"_s : u"editBranchDialog"_s);
    saveButton()->setObjectName(u"saveBranch"_s);
    // One label serves two purposes: the introduction when adding, and the campus code when
    // editing, where it stays empty until fill runs.
    QLabel *intro = FormFields::hint(
        mode == Mode::Add ? u"Configure new satellite location under your institution"_s : QString(), body());
    // The label later shows a code from a record, and plain text keeps markup in it from being
    // rendered.
    intro->setTextFormat(Qt::PlainText);
    m_codeLine = intro;
    fields()->addWidget(intro);
    m_name = addField(u"Branch Name *"_s, u"branchName"_s, u"e.g. Quillory Academy — Lekki Phase 2"_s);
    m_code = addField(u"Branch Code (optional)"_s, u"branchCode"_s, u"Auto-generated if empty"_s);
    // Read-only stops typing but not setText, so fill can still set the code and values still
    // returns it.
    m_code->setReadOnly(mode == Mode::Edit);
    m_state = addField(u"State"_s, u"branchState"_s, u"e.g. Lagos"_s);
    m_address = addField(u"Campus Address"_s, u"branchAddress"_s, u"e.g. 12 Admiralty Way"_s);
    m_city = addField(u"City"_s, u"branchCity"_s, u"e.g. Lekki"_s);
    m_lga = addField(u"LGA"_s, u"branchLga"_s, u"e.g. Eti-Osa"_s);
    m_phone = addField(u"Phone"_s, u"branchPhone"_s, u"+234 800 000 0000"_s);
    m_email = addField(u"Email"_s, u"branchEmail"_s, u"e.g. lekki@school.edu.ng"_s);
}

// Appends the label and then the field, so the order of the calls in the constructor is the order
// on screen.
QLineEdit *BranchDialog::addField(const QString &label, const QString &name, const QString &placeholder)
{
    auto *field = new QLineEdit(body());
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    fields()->addWidget(FormFields::label(label, body()));
    fields()->addWidget(field);
    return field;
}

void BranchDialog::fill(const BranchRules::Fields &values)
{
    m_name->setText(values.name);
    m_code->setText(values.code);
    m_state->setText(values.state);
    m_address->setText(values.address);
    m_city->setText(values.city);
    m_lga->setText(values.lga);
    m_phone->setText(values.phone);
    m_email->setText(values.email);
    m_description = values.description;
    // In Add mode the introduction stays, even when fill restores a write sent before.
    if (m_mode == Mode::Edit)
        m_codeLine->setText(values.code);
}

BranchRules::Fields BranchDialog::values() const
{
    // The order must follow the members of Fields, not the form, where State comes before Address.
    // The members filled here take strings, so two swapped entries would still compile.
    return { m_name->text(), m_code->text(),  m_address->text(), m_city->text(), m_state->text(),
             m_lga->text(),  m_phone->text(), m_email->text(),   m_description };
}

QString BranchDialog::problem()
{
    return BranchRules::formProblem(values());
}

void BranchDialog::clearFields()
{
    for (QLineEdit *field : { m_name, m_code, m_state, m_address, m_city, m_lga, m_phone, m_email })
        field->clear();
    // Without this, the description of the campus filled in last would travel with the next
    // values.
    m_description.clear();
}
