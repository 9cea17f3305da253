#pragma once

#include "core/queuedmutation.h"
#include "core/updaterstore.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What the sync status bar and its offline changes panel say, decided without widgets.
namespace SyncStatusRules {

enum class Tone { Green, Amber, Rose, Indigo };
// The value of the "tone" property the style sheet colours by.
QString toneName(Tone tone);

struct QueueCounts
{
    int rejected = 0; // refused by the server
    int waiting = 0; // everything else
};
QueueCounts countQueue(const QList<QueuedMutation> &mutations);

// "1 change needs attention", "Syncing: 2 changes", "Waiting to sync: 1 change", "All changes synced".
QString queueIndicatorText(const QueueCounts &counts, bool syncing);
Tone queueIndicatorTone(const QueueCounts &counts);

QString connectionText(bool offline);
// The base URL without its leading "https://".
QString apiHostText(const QUrl &baseUrl);
// "Last Sync: " and the time in local date and time, or "Not yet synced".
QString lastSyncText(const std::optional<QString> &lastSyncTime);

// "Update Available (v1.2.0)", "Downloading Update...", "Restart to Apply Update", else the version text.
QString updateIndicatorText(UpdaterStore::Status status, const QString &availableVersion,
                            const QString &runningVersion);
// Whether the indicator is one of the pills that open the update dialog.
bool updateIndicatorOpensDialog(UpdaterStore::Status status);

// "Create · Students": the operation and the feature with initial capitals.
QString mutationTitle(const QueuedMutation &mutation);
// "PUT /attendance/register · 03/05/2025 14:02": the request and when it was made.
QString mutationDetail(const QueuedMutation &mutation);
QString mutationStateText(MutationStatus status);
Tone mutationStateTone(MutationStatus status);

bool canSyncNow(bool offline, bool syncing, const QueueCounts &counts);

// Asked before a change is discarded, naming it as the panel shows it.
QString discardQuestion(const QueuedMutation &mutation);
// Said while writes of another account wait on this computer for that account.
QString heldForOtherAccountsNotice();
QString heldForOtherAccountsShortNotice();

} // namespace SyncStatusRules
