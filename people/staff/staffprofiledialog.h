#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class ModalDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

// "View Full Profile": a member's initials, name and role, staff ID, contacts, assigned subjects
// and classes and account status, with "Reset Password" and "Edit Member" for those the
// signed-in user may manage.
class StaffProfileDialog final : public QObject
{
    Q_OBJECT

public:
    StaffProfileDialog(QWidget *host, QJsonObject user);
    // The panel lives on the window, which outlives the screen: the dialog deletes it.
    ~StaffProfileDialog() override;

    void showFor(const QJsonObject &staff);
    // The member shown; empty while closed.
    const QJsonObject &staff() const { return m_staff; }
    // A status change of the member shown takes effect in the profile at once.
    void setStatus(const QString &status);
    void close();

    ModalDialog *modal() const { return m_modal; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *editButton() const { return m_edit; }
    QLabel *statusPill() const { return m_statusPill; }

Q_SIGNALS:
    void resetWanted(const QJsonObject &staff);
    void editWanted(const QJsonObject &staff);

private:
    void showStatus();

    QJsonObject m_user;
    QJsonObject m_staff;
    QPointer<ModalDialog> m_modal;
    QLabel *m_initials;
    QLabel *m_name;
    QLabel *m_role;
    QLabel *m_staffNumber;
    QLabel *m_email;
    QLabel *m_phone;
    QLabel *m_subjects;
    QLabel *m_classes;
    QWidget *m_statusHolder;
    QLabel *m_statusPill = nullptr;
    QPushButton *m_reset;
    QPushButton *m_edit;
};
