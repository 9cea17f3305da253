/*
 * Holds the table of navigation entries with the roles that may see each, and answers which
 * entries a given user gets. visibleItems filters the table for display and mayOpen checks a
 * single tab id; both rely on isVisibleTo, so the menu and the check cannot disagree about a
 * listed tab. Roles are compared as lowercase texts, collected from the user record by roleSet.
 */
#include "workspace/sidebarmenu.h"

#include <QJsonArray>

namespace {

// Returns a fresh list on each call, so the table can append further roles with << without
// changing the list for other entries.
QStringList heads()
{
    return { QStringLiteral("director"), QStringLiteral("principal"), QStringLiteral("head-master"),
             QStringLiteral("head-mistress") };
}

// The four heads plus the admin-officer. Entries about money, such as School Fees and Expenses,
// start from heads() instead and so leave that officer out.
QStringList administrators()
{
    return heads() << QStringLiteral("admin-officer");
}

// The table reads these constants when it is first built, so items() must not be called while
// another file's globals are still being initialised.
const QString examOfficer = QStringLiteral("exam-officer");
const QString financeOfficer = QStringLiteral("finance-officer");
const QString teacher = QStringLiteral("teacher");

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The order of entries is the order in the sidebar.
const QList<SidebarMenu::Item> &SidebarMenu::items()
{
    // Each entry gives label, tab id, icon name and roles; an empty role list opens the entry to
    // everyone. The roles add up from left to right: administrators() << examOfficer << teacher
    // makes seven. Role names must be in lower case, because roleSet lowercases the user's side
    // only.
    static const QList<Item> all {
        { QStringLiteral("Dashboard"), QStringLiteral("dashboard"), QStringLiteral("grid"), {} },
        { QStringLiteral("Branches"),
          QStringLiteral("branches"),
          QStringLiteral("branches"),
          { QStringLiteral("director") } },
        { QStringLiteral("Sections"), QStringLiteral("section"), QStringLiteral("layers"), administrators() },
        { QStringLiteral("Students"), QStringLiteral("students"), QStringLiteral("graduation"),
          administrators() << examOfficer << teacher },
        { QStringLiteral("Attendance"), QStringLiteral("attendance"), QStringLiteral("clipboard-check"),
          administrators() << teacher },
        { QStringLiteral("Staff Directory"), QStringLiteral("staffs"), QStringLiteral("briefcase"),
          administrators() },
        { QStringLiteral("Classes"), QStringLiteral("classes"), QStringLiteral("school"), administrators() },
        { QStringLiteral("Subjects"), QStringLiteral("subjects"), QStringLiteral("book-open"),
          administrators() },
        { QStringLiteral("Admissions"), QStringLiteral("admission"), QStringLiteral("user-plus"),
          administrators() << examOfficer },
        { QStringLiteral("Sessions"), QStringLiteral("session"), QStringLiteral("calendar-range"),
          administrators() },
        { QStringLiteral("Terms"), QStringLiteral("term"), QStringLiteral("calendar-days"),
          administrators() },
        { QStringLiteral("School Calendar"), QStringLiteral("calendar"), QStringLiteral("calendar"),
          administrators() },
        { QStringLiteral("School Fees"), QStringLiteral("schoolfees"), QStringLiteral("wallet"),
          heads() << financeOfficer },
        { QStringLiteral("Payments"), QStringLiteral("payments"), QStringLiteral("credit-card"),
          heads() << financeOfficer },
        { QStringLiteral("Timetable"), QStringLiteral("timetable"), QStringLiteral("clock"),
          administrators() << teacher },
        { QStringLiteral("Results & Exams"), QStringLiteral("results"), QStringLiteral("award"),
          administrators() << examOfficer << teacher },
        { QStringLiteral("Expenses"), QStringLiteral("expenses"), QStringLiteral("receipt"),
          heads() << financeOfficer },
        { QStringLiteral("Inventory"), QStringLiteral("inventory"), QStringLiteral("package"),
          administrators() << financeOfficer },
        { QStringLiteral("Subscription"), QStringLiteral("subscriptions"), QStringLiteral("crown"), heads() },
        { QStringLiteral("Notifications"), QStringLiteral("notifications"), QStringLiteral("bell"), {} },
        { QStringLiteral("Complaints Desk"), QStringLiteral("complain"), QStringLiteral("message"),
          administrators() << examOfficer << teacher << QStringLiteral("non-academic") },
        { QStringLiteral("Activity Log"), QStringLiteral("activity_log"), QStringLiteral("activity"),
          administrators() },
        { QStringLiteral("Settings"), QStringLiteral("settings"), QStringLiteral("sliders"), {} },
    };
    return all;
}

// The staff type and the permissions end up in one set, so a teacher who also holds the permission
// "Exam-Officer" sees the entries of both roles. Duplicates merge, and permissions that are not
// texts are skipped.
QSet<QString> SidebarMenu::roleSet(const QJsonObject &user)
{
    QSet<QString> roles;
    const QString staffType = user.value(QLatin1String("staffType")).toString().toLower();
    if (!staffType.isEmpty())
        roles.insert(staffType);
    for (const QJsonValue &permission : user.value(QLatin1String("permissions")).toArray()) {
        if (permission.isString())
            roles.insert(permission.toString().toLower());
    }
    return roles;
}

bool SidebarMenu::isVisibleTo(const Item &item, const QJsonObject &user)
{
    // Settles the two cases that need no role comparison. A universal director passes even without
    // a staffType.
    if (item.roles.isEmpty() || user.value(QLatin1String("isUniversalDirector")).toBool())
        return true;
    const QSet<QString> roles = roleSet(user);
    // One shared role is enough. A user with no roles has an empty set, so this is false for any
    // entry that gets here.
    return std::any_of(item.roles.cbegin(), item.roles.cend(),
                       [&roles](const QString &role) { return roles.contains(role); });
}

// Keeps the table's order. A finance-officer without further permissions gets seven entries:
// Dashboard, School Fees, Payments, Expenses, Inventory, Notifications and Settings.
QList<SidebarMenu::Item> SidebarMenu::visibleItems(const QJsonObject &user)
{
    QList<Item> visible;
    for (const Item &item : items()) {
        if (isVisibleTo(item, user))
            visible.append(item);
    }
    return visible;
}

bool SidebarMenu::mayOpen(const QString &tabId, const QJsonObject &user)
{
    const QList<Item> &all = items();
    const auto item = std::find_if(all.cbegin(), all.cend(),
                                   [&tabId](const Item &candidate) { return candidate.tabId == tabId; });
    // An id that is not in the table has no roles to compare and is allowed. The end test has to
    // come first, since the iterator may be dereferenced only when an entry was found.
    return item == all.cend() || isVisibleTo(*item, user);
}
