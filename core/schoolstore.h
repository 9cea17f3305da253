#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <optional>

class ApiClient;
class LocalSettingsStore;

// The client-wide school context: the school, the current session and term, the
// classes, the settings with the CA count, the dashboard overview, the last sync
// time and the offline flag. Every change is persisted whole, so the workspace
// shows the same context straight after a restart, also without a network.
class SchoolStore final : public QObject
{
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("quillory-school-store");

    SchoolStore(ApiClient &api, LocalSettingsStore &settings, QObject *parent = nullptr);

    // 3 when value is numerically 3 (the number or its text), else 2.
    static int caCountFrom(const QJsonValue &value);
    static QJsonObject emptyDashboardOverview();

    std::optional<QJsonObject> school() const;
    QJsonObject dashboardOverview() const;
    std::optional<QString> currentSession() const;
    std::optional<QString> currentTerm() const;
    QJsonArray classes() const;
    std::optional<QString> lastSyncTime() const;
    bool isOfflineMode() const;
    int noOfCa() const;
    std::optional<QJsonObject> schoolSettings() const;
    std::optional<QJsonArray> examSettings() const;
    bool isDashboardLoading() const;
    std::optional<QString> dashboardLoadError() const;

    void setSchool(const QJsonObject &school);
    void setDashboardOverview(const QJsonObject &overview);
    void setAcademicPeriod(const std::optional<QString> &session, const std::optional<QString> &term);
    void setClasses(const QJsonArray &classes);
    void setLastSyncTime(const QString &time);
    void setOfflineMode(bool offline);
    void setNoOfCa(const QJsonValue &value);

    // Refreshes the school settings, or the exam settings when the school's are not
    // to be had; returns the CA count.
    QCoro::Task<int> fetchSettings();
    QCoro::Task<> fetchDashboardOverview();
    // The dashboard moves with every student created, before the next sync brings the real figures.
    void incrementStudentCount(bool active = true);

    // At sign-out: one user's school never shows to whoever signs in next on this
    // computer. Everything but the offline flag returns to its default, and the
    // stored copy is removed.
    void forgetSchool();

Q_SIGNALS:
    void schoolChanged();
    void dashboardOverviewChanged();
    void academicPeriodChanged();
    void classesChanged();
    void lastSyncTimeChanged();
    void offlineModeChanged(bool offline);
    void noOfCaChanged(int count);
    void schoolSettingsChanged();
    void examSettingsChanged();
    void dashboardLoadingChanged(bool loading);
    void dashboardLoadErrorChanged();

private:
    // Applies the fields that differ, persists once, and tells which fields changed.
    QStringList update(const QJsonObject &fields);
    void setDashboardLoadState(bool loading, const std::optional<QString> &error);
    void announce(const QStringList &changedFields);

    ApiClient &m_api;
    LocalSettingsStore &m_settings;
    QJsonObject m_state;
};
