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
    // The member being edited; empty for a new one.
    const QString &staffId() const { return m_staffId; }
    StaffRules::StaffForm values() const;

private:
    QString problem() override;
    void clearFields() override;
    void offerRoles(const QString &current);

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
