/*
 * A form that holds its own input and verdict widgets, while the asking is left to whoever opens
 * it.
 */
#pragma once

#include "finance/fees/feesrules.h"
#include "kit/formdialog.h"

class QLabel;
class QLineEdit;

// "Verify Payment Reference": one reference, asked of the server directly, and the verdict.
class VerifyDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit VerifyDialog(QWidget *host);

    QString reference() const;
    void setVerifying(bool verifying);
    void showVerdict(const FeesRules::Verification &verification);

    // These accessors hand out widgets that still belong to the dialog, so callers must not delete
    // them.
    QLineEdit *referenceField() const { return m_reference; }
    QLabel *verdictHeading() const { return m_heading; }
    QLabel *verdictMessage() const { return m_message; }

private:
    QString problem() override;
    void clearFields() override;

    QLineEdit *m_reference;
    QLabel *m_heading;
    QLabel *m_message;
};
