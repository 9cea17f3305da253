#pragma once

#include <QObject>

class SignInDetailsDialog;
class SignInDetailsStore;
class QWidget;

// Shows the sign-in details that replayed changes brought back (students enrolled while
// offline), as soon as they arrive or at the next sign-in, until the user dismisses them.
class SignInDetailsHandOver final : public QObject
{
    Q_OBJECT

public:
    SignInDetailsHandOver(SignInDetailsStore &store, QWidget *host);

    SignInDetailsDialog *dialog() const { return m_dialog; }

private:
    void showWaiting();

    SignInDetailsStore &m_store;
    SignInDetailsDialog *m_dialog;
    qsizetype m_shown = 0;
};
