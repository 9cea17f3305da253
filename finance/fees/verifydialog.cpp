/*
 * Builds a form with one reference field and, below it, a heading and a message for the verdict.
 * The dialog sends nothing itself: its user reads reference(), switches the busy state with
 * setVerifying() and hands the answer to showVerdict(). problem() and clearFields() are the parts
 * it supplies to the base form.
 */
#include "finance/fees/verifydialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VerifyDialog::VerifyDialog(QWidget *host)
    : FormDialog(host, u"Verify Payment Reference"_s, u"Verify Reference Status"_s)
{
    modal()->setObjectName(u"verifyDialog"_s);
    saveButton()->setObjectName(u"verifyReference"_s);
    m_reference = new QLineEdit(body());
    m_reference->setObjectName(u"verifyReferenceField"_s);
    m_reference->setPlaceholderText(u"e.g. T123456789"_s);
    m_reference->setMaxLength(64);
    m_heading = new QLabel(body());
    m_heading->setObjectName(u"verdictHeading"_s);
    m_message = new QLabel(body());
    m_message->setObjectName(u"verdictMessage"_s);
    // The server's words, shown as they are.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    fields()->addWidget(FormFields::label(u"Paystack Transaction Reference *"_s, body()));
    fields()->addWidget(m_reference);
    fields()->addWidget(m_heading);
    fields()->addWidget(m_message);
    // Comes last because it writes to all three widgets, whose pointers hold nothing usable until
    // they are created above.
    clearFields();
}

QString VerifyDialog::reference() const
{
    // Pasted spaces are dropped, so a field of blanks counts as empty in problem().
    return m_reference->text().trimmed();
}

void VerifyDialog::setVerifying(bool verifying)
{
    setSaving(verifying);
    // The idle label repeats the one given to the constructor; change both together.
    saveButton()->setText(verifying ? u"Verifying with Paystack..."_s : u"Verify Reference Status"_s);
}

void VerifyDialog::showVerdict(const FeesRules::Verification &verification)
{
    using Outcome = FeesRules::Verification::Outcome;
    // An outcome other than Verified gets the red cross, including one added later.
    const bool verified = verification.outcome == Outcome::Verified;
    m_heading->setText((verified ? u"✓ "_s : u"✕ "_s) + verification.heading());
    m_heading->setStyleSheet(verified ? u"color:#15803d;font-weight:600"_s
                                      : u"color:#be123c;font-weight:600"_s);
    m_message->setText(verification.message);
}

QString VerifyDialog::problem()
{
    return reference().isEmpty() ? u"Enter the payment reference."_s : QString();
}

void VerifyDialog::clearFields()
{
    m_reference->clear();
    // Kept in the layout while empty, so the dialog is tall enough for the verdict it will show.
    m_heading->setText(u" "_s);
    m_message->setText(u" "_s);
}
