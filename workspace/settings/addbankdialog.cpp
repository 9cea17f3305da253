/*
 * Builds the form for a settlement account and offers its values through getters that read the
 * widgets directly, so no second copy has to be kept in step. The dialog sends nothing itself: it
 * only checks the input and resets it, through the two overrides of its base class. Whoever
 * handles the submitted values must read them before the fields are cleared.
 */
#include "workspace/settings/addbankdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "workspace/settings/nigerianbanks.h"
#include "workspace/settings/settingsrules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AddBankDialog::AddBankDialog(QWidget *host)
    : FormDialog(host, u"Add Settlement Bank Details"_s, u"Add Account"_s)
{
    modal()->setObjectName(u"addBankDialog"_s);
    saveButton()->setObjectName(u"saveBankAccount"_s);
    m_bank = new QComboBox(body());
    m_bank->setObjectName(u"bankName"_s);
    m_bank->setAccessibleName(u"Bank Name"_s);
    // The code travels as the item's data, so bankName() and bankCode() describe the same selected
    // row.
    for (const NigerianBanks::Bank &bank : NigerianBanks::all())
        m_bank->addItem(bank.name, bank.code);
    m_number = new QLineEdit(body());
    m_number->setObjectName(u"accountNumber"_s);
    m_number->setMaxLength(10);
    m_number->setPlaceholderText(u"10-digit NUBAN, e.g. 0123456789"_s);
    // Only digits can be typed, but the pattern also accepts an empty or short number. A full
    // length is therefore not guaranteed by the field itself.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,10}"_s), m_number));
    m_number->setAccessibleName(u"Account Number (10 Digits)"_s);
    m_name = new QLineEdit(body());
    m_name->setObjectName(u"accountName"_s);
    m_name->setPlaceholderText(u"As the bank holds it, e.g. Greenfield Academy Fees"_s);
    m_name->setAccessibleName(u"Beneficiary Account Name"_s);
    m_auto = new QCheckBox(u"Enable Automatic Daily Settlement"_s, body());
    m_auto->setObjectName(u"autoSettlement"_s);
    m_password = new QLineEdit(body());
    m_password->setObjectName(u"directorPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(u"Your current password"_s);
    m_password->setAccessibleName(u"Your password"_s);

    fields()->addWidget(FormFields::label(u"Bank Name *"_s, body()));
    fields()->addWidget(m_bank);
    fields()->addWidget(FormFields::label(u"Account Number (10 Digits) *"_s, body()));
    fields()->addWidget(m_number);
    fields()->addWidget(FormFields::label(u"Beneficiary Account Name *"_s, body()));
    fields()->addWidget(m_name);
    fields()->addWidget(m_auto);
    fields()->addWidget(FormFields::label(u"Your password *"_s, body()));
    fields()->addWidget(m_password);
    fields()->addWidget(FormFields::hint(
        u"Fee payments will be settled into this account, so confirm it with your password."_s, body()));
    // This has to come after the widgets are created, because it uses them. It gives a new dialog
    // the same starting values as a cleared one.
    clearFields();
}

QString AddBankDialog::bankName() const
{
    return m_bank->currentText();
}

QString AddBankDialog::bankCode() const
{
    return m_bank->currentData().toString();
}

QString AddBankDialog::accountNumber() const
{
    return m_number->text().trimmed();
}

QString AddBankDialog::accountName() const
{
    return m_name->text().trimmed();
}

bool AddBankDialog::autoSettlement() const
{
    return m_auto->isChecked();
}

QString AddBankDialog::currentPassword() const
{
    // Unlike the number and the name, the password is not trimmed, since spaces at its ends may
    // belong to it.
    return m_password->text();
}

// Returns the first problem found, or an empty string when the form may be sent. Account problems
// are told before a missing password.
QString AddBankDialog::problem()
{
    const QString account = SettingsRules::accountProblem(bankName(), accountNumber(), accountName());
    if (!account.isEmpty())
        return account;
    if (currentPassword().isEmpty())
        return u"Enter your password to confirm this account"_s;
    return {};
}

void AddBankDialog::clearFields()
{
    // findText gives -1 when the name is not in the list; max turns that into 0, the first bank,
    // so the box does not end up without a selection.
    m_bank->setCurrentIndex(std::max(0, m_bank->findText(u"First Bank of Nigeria"_s)));
    m_number->clear();
    m_name->clear();
    // Automatic settlement starts switched on, so leaving it out is the user's explicit choice.
    m_auto->setChecked(true);
    m_password->clear();
}
