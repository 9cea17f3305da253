#pragma once

#include <QObject>

class AuthStore;
class SignInDetailsDialog;
class SignInDetailsStore;
class QWidget;

// Shows the signed-in account the sign-in details its replayed changes brought back (students
// enrolled while offline), as soon as they arrive or at its next sign-in, until dismissed.
class SignInDetailsHandOver final : public QObject
{
    Q_OBJECT

public:
    SignInDetailsHandOver(SignInDetailsStore &store, const AuthStore &auth, QWidget *host);

    SignInDetailsDialog *dialog() const { return m_dialog; }

private:
    void showWaiting();

    QString account() const;

    SignInDetailsStore &m_store;
    const AuthStore &m_auth;
    SignInDetailsDialog *m_dialog;
    qsizetype m_shown = 0;
};
