#pragma once

#include "kit/formdialog.h"

#include <QJsonObject>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// A ticket's thread: who raised it, its description, the replies, and the reply box.
// "Submit Reply" sends the reply; "Mark Resolved" shows only to those who may resolve it.
class ThreadDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit ThreadDialog(QWidget *host);

    // Shows the ticket; mayResolve offers "Mark Resolved".
    void showTicket(const QJsonObject &ticket, bool mayResolve);
    const QJsonObject &ticket() const { return m_ticket; }
    QString reply() const;
    QPushButton *resolveButton() const { return m_resolve; }
    // The replies as shown, each as "sender: message".
    QStringList repliesShown() const;
    QString fromText() const;

Q_SIGNALS:
    void resolveClicked();

private:
    QString problem() override;
    void clearFields() override;

    QJsonObject m_ticket;
    QLabel *m_from;
    QLabel *m_date;
    QLabel *m_description;
    QVBoxLayout *m_replies;
    QPlainTextEdit *m_reply;
    QPushButton *m_resolve;
};
