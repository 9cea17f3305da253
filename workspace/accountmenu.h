#pragma once

#include <QFrame>
#include <QJsonObject>

class QLabel;

// The panel under the account badge: who is signed in, and the ways to the
// school settings and out of the session. It stays open until the badge or one
// of its entries is clicked.
class AccountMenu final : public QFrame
{
    Q_OBJECT

public:
    explicit AccountMenu(QWidget *parent = nullptr);

    void setUser(const QJsonObject &user);

Q_SIGNALS:
    void settingsRequested();
    void signOutRequested();

private:
    QLabel *m_name;
    QLabel *m_email;
    QLabel *m_role;
};
