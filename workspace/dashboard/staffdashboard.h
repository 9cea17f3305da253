#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <optional>

class ApiClient;
class DashboardListCard;
class FigureCard;
class SchoolStore;
class WorkspaceStore;

// The dashboard of a staff member who does not see the school overview: what is their
// own. A teacher sees the classes and subjects they teach, today's registers, the newest
// notices and the current period; other staff the notices and the period. Everything is
// read through the API client with the sync down's prefetch queries, so without a network
// the offline cache answers.
class StaffDashboard final : public QWidget
{
    Q_OBJECT

public:
    StaffDashboard(ApiClient &api, SchoolStore &school, WorkspaceStore &workspace, const QJsonObject &user,
                   QWidget *parent = nullptr);

    QCoro::Task<> reload();

private:
    QWidget *makeFigures();
    QWidget *makeLists();
    FigureCard *addFigure(const char *icon, const QColor &accent, const QString &title,
                          const QString &caption, const char *tabId);
    // A list read with the sync down's prefetch query, its records under key when the reply
    // wraps them; none, with the card showing why, on failure.
    QCoro::Task<std::optional<QJsonValue>> readList(DashboardListCard *card, QString path, QString key,
                                                    QString failure);
    QCoro::Task<> loadTeaching();
    QCoro::Task<> loadRegisters();
    QCoro::Task<> loadNotices();
    void showPeriod();

    ApiClient &m_api;
    SchoolStore &m_school;
    WorkspaceStore &m_workspace;
    QJsonObject m_user;
    bool m_teacher;

    QList<FigureCard *> m_figureRow;
    FigureCard *m_classes = nullptr;
    FigureCard *m_subjects = nullptr;
    FigureCard *m_registersFigure = nullptr;
    FigureCard *m_session = nullptr;
    FigureCard *m_term = nullptr;
    FigureCard *m_noticesFigure = nullptr;
    DashboardListCard *m_teaching = nullptr;
    DashboardListCard *m_registers = nullptr;
    DashboardListCard *m_notices = nullptr;
};
