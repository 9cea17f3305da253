#pragma once

#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <QWidget>

class ApiClient;
class AuthStore;
class ButtonSpinner;
class ErrorBanner;
class FigureCard;
class LoadingIndicator;
class ManualSync;
class MutationQueue;
class PageShell;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class SchoolStore;
class SyncService;
class WorkspaceStore;

// The school at a glance: a greeting, the connection and the writes waiting to
// sync, four headline figures, how the students spread over the classes, and
// shortcuts to the busiest screens. All figures come from the school context;
// the screen asks for a fresh overview each time it is shown. Roles that may not
// read the overview see their own work instead (StaffDashboard).
class DashboardScreen final : public QWidget
{
    Q_OBJECT

public:
    DashboardScreen(ApiClient &api, AuthStore &auth, SchoolStore &school, MutationQueue &queue,
                    SyncService &sync, WorkspaceStore &workspace, const QUrl &apiBaseUrl,
                    QWidget *parent = nullptr);

private:
    void addSchoolOverview(PageShell *shell);
    void addStaffDashboard(PageShell *shell, ApiClient &api, SyncService &sync, const QJsonObject &user);
    QWidget *makeGreeting();
    QWidget *makeConnectionBanners();
    QWidget *makeFigures();
    QWidget *makeDistribution();
    QWidget *makeQuickOperations();
    void showGreeting();
    void showConnection();
    void showOverview();
    void showLoadState();
    void showQueue();

    AuthStore &m_auth;
    SchoolStore &m_school;
    MutationQueue &m_queue;
    WorkspaceStore &m_workspace;
    QUrl m_apiBaseUrl;
    ManualSync *m_manualSync = nullptr;

    QLabel *m_greeting = nullptr;
    QLabel *m_roleBadge = nullptr;
    QLabel *m_schoolLine = nullptr;
    QPushButton *m_syncNow = nullptr;
    ButtonSpinner *m_syncSpinner = nullptr;
    QFrame *m_liveStrip = nullptr;
    QLabel *m_liveText = nullptr;
    QLabel *m_lastUpdated = nullptr;
    QFrame *m_offlineBox = nullptr;
    QLabel *m_pendingActions = nullptr;
    QLabel *m_lastSynced = nullptr;
    ErrorBanner *m_error = nullptr;
    LoadingIndicator *m_loading = nullptr;
    QWidget *m_content = nullptr;
    QList<FigureCard *> m_figures;
    QGridLayout *m_classRows = nullptr;
    QWidget *m_noClasses = nullptr;
    QLabel *m_pendingSync = nullptr;
};
