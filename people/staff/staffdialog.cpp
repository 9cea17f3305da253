/*
 * One form serves both adding and editing, and m_staffId tells them apart: empty means a new
 * member. openForNew() and openFor() pass their values through fill(), which sets the mode,
 * titles, fields and offered roles, and then open the dialog. values() reads the widgets back into
 * a StaffForm, and problem() checks that same form. What may be offered comes from the signed-in
 * user in m_user: permissions once, in the constructor, and roles again on each fill().
 */
#include "people/staff/staffdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StaffDialog::StaffDialog(QWidget *host, QJsonObject user)
    : FormDialog(host, u"Add Staff Member"_s, u"Save Staff Member"_s, true)
    , m_user(std::move(user))
{
    modal()->setObjectName(u"staffDialog"_s);
    saveButton()->setObjectName(u"saveStaff"_s);
    // The limit of 120 characters holds for text set by fill() as well as for typing.
    const auto field = [this](const QString &name, const QString &placeholder = {}) {
        auto *edit = new QLineEdit(body());
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        edit->setMaxLength(120);
        return edit;
    };
    m_firstName = field(u"staffFirstName"_s);
    m_surname = field(u"staffSurname"_s);
    m_otherName = field(u"staffOtherName"_s);
    m_number = field(u"staffNumber"_s, u"e.g. STF/001"_s);
    m_email = field(u"staffEmail"_s, u"name@school.ng"_s);
    m_phone = field(u"staffPhone"_s, u"08031234567"_s);
    m_gender = new QComboBox(body());
    m_gender->setObjectName(u"staffGender"_s);
    m_gender->addItems({ u"Male"_s, u"Female"_s });
    // The box stays empty here, because the roles listed depend on the member and are set by
    // offerRoles().
    m_role = new QComboBox(body());
    m_role->setObjectName(u"staffRole"_s);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    const QList<std::pair<QString, QWidget *>> cells
        = { { u"First Name *"_s, m_firstName }, { u"Surname *"_s, m_surname },
            { u"Other Name"_s, m_otherName },   { u"Staff ID *"_s, m_number },
            { u"Email Address *"_s, m_email },  { u"Phone Number *"_s, m_phone },
            { u"Gender *"_s, m_gender },        { u"Role *"_s, m_role } };
    // Two cells go side by side, each taking two grid rows, the label above its widget. For i = 5,
    // the phone number, the label lands in row 4 and the field in row 5, both in column 1.
    for (int i = 0; i < cells.size(); ++i) {
        grid->addWidget(FormFields::label(cells.at(i).first, body()), (i / 2) * 2, i % 2);
        grid->addWidget(cells.at(i).second, (i / 2) * 2 + 1, i % 2);
    }
    fields()->addLayout(grid);
    fields()->addWidget(FormFields::hint(u"Staff sign in with this e-mail address."_s, body()));

    m_permissionsBox = new QWidget(body());
    auto *permissions = new QVBoxLayout(m_permissionsBox);
    permissions->setContentsMargins(0, 6, 0, 0);
    permissions->addWidget(FormFields::label(u"Delegated Permissions"_s, m_permissionsBox));
    auto *chips = new QHBoxLayout;
    for (const QString &permission : StaffRules::offeredPermissions(m_user)) {
        auto *chip = new QCheckBox(StaffRules::roleText(permission), m_permissionsBox);
        chip->setObjectName(u"permission-"_s + permission);
        // The chip's text is the display form from roleText(), so the raw permission travels as a
        // property, which fill() and values() read back.
        chip->setProperty("permission", permission);
        chips->addWidget(chip);
        m_permissions.append(chip);
    }
    chips->addStretch();
    permissions->addLayout(chips);
    m_permissionsBox->setVisible(!m_permissions.isEmpty());
    fields()->addWidget(m_permissionsBox);
}

