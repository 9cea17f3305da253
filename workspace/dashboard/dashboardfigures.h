#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// How the dashboard presents the school's figures. The figures themselves come
// from the server; nothing here computes school data.
namespace DashboardFigures {

inline constexpr int maximumClassBars = 6;

// "₦1,234,568": the en-NG currency format of NGN, rounded to whole naira; a missing amount counts as 0.
QString naira(const QJsonValue &amount);
// "1,234"
QString count(const QJsonValue &number);

struct ClassBar
{
    QString classCode;
    int students = 0;
    double widthPercent = 0; // of the full track, never above 100
};

// The first six classes of the distribution, each as a share of all students.
QList<ClassBar> classBars(const QJsonObject &overview);

// "1 Pending Action Queued", "2 Pending Actions Queued"
QString pendingActions(int count);
QString greetingName(const QJsonObject &user);
QString roleBadge(const QJsonObject &user);
// "Greenfield Academy • Academic Session: 2025/2026 (First Term)", with stand-ins for what is missing;
// a session without a term reads "(No active term)".
QString schoolLine(const QString &schoolName, const std::optional<QString> &session,
                   const std::optional<QString> &term);

} // namespace DashboardFigures
