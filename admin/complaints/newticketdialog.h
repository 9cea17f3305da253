#pragma once

#include "admin/complaints/complaintsrules.h"
#include "kit/formdialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "File Support Ticket": the direction, the subject and the explanation.
class NewTicketDialog final : public FormDialog
{
    Q_OBJECT

public:
    // directions: those the signed-in staff member may file in, the first chosen at the start.
    NewTicketDialog(QWidget *host, const QList<ComplaintsRules::Direction> &directions);

    // A ticket sent before, for correcting it.
    void fill(const QString &direction, const QString &subject, const QString &message);

    QString direction() const;
    QString subject() const;
    QString message() const;

private:
    QString problem() override;
    // The direction stays for the next ticket.
    void clearFields() override;

    QComboBox *m_direction;
    QLineEdit *m_subject;
    QPlainTextEdit *m_message;
};