// Each entry shows the role's display text and carries the raw role as its data, which is what
// values() returns. If chosen is not among the offered roles, findData() gives -1, no entry is
// selected and values() returns an empty role.
void StaffDialog::offerRoles(const QString &kept, const QString &chosen)
{
    m_role->clear();
    for (const QString &role : StaffRules::offeredRoles(m_user, kept))
        m_role->addItem(StaffRules::roleText(role), role);
    m_role->setCurrentIndex(m_role->findData(chosen));
}

void StaffDialog::fill(const QString &staffId, const StaffRules::StaffForm &form)
{
    m_staffId = staffId;
    const bool editing = !staffId.isEmpty();
    modal()->setTitle(editing ? u"Update Staff Member"_s : u"Add Staff Member"_s);
    saveButton()->setText(editing ? u"Save Changes"_s : u"Save Staff Member"_s);
    m_firstName->setText(form.firstName);
    m_surname->setText(form.surname);
    m_otherName->setText(form.otherName);
    m_number->setText(form.staffId);
    // The staff ID can be typed only for a new member. While editing, the disabled field still
    // holds the ID, so values() goes on returning it.
    m_number->setEnabled(!editing);
    m_email->setText(form.email);
    m_phone->setText(form.phoneNumber);
    // The box has two entries, so a gender other than exactly "Female", an empty one included,
    // selects "Male".
    m_gender->setCurrentText(form.gender == u"Female"_s ? u"Female"_s : u"Male"_s);
    // Permissions are given on creation only.
    m_permissionsBox->setVisible(!editing && !m_permissions.isEmpty());
    // Editing unticks every chip, so ticks from an earlier new member do not linger behind the
    // hidden box.
    for (QCheckBox *chip : std::as_const(m_permissions))
        chip->setChecked(!editing && form.permissions.contains(chip->property("permission").toString()));
    // The edited member's own role stays listed, so that it stays chosen.
    offerRoles(editing ? form.staffType : QString(), form.staffType);
}

void StaffDialog::openForNew()
{
    // The values are positional, in the order values() returns them: six empty texts, then gender,
    // role and permissions. "teacher" is selected only if the signed-in user may give that role.
    fill({}, { {}, {}, {}, {}, {}, {}, u"Male"_s, u"teacher"_s, {} });
    open();
}

// The record needs a non-empty "_id": without one, fill() would set the form up for a new member.
void StaffDialog::openFor(const QJsonObject &staff)
{
    fill(staff.value("_id"_L1).toString(), StaffRules::formOf(staff));
    open();
}

// Permissions are collected only for a new member, so an edit returns an empty list whatever the
// record holds. The texts are returned as typed, without trimming.
StaffRules::StaffForm StaffDialog::values() const
{
    QStringList permissions;
    if (m_staffId.isEmpty()) {
        for (const QCheckBox *chip : m_permissions) {
            if (chip->isChecked())
                permissions.append(chip->property("permission").toString());
        }
    }
    return {
        m_firstName->text(), m_surname->text(), m_otherName->text(),     m_number->text(),
        m_email->text(),     m_phone->text(),   m_gender->currentText(), m_role->currentData().toString(),
        permissions
    };
}

// The e-mail field is marked by looking for the word "e-mail" in the message, so the wording in
// StaffRules::formProblem() matters here. A check whose message lacks that word passes false for
// the mark.
QString StaffDialog::problem()
{
    const QString found = StaffRules::formProblem(values());
    markInvalid(m_email, found.contains(u"e-mail"_s));
    return found;
}

// m_staffId and the role box are left as they are; openForNew() and openFor() both set them again
// through fill() before opening.
void StaffDialog::clearFields()
{
    for (QLineEdit *edit : { m_firstName, m_surname, m_otherName, m_number, m_email, m_phone })
        edit->clear();
    m_gender->setCurrentIndex(0);
    for (QCheckBox *chip : std::as_const(m_permissions))
        chip->setChecked(false);
}
