/*
 * Declares a form widget with three password entries, a save button and a sign-out button, working
 * on the session store and the write queue it is given by reference. Both must therefore outlive
 * the widget.
 */
#pragma once

#include <QCoroTask>
#include <QWidget>

class AuthStore;
class ButtonSpinner;
class FormField;
class MutationQueue;
class QLabel;
class QPushButton;

// Shown while the signed-in user still has a temporary password: the user
// chooses a new one, or signs out.
class PasswordUpdateScreen final : public QWidget
{
    Q_OBJECT

public:
    PasswordUpdateScreen(AuthStore &auth, MutationQueue &queue, QWidget *parent = nullptr);

    FormField *temporaryField() const { return m_temporary; }
    FormField *newPasswordField() const { return m_newPassword; }
    FormField *confirmationField() const { return m_confirmation; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *signOutButton() const { return m_signOut; }
    QString errorText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onSubmit();
    // The strings come by value because a coroutine keeps copies of its value parameters in its
    // own frame; references to the caller's locals could dangle after the first suspension.
    QCoro::Task<> save(QString temporary, QString newPassword);
    void onSignOutClicked();
    void refreshGreeting();
    void setError(const QString &message);

    AuthStore &m_auth;
    MutationQueue &m_queue;
    QLabel *m_greeting;
    FormField *m_temporary;
    FormField *m_newPassword;
    FormField *m_confirmation;
    QLabel *m_error;
    QPushButton *m_save;
    ButtonSpinner *m_saveSpinner;
    QPushButton *m_signOut;
};
