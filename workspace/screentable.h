#pragma once

#include <QString>

// The screens the workspace can show. Several tab ids may show one screen.
enum class ScreenId {
    Dashboard,
    Students,
    FeesAndPayments,
    ScoresAndResults,
    Staff,
    Classes,
    Subjects,
    Timetable,
    Expenses,
    Branches,
    AcademicPeriod,
    Admissions,
    Subscription,
    Complaints,
    ActivityLog,
    Notifications,
    Settings,
    Attendance,
    Inventory,
    Calendar,
};

// Which screen a tab id shows.
namespace ScreenTable {

// Any id without a screen of its own, such as one from an older stored layout, shows the dashboard.
ScreenId screenFor(const QString &tabId);
// The screen's name, as a placeholder names it.
QString nameOf(ScreenId screen);
// True when both ids are listed for one screen: switching between them keeps the screen and its state.
bool sharesScreen(const QString &fromTabId, const QString &toTabId);

} // namespace ScreenTable
