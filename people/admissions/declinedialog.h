#pragma once

#include "kit/formdialog.h"

#include <QJsonObject>

class QPlainTextEdit;

// "Decline Application": the reason is required, and stays when the server refuses the decision.
class DeclineDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit DeclineDialog(QWidget *host);

    void openFor(const QJsonObject &applicant);
    const QJsonObject &applicant() const { return m_applicant; }
    QString reason() const;

private:
    QString problem() override;
    void clearFields() override;
    void onReasonEdited();

    QJsonObject m_applicant;
    QPlainTextEdit *m_reason;
};
