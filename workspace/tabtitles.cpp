/*
 * Settles what a workspace tab is called: the title it gets on opening, the shortened caption for
 * the strip, and whether it may close. A title is sought in three steps, each tried when the one
 * before gives nothing: the title asked for, a fixed table by id, then the id itself turned into
 * words. No state is kept beyond constants built on first use.
 */
#include "workspace/tabtitles.h"

#include <QHash>
#include <QRegularExpression>

std::optional<QString> TabTitles::defaultTitle(const QString &id)
{
    // Built once, on the first call. The lookup is exact, so an id that differs in case, or has an
    // underscore for a hyphen, finds nothing here.
    static const QHash<QString, QString> titles {
        { QStringLiteral("attendance"), QStringLiteral("Attendance") },
        { QStringLiteral("inventory"), QStringLiteral("Inventory") },
        { QStringLiteral("calendar"), QStringLiteral("School Calendar") },
        { QStringLiteral("dashboard"), QStringLiteral("School Dashboard") },
        { QStringLiteral("students"), QStringLiteral("Students Directory") },
        { QStringLiteral("create-student"), QStringLiteral("New Student Admission") },
        { QStringLiteral("staffs"), QStringLiteral("Staff Management") },
        { QStringLiteral("classes"), QStringLiteral("Classes & Streams") },
        { QStringLiteral("subjects"), QStringLiteral("Subject Curriculum") },
        { QStringLiteral("assigned-subjects"), QStringLiteral("Assigned Subjects") },
        { QStringLiteral("schoolfees"), QStringLiteral("School Fees Billing") },
        { QStringLiteral("payments"), QStringLiteral("Payment Transactions") },
        { QStringLiteral("timetable"), QStringLiteral("Class Timetables") },
        { QStringLiteral("results"), QStringLiteral("Exams & Results") },
        { QStringLiteral("assessment"), QStringLiteral("Continuous Assessment") },
        { QStringLiteral("expenses"), QStringLiteral("School Expenses") },
        { QStringLiteral("admission"), QStringLiteral("Applications & Admissions") },
        { QStringLiteral("branches"), QStringLiteral("Branch Campuses") },
        { QStringLiteral("session"), QStringLiteral("Academic Sessions") },
        { QStringLiteral("term"), QStringLiteral("Academic Terms") },
        { QStringLiteral("complain"), QStringLiteral("Complaints Desk") },
        { QStringLiteral("activity_log"), QStringLiteral("Activity Logs") },
        { QStringLiteral("subscriptions"), QStringLiteral("School Subscription") },
        { QStringLiteral("settings"), QStringLiteral("School Settings") },
    };
    const auto found = titles.constFind(id);
    if (found == titles.constEnd())
        return std::nullopt;
    return *found;
}

QString TabTitles::fromId(const QString &id)
{
    QString title = id;
    // Later hyphens stay but still end a word: "create-student-record" becomes "create
    // student-record" and finally "Create Student-Record". An underscore does not end one, so
    // "activity_log" would give "Activity_log".
    const qsizetype hyphen = title.indexOf(u'-');
    if (hyphen >= 0)
        title[hyphen] = u' ';
    // A letter or digit that starts a word, where words are runs of letters, digits and underscores.
    static const QRegularExpression wordStart(QStringLiteral("\\b\\w"));
    QRegularExpressionMatchIterator starts = wordStart.globalMatch(title);
    while (starts.hasNext()) {
        // Upper-casing a QChar puts one character in place of one, so the positions still to come
        // stay right.
        const qsizetype at = starts.next().capturedStart();
        title[at] = title.at(at).toUpper();
    }
    return title;
}

QString TabTitles::forNewTab(const QString &id, const QString &requested)
{
    if (!requested.isEmpty())
        return requested;
    // Not value_or: the title made from the id is worked out only when there is no default.
    if (const std::optional<QString> title = defaultTitle(id))
        return *title;
    return fromId(id);
}

bool TabTitles::isClosable(const QString &id)
{
    return id != dashboardId;
}

QString TabTitles::forDisplay(const QString &title, int maximumLength)
{
    if (title.size() <= maximumLength)
        return title;
    // The ellipsis counts toward the limit. "Applications & Admissions" has 25 characters, one
    // over the default of 24, so 23 are kept and the ellipsis makes 24. Blanks at the cut are
    // dropped, which can leave the caption shorter.
    return title.left(maximumLength - 1).trimmed() + QStringLiteral("…");
}
