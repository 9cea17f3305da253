#pragma once

#include "kit/formdialog.h"

#include <QJsonObject>

class QLineEdit;
class QPlainTextEdit;

// "Edit notice": the headline and the message; e-mails already sent keep what they said.
class EditNoticeDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit EditNoticeDialog(QWidget *host);

    void openFor(const QJsonObject &notice);
    // Fills the form without opening it, for correcting an edit sent before.
    void fill(const QJsonObject &notice, const QString &header, const QString &message);
    const QJsonObject &notice() const { return m_notice; }
    QString header() const;
    QString message() const;

private:
    QString problem() override;
    void clearFields() override;
    void enableSave();

    QJsonObject m_notice;
    QLineEdit *m_header;
    QPlainTextEdit *m_message;
};
