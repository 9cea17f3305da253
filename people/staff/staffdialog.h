#pragma once

#include "kit/formdialog.h"
#include "people/staff/staffrules.h"

#include <QJsonObject>

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Add Staff Member" or "Update Staff Member": names, staff ID, the e-mail the member signs in
// with, phone, gender, the roles the signed-in user may give and, on creation, the permissions
// they may delegate.
class StaffDialog final : public FormDialog
{
    Q_OBJECT

public:
    StaffDialog(QWidget *host, QJsonObject user);

    void openForNew();
    void openFor(const QJsonObject &staff);
    // Puts values in the form without opening it: a member being edited (staffId: the record's
    // `_id`) or, with no staffId, a new one. The roles and permissions offered stay those the
    // signed-in user may give; for a new member, a role or permission outside them is not chosen.
    void fill(const QString &staffId, const StaffRules::StaffForm &form);
    // The member being edited; empty for a new one.
    const QString &staffId() const { return m_staffId; }
    StaffRules::StaffForm values() const;

private:
    QString problem() override;
    void clearFields() override;
    // kept: a role listed even when the user may not give it (the edited member's own).
    void offerRoles(const QString &kept, const QString &chosen);

    QJsonObject m_user;
    QString m_staffId;
    QLineEdit *m_firstName;
    QLineEdit *m_surname;
    QLineEdit *m_otherName;
    QLineEdit *m_number;
    QLineEdit *m_email;
    QLineEdit *m_phone;
    QComboBox *m_gender;
    QComboBox *m_role;
    QWidget *m_permissionsBox;
    QList<QCheckBox *> m_permissions;
};
