#pragma once

#include "kit/formdialog.h"

#include <QJsonObject>

class QLabel;

// A question before an irreversible write, in the window's modal panel like every form:
// the sentence, Cancel and the action's button in the danger style. The action's button
// spins while the write runs; a refusal stays in the dialog.
class ConfirmDialog final : public FormDialog
{
    Q_OBJECT

public:
    ConfirmDialog(QWidget *host, const QString &title, const QString &actionText);

    // Opens asking `question` (shown as plain text) about the record it is for.
    void ask(const QString &question, const QJsonObject &record);
    const QJsonObject &record() const { return m_record; }
    QString question() const;

private:
    QString problem() override { return {}; }
    void clearFields() override;

    QLabel *m_question;
    QJsonObject m_record;
};
