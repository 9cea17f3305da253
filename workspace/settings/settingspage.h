#pragma once

#include "workspace/settings/settingsrules.h"

#include <QCoroTask>
#include <QWidget>

class ApiClient;
class BankDetailsPane;
class ExamSettingsPane;
class GradingPane;
class ProfilePane;
class PulseDot;
class QPushButton;
class QStackedWidget;
class SchoolInfoPane;
class SchoolStore;
class SettingsMessage;
class UpdatesPane;
class UpdaterStore;

// The settings screen: the panes the user's role sees, as tabs, over one message line.
// Every record is read once when the screen opens, each only by the roles whose panes
// show it: settlement accounts never reach another role's computer, not even its
// offline cache.
class SettingsPage final : public QWidget
{
    Q_OBJECT

public:
    SettingsPage(ApiClient &api, SchoolStore &school, UpdaterStore &updater, const QJsonObject &user,
                 const QString &runningVersion, QWidget *parent = nullptr);

    QCoro::Task<> reloadAll();
    int loadsRunning() const;

    const QList<SettingsRules::Pane> &panes() const { return m_panes; }
    SettingsRules::Pane currentPane() const;
    void setPane(SettingsRules::Pane pane);
    QPushButton *paneButton(SettingsRules::Pane pane) const;

    SettingsMessage *message() const { return m_message; }
    ProfilePane *profilePane() const { return m_profile; }
    SchoolInfoPane *schoolInfoPane() const { return m_schoolInfo; }
    ExamSettingsPane *examSettingsPane() const { return m_examSettings; }
    GradingPane *gradingPane() const { return m_grading; }
    BankDetailsPane *bankDetailsPane() const { return m_bankDetails; }
    UpdatesPane *updatesPane() const { return m_updates; }

private:
    QWidget *makeTabs();
    void showUpdateDot();

    QCoro::Task<> loadProfile();
    QCoro::Task<> loadSchool();
    QCoro::Task<> loadSettings();
    QCoro::Task<> loadExamSettings();
    QCoro::Task<> loadBankAccounts();

    ApiClient &m_api;
    UpdaterStore &m_updater;
    QList<SettingsRules::Pane> m_panes;
    QList<QPushButton *> m_tabs;
    PulseDot *m_updateDot = nullptr;
    SettingsMessage *m_message;
    QStackedWidget *m_stack;
    ProfilePane *m_profile = nullptr;
    SchoolInfoPane *m_schoolInfo = nullptr;
    ExamSettingsPane *m_examSettings = nullptr;
    GradingPane *m_grading = nullptr;
    BankDetailsPane *m_bankDetails = nullptr;
    UpdatesPane *m_updates = nullptr;
    int m_loadsRunning = 0;
};
