#pragma once

#include "finance/subscription/subscriptionrules.h"
#include "kit/formdialog.h"

class QLabel;
class QLineEdit;

// "Verify Paystack Transaction": one reference, asked of the server directly, and the verdict. The
// typed reference stays when the dialog closes; the verdict goes when it opens again.
class VerifySubscriptionDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit VerifySubscriptionDialog(QWidget *host);

    QString reference() const;
    void setVerifying(bool verifying);
    void showVerdict(const SubscriptionRules::Verification &verification);
    void clearVerdict();

    QLineEdit *referenceField() const { return m_reference; }
    QLabel *verdict() const { return m_verdict; }

private:
    QString problem() override;
    void clearFields() override;

    QLineEdit *m_reference;
    QLabel *m_verdict;
};
