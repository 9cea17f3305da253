#pragma once

#include "core/apitypes.h"

#include <QCoroTask>
#include <QUrl>
#include <QWidget>

class ApiClient;
class ErrorBanner;
class PicturePreview;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsMessage;

// "Profile": the signed-in staff member's own record (read-only), their picture, and the
// change of their password.
class ProfilePane final : public QWidget
{
    Q_OBJECT

public:
    ProfilePane(ApiClient &api, SettingsMessage &message, QWidget *parent = nullptr);

    // The reply of GET /staff/me: the record, or the error shown in its place.
    void showProfile(const ApiResult &result);

    ErrorBanner *errorBanner() const { return m_error; }
    PicturePreview *avatar() const { return m_avatar; }
    QPushButton *pictureButton() const { return m_changePicture; }
    // Sends the picture file to the server and makes it the user's picture.
    QCoro::Task<> changePicture(QString path);
    QLineEdit *currentPasswordField() const { return m_current; }
    QLineEdit *newPasswordField() const { return m_new; }
    QLineEdit *confirmPasswordField() const { return m_confirm; }
    QPushButton *passwordButton() const { return m_savePassword; }

private:
    QWidget *makeCard();
    QWidget *makeDetails();
    QWidget *makePassword();
    QLineEdit *passwordField(const QString &placeholder, const QString &objectName);
    void fill(const QJsonObject &profile);

    void choosePicture();
    QCoro::Task<> savePassword();

    ApiClient &m_api;
    SettingsMessage &m_message;
    ErrorBanner *m_error;
    QLabel *m_name;
    QLabel *m_role;
    QLabel *m_contact;
    QList<QLineEdit *> m_details;
    PicturePreview *m_avatar;
    QPushButton *m_changePicture;
    QLineEdit *m_current;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    QPushButton *m_savePassword;
};
