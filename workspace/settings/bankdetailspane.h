#pragma once

#include "kit/listload.h"

#include <QCoroTask>
#include <QWidget>

class AddBankDialog;
class ApiClient;
class ErrorBanner;
class QPushButton;
class QVBoxLayout;
class SettingsMessage;

// "Bank Details": the school's settlement accounts for online fee payments, one card
// each, and the form that adds one. Shown to the director only.
class BankDetailsPane final : public QWidget
{
    Q_OBJECT

public:
    BankDetailsPane(ApiClient &api, SettingsMessage &message, QWidget *parent = nullptr);

    QCoro::Task<> reload();
    int loadsRunning() const { return m_loadsRunning; }
    const QJsonArray &accounts() const { return m_load.records; }

    ErrorBanner *errorBanner() const { return m_error; }
    QPushButton *addButton() const { return m_add; }
    AddBankDialog *dialog() const { return m_dialog; }

private:
    void showAccounts();
    QCoro::Task<> save();

    ApiClient &m_api;
    SettingsMessage &m_message;
    ErrorBanner *m_error;
    QPushButton *m_add;
    QVBoxLayout *m_cards;
    AddBankDialog *m_dialog;
    ListLoad m_load;
    int m_loadsRunning = 0;
};
