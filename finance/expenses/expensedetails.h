/*
 * Declares the modal view of a single expense, which keeps a copy of the record shown and reports
 * the user's choice by signals rather than acting on it.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class ModalDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// "Expense Details": the entry, and for a pending one a note with Reject and Approve Outflow.
class ExpenseDetails final : public QObject
{
    Q_OBJECT

public:
    explicit ExpenseDetails(QWidget *host);
    ~ExpenseDetails() override;

    void openFor(const QJsonObject &expense);
    void close();
    bool isOpen() const;
    // Blocks both decisions while one is being sent; Edit and Close keep working.
    void setBusy(bool busy);
    const QJsonObject &expense() const { return m_expense; }
    QString note() const;

    QLineEdit *noteField() const { return m_note; }
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *rejectButton() const { return m_reject; }
    QPushButton *editButton() const { return m_edit; }

Q_SIGNALS:
    void approveWanted();
    void rejectWanted();
    void editWanted();

private:
    // Null once the modal is destroyed elsewhere, which isOpen and the destructor allow for.
    QPointer<ModalDialog> m_modal;
    QJsonObject m_expense;
    QLabel *m_lines;
    QLabel *m_noteLabel;
    QLineEdit *m_note;
    QPushButton *m_edit;
    QPushButton *m_reject;
    QPushButton *m_approve;
    QPushButton *m_close;
};
