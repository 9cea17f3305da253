/*
 * Holds the fixed table of palette commands and filters it by title. A command carries an Action
 * that tells the palette's user what to do: OpenTab comes with a tab id and title, while SyncAll
 * leaves both empty. Nothing is carried out here; callers receive the data and act on it.
 */
#include "workspace/palettecommands.h"

namespace {

// The title is what the palette searches, while tabTitle names the tab to open, and the two may
// differ: "Staff Management" opens "staffs" under the title "Staff Directory".
PaletteCommands::Command navigation(const char *id, const QString &title, const char *tabId,
                                    const QString &tabTitle)
{
    return { QString::fromLatin1(id),
             title,
             PaletteCommands::navigationCategory,
             PaletteCommands::Action::OpenTab,
             QString::fromLatin1(tabId),
             tabTitle };
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<PaletteCommands::Command> &PaletteCommands::all()
{
    static const QString actionCategory = QStringLiteral("Action");
    // The order here is the order in which matches are returned. Two commands may lead to the same
    // tab, as nav-students and act-add-student do, so the id tells commands apart, not the tabId.
    static const QList<Command> commands {
        navigation("nav-dashboard", QStringLiteral("School Dashboard"), "dashboard",
                   QStringLiteral("School Dashboard")),
        navigation("nav-students", QStringLiteral("Students Directory"), "students",
                   QStringLiteral("Students Directory")),
        navigation("nav-staff", QStringLiteral("Staff Management"), "staffs",
                   QStringLiteral("Staff Directory")),
        navigation("nav-classes", QStringLiteral("Classes & Streams"), "classes", QStringLiteral("Classes")),
        navigation("nav-subjects", QStringLiteral("Curriculum Subjects"), "subjects",
                   QStringLiteral("Subjects")),
        navigation("nav-fees", QStringLiteral("School Fees Management"), "schoolfees",
                   QStringLiteral("School Fees")),
        navigation("nav-payments", QStringLiteral("Payment Transactions"), "payments",
                   QStringLiteral("Payments")),
        navigation("nav-timetable", QStringLiteral("Class Timetables"), "timetable",
                   QStringLiteral("Timetable")),
        navigation("nav-results", QStringLiteral("Examination Results & Assessments"), "results",
                   QStringLiteral("Results & Exams")),
        navigation("nav-expenses", QStringLiteral("School Expenses Tracking"), "expenses",
                   QStringLiteral("Expenses")),
        navigation("nav-notifications", QStringLiteral("Campus Notifications & Circulars"), "notifications",
                   QStringLiteral("Notifications")),
        navigation("nav-settings", QStringLiteral("School Profile & Settings"), "settings",
                   QStringLiteral("Settings")),
        { QStringLiteral("act-sync"),
          QStringLiteral("Sync All School Data Now"),
          actionCategory,
          Action::SyncAll,
          {},
          {} },
        { QStringLiteral("act-add-student"), QStringLiteral("Quick Enroll New Student"), actionCategory,
          Action::OpenTab, QStringLiteral("students"), QStringLiteral("Students Directory") },
    };
    return commands;
}

QList<PaletteCommands::Command> PaletteCommands::matching(const QString &text)
{
    QList<Command> matches;
    for (const Command &command : all()) {
        // Only the title is compared, never the id or category: "action" finds "Payment
        // Transactions" but neither entry of the Action category. Empty text is contained in every
        // title, so it returns the whole list.
        if (command.title.contains(text, Qt::CaseInsensitive))
            matches.append(command);
    }
    return matches;
}
