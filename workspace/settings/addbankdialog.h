#pragma once

#include "kit/formdialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Add Settlement Bank Details": the bank from the list (its code goes with it), the
// 10-digit account number, the beneficiary's name, automatic settlement, and the
// director's current password to confirm that fee money may go to this account.
class AddBankDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit AddBankDialog(QWidget *host);

    QString bankName() const;
    QString bankCode() const;
    QString accountNumber() const;
    QString accountName() const;
    bool autoSettlement() const;
    QString currentPassword() const;

    QComboBox *bankField() const { return m_bank; }
    QLineEdit *numberField() const { return m_number; }
    QLineEdit *nameField() const { return m_name; }
    QCheckBox *autoSettlementField() const { return m_auto; }
    QLineEdit *passwordField() const { return m_password; }

private:
    QString problem() override;
    void clearFields() override;

    QComboBox *m_bank;
    QLineEdit *m_number;
    QLineEdit *m_name;
    QCheckBox *m_auto;
    QLineEdit *m_password;
};
