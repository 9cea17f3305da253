/*
 * Builds a form with one reference field and a line for the outcome, on top of FormDialog. The
 * dialog sends no request itself: its user reads reference(), marks the wait with setVerifying()
 * and hands the interpreted reply to showVerdict(). The verdict label exists from construction on
 * and is only rewritten, so showing or clearing a verdict never adds or removes a widget.
 */
#include "finance/subscription/verifysubscriptiondialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VerifySubscriptionDialog::VerifySubscriptionDialog(QWidget *host)
    : FormDialog(host, u"Verify Paystack Transaction"_s, u"Verify Now"_s)
{
    modal()->setObjectName(u"verifySubscriptionDialog"_s);
    auto *explanation = new QLabel(
        u"If your payment completed via Paystack but your subscription status hasn't updated, enter "
        "your transaction reference below to query the gateway directly."_s,
        body());
    explanation->setObjectName(u"mutedText"_s);
    explanation->setWordWrap(true);
    m_reference = new QLineEdit(body());
    m_reference->setObjectName(u"subscriptionReferenceField"_s);
    m_reference->setPlaceholderText(u"e.g. QLR-SUB-2026-XXXX"_s);
    // The field takes no more than 64 characters; a longer pasted text is cut off there.
    m_reference->setMaxLength(64);
    m_verdict = new QLabel(body());
    m_verdict->setObjectName(u"subscriptionVerdict"_s);
    // The server's words, shown as they are.
    m_verdict->setTextFormat(Qt::PlainText);
    m_verdict->setWordWrap(true);
    fields()->addWidget(explanation);
    QLabel *label = FormFields::label(u"Paystack Transaction Reference *"_s, body());
    label->setBuddy(m_reference);
    fields()->addWidget(label);
    fields()->addWidget(m_reference);
    fields()->addWidget(m_verdict);
    // Comes after m_verdict is created, because it writes to that label.
    clearVerdict();
}

QString VerifySubscriptionDialog::reference() const
{
    // Spaces pasted around the reference are dropped here, which also makes problem() treat a
    // field of spaces as empty.
    return m_reference->text().trimmed();
}

// The wait must be ended with a call passing false, which also restores the button's text.
void VerifySubscriptionDialog::setVerifying(bool verifying)
{
    setSaving(verifying);
    saveButton()->setText(verifying ? u"Verifying…"_s : u"Verify Now"_s);
}

void VerifySubscriptionDialog::showVerdict(const SubscriptionRules::Verification &verification)
{
    // Failed and NeedsConnection share the cross and the red colour; only the message tells them
    // apart.
    const bool verified = verification.outcome == SubscriptionRules::Verification::Outcome::Verified;
    m_verdict->setText((verified ? u"✓ "_s : u"✕ "_s) + verification.message);
    m_verdict->setStyleSheet(verified ? u"color:#15803d;font-weight:600"_s
                                      : u"color:#be123c;font-weight:600"_s);
}

void VerifySubscriptionDialog::clearVerdict()
{
    // Kept in the layout while empty, so the dialog is tall enough for the verdict it will show.
    m_verdict->setText(u" "_s);
    m_verdict->setStyleSheet({});
}

QString VerifySubscriptionDialog::problem()
{
    return reference().isEmpty() ? u"Enter the transaction reference."_s : QString();
}

void VerifySubscriptionDialog::clearFields()
{
    // The typed reference is kept for the next opening.
}
