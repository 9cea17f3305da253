#pragma once

#include <QWidget>

class AuthNotice;
class AuthStore;
class ButtonSpinner;
class FormField;
class NetworkStatus;
class QPushButton;

// The first screen anybody sees: staff e-mail and password, and the offline
// demonstration. Everything it does goes through the session store.
class SignInScreen final : public QWidget
{
    Q_OBJECT

public:
    SignInScreen(AuthStore &auth, NetworkStatus &network, QWidget *parent = nullptr);

    FormField *emailField() const { return m_email; }
    FormField *passwordField() const { return m_password; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *demoButton() const { return m_demo; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onSubmit();
    void onShowPasswordClicked();
    void onLoadingChanged(bool loading);
    void refreshNotices();

    AuthStore &m_auth;
    NetworkStatus &m_network;
    AuthNotice *m_offlineNotice;
    AuthNotice *m_errorNotice;
    FormField *m_email;
    FormField *m_password;
    QPushButton *m_showPassword;
    QPushButton *m_submit;
    ButtonSpinner *m_submitSpinner;
    QPushButton *m_demo;
};
