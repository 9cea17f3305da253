#pragma once

#include "core/apitypes.h"

#include <QCoroTask>
#include <QWidget>

class ApiClient;
class ErrorBanner;
class PicturePreview;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SettingsMessage;

// "School Information": the school's name, contacts, motto, state and area, its feature
// list and its logo. The subscription plan is shown, never edited: the
// server owns it. Until the record has loaded nothing can be saved, so an empty form is
// never saved over the school's information.
class SchoolInfoPane final : public QWidget
{
    Q_OBJECT

public:
    static const QStringList &featureCodes();

    SchoolInfoPane(ApiClient &api, SettingsMessage &message, QWidget *parent = nullptr);

    // The reply of GET /schools/director/school.
    void showSchool(const ApiResult &result);

    ErrorBanner *errorBanner() const { return m_error; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *stateField() const { return m_state; }
    QComboBox *areaField() const { return m_area; }
    QLabel *planLabel() const { return m_plan; }
    QList<QCheckBox *> featureBoxes() const { return m_features; }
    PicturePreview *logoPreview() const { return m_logoPreview; }
    QPushButton *browseLogoButton() const { return m_browseLogo; }
    QPushButton *logoButton() const { return m_saveLogo; }
    // The logo file "Save Logo" will send; empty forgets the choice.
    void chooseLogoFile(const QString &path);
    QPushButton *saveButton() const { return m_save; }

private:
    QWidget *makeDetails();
    QWidget *makeLogo();
    QWidget *makeFeatures();
    void offerAreas(const QString &chosen);
    void setLoaded(bool loaded);

    QCoro::Task<> save();
    QCoro::Task<> saveLogo();

    ApiClient &m_api;
    SettingsMessage &m_message;
    ErrorBanner *m_error;
    QLineEdit *m_name;
    QPlainTextEdit *m_address;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    QLineEdit *m_motto;
    QComboBox *m_state;
    QComboBox *m_area;
    QLabel *m_plan;
    QList<QCheckBox *> m_features;
    PicturePreview *m_logoPreview;
    QPushButton *m_browseLogo;
    QLabel *m_chosenLogoName;
    QString m_chosenLogo;
    QPushButton *m_saveLogo;
    QPushButton *m_save;
};
