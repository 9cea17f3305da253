/*
 * Answers questions about tab ids and screens from one constant table, where a row ties a screen
 * to its ids and its name. One helper finds a row by tab id and may find nothing; the other finds
 * it by screen and expects to succeed. The public functions are thin wrappers that decide what a
 * missing row means.
 */
#include "workspace/screentable.h"

#include <QList>

namespace {

struct Entry
{
    ScreenId screen;
    QStringList tabIds;
    QString name;
};

// The table is built on first use and never changes afterwards, so pointers and references to its
// rows stay valid while the program runs. Both lookups below hand out such addresses.
const QList<Entry> &entries()
{
    static const QList<Entry> table {
        { ScreenId::Dashboard, { QStringLiteral("dashboard") }, QStringLiteral("School Dashboard") },
        { ScreenId::Students, { QStringLiteral("students") }, QStringLiteral("Student Directory") },
        { ScreenId::FeesAndPayments,
          { QStringLiteral("schoolfees"), QStringLiteral("payments") },
          QStringLiteral("School Fees and Payments") },
        { ScreenId::ScoresAndResults,
          { QStringLiteral("results"), QStringLiteral("assessment") },
          QStringLiteral("Score Sheet and Results") },
        { ScreenId::Staff, { QStringLiteral("staffs") }, QStringLiteral("Staff Directory") },
        { ScreenId::Classes, { QStringLiteral("classes") }, QStringLiteral("Classes and Class Arms") },
        { ScreenId::Subjects, { QStringLiteral("subjects") }, QStringLiteral("Subjects and Curriculum") },
        { ScreenId::Timetable, { QStringLiteral("timetable") }, QStringLiteral("Timetable") },
        { ScreenId::Expenses, { QStringLiteral("expenses") }, QStringLiteral("Expenses") },
        { ScreenId::Branches, { QStringLiteral("branches") }, QStringLiteral("Branch Campuses") },
        { ScreenId::AcademicPeriod,
          { QStringLiteral("section"), QStringLiteral("session"), QStringLiteral("term") },
          QStringLiteral("Sessions, Terms and Sections") },
        { ScreenId::Admissions,
          { QStringLiteral("admission") },
          QStringLiteral("Applications and Admissions") },
        { ScreenId::Subscription,
          { QStringLiteral("subscriptions") },
          QStringLiteral("School Subscription") },
        { ScreenId::Complaints, { QStringLiteral("complain") }, QStringLiteral("Complaints Desk") },
        { ScreenId::ActivityLog, { QStringLiteral("activity_log") }, QStringLiteral("Activity Log") },
        { ScreenId::Notifications, { QStringLiteral("notifications") }, QStringLiteral("Notifications") },
        { ScreenId::Settings, { QStringLiteral("settings") }, QStringLiteral("School Settings") },
        { ScreenId::Attendance, { QStringLiteral("attendance") }, QStringLiteral("Attendance") },
        { ScreenId::Inventory, { QStringLiteral("inventory") }, QStringLiteral("Inventory") },
        { ScreenId::Calendar, { QStringLiteral("calendar") }, QStringLiteral("School Calendar") },
    };
    return table;
}

// The match is exact and case-sensitive, and an unlisted id gives null. The first matching row
// wins, so an id belongs in one row only.
const Entry *entryListing(const QString &tabId)
{
    for (const Entry &entry : entries()) {
        if (entry.tabIds.contains(tabId))
            return &entry;
    }
    return nullptr;
}

const Entry &entryOf(ScreenId screen)
{
    for (const Entry &entry : entries()) {
        if (entry.screen == screen)
            return entry;
    }
    // A new ScreenId needs a row in the table. Without one, a debug build stops here, while a
    // build with assertions off goes on with the first row, Dashboard.
    Q_ASSERT_X(false, "ScreenTable", "a screen missing from the table");
    return entries().first();
}

} // namespace

ScreenId ScreenTable::screenFor(const QString &tabId)
{
    const Entry *entry = entryListing(tabId);
    // Because of this fallback, a Dashboard result does not tell whether the id was listed.
    return entry ? entry->screen : ScreenId::Dashboard;
}

QString ScreenTable::nameOf(ScreenId screen)
{
    return entryOf(screen).name;
}

bool ScreenTable::sharesScreen(const QString &fromTabId, const QString &toTabId)
{
    const Entry *from = entryListing(fromTabId);
    // Comparing addresses is enough because a screen has a single row: "schoolfees" and "payments"
    // reach the same one, so they share. The null test keeps two unlisted ids from counting as a
    // pair, since their null pointers would compare equal.
    return from && from == entryListing(toTabId);
}
