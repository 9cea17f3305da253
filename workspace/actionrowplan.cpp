/*
 * Maps a tab id to a caption and an ordered list of buttons, as plain data without widgets. Ids
 * are compared exactly, including case, and the first match returns. ActionRow reads the result
 * and connects each button according to its kind; sync and print actions leave the argument empty
 * because their handlers don't use it.
 */
#include "workspace/actionrowplan.h"

ActionRowPlan::Row ActionRowPlan::forTab(const QString &tabId)
{
    if (tabId == QLatin1String("dashboard")) {
        return { QStringLiteral("Actions:"),
                 { { QStringLiteral("Refresh Overview"), Kind::SyncDown, {} },
                   { QStringLiteral("Enroll Student"), Kind::OpenTab, QStringLiteral("students") },
                   { QStringLiteral("Collect Fees"), Kind::OpenTab, QStringLiteral("schoolfees") },
                   { QStringLiteral("Manage Classes"), Kind::OpenTab, QStringLiteral("classes") } } };
    }
    if (tabId == QLatin1String("students")) {
        return { {},
                 { { QStringLiteral("Add Single Student"), Kind::Message,
                     QStringLiteral("New student admission modal / tab") },
                   { QStringLiteral("Import Excel"), Kind::Message,
                     QStringLiteral("Bulk upload from Excel (.xlsx)") },
                   { QStringLiteral("Export CSV"), Kind::Message,
                     QStringLiteral("Exporting student directory to Excel...") } } };
    }
    // Both ids share one row.
    if (tabId == QLatin1String("schoolfees") || tabId == QLatin1String("payments")) {
        return { {},
                 { { QStringLiteral("Record Fee Payment"), Kind::Message,
                     QStringLiteral("Record School Fee Payment") },
                   { QStringLiteral("Print Transactions"), Kind::PrintWindow, {} } } };
    }
    // Any other id, an empty one included, gets a single refresh button, so the row is never
    // without an action.
    return { {}, { { QStringLiteral("Refresh Page"), Kind::SyncDown, {} } } };
}
