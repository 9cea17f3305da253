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

// "Made 03/05/2025 14:02 by Ada Obi": when the change was made, and by whom when known.
QString mutationDetail(const QueuedMutation &mutation);
// "PUT /attendance/register": the request, for whoever needs to know exactly.
QString mutationRequest(const QueuedMutation &mutation);
// blocked: it waits for a write the server refused or the user discarded.
QString mutationStateText(MutationStatus status, bool blocked = false);
Tone mutationStateTone(MutationStatus status, bool blocked = false);
// Why a blocked change waits, given the words of the change it builds on (empty when
// that change was discarded).
QString blockedText(const QString &blocker);

bool canSyncNow(bool offline, bool syncing, const QueueCounts &counts);

// Asked before a change is discarded, naming it as the panel shows it; dependents is how
// many waiting changes build on it.
QString discardQuestion(const QString &title, int dependents);
// Said while writes of another account wait on this computer for that account.
QString heldForOtherAccountsNotice();
QString heldForOtherAccountsShortNotice();

} // namespace SyncStatusRules
