/*
 * Turns the state of synchronisation, the offline queue and the updater into the words and tones
 * that the bar and its panel show. The functions keep no changing state and take what they need as
 * arguments; only times also depend on the machine's time zone and the default locale. The queue
 * is first folded into counts by countQueue, and these feed the indicator's text, its tone and
 * canSyncNow. A single change gets its own texts and tone from its status and from whether it is
 * blocked.
 */
#include "core/views/syncstatusrules.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Text that does not parse as an ISO date comes back as it is, so an odd stamp still shows. A
// stamp ending in Z is read as UTC and moved to local time: 13:02Z shows as 14:02 one hour east of
// it.
QString localDateTime(const QString &iso)
{
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!time.isValid())
        return iso;
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

QString changes(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" change") : QStringLiteral(" changes"));
}

} // namespace

QString SyncStatusRules::toneName(Tone tone)
{
    // There is no default, so a compiler can warn here when a tone is added. Indigo leaves the
    // switch for the return below.
    switch (tone) {
    case Tone::Green:
        return QStringLiteral("green");
    case Tone::Amber:
        return QStringLiteral("amber");
    case Tone::Rose:
        return QStringLiteral("rose");
    case Tone::Indigo:
        break;
    }
    return QStringLiteral("indigo");
}

SyncStatusRules::QueueCounts SyncStatusRules::countQueue(const QList<QueuedMutation> &mutations)
{
    QueueCounts counts;
    for (const QueuedMutation &mutation : mutations) {
        // Failed alone counts as rejected, so a write being sent is still waiting: Failed, Pending
        // and Syncing give rejected 1 and waiting 2.
        if (mutation.status == MutationStatus::Failed)
            ++counts.rejected;
        else
            ++counts.waiting;
    }
    return counts;
}

QString SyncStatusRules::queueIndicatorText(const QueueCounts &counts, bool syncing)
{
    // Rejected changes come first and hide the waiting ones: rejected 1 and waiting 3 read "1
    // change needs attention", syncing or not. queueIndicatorTone tests in the same order, so
    // words and colour agree.
    if (counts.rejected > 0)
        return changes(counts.rejected)
            + (counts.rejected == 1 ? QStringLiteral(" needs attention") : QStringLiteral(" need attention"));
    if (counts.waiting > 0)
        return (syncing ? QStringLiteral("Syncing") : QStringLiteral("Waiting to sync"))
            + QStringLiteral(": ") + changes(counts.waiting);
    return QStringLiteral("All changes synced");
}

SyncStatusRules::Tone SyncStatusRules::queueIndicatorTone(const QueueCounts &counts)
{
    if (counts.rejected > 0)
        return Tone::Rose;
    return counts.waiting > 0 ? Tone::Amber : Tone::Green;
}

QString SyncStatusRules::connectionText(bool offline)
{
    return offline ? QStringLiteral("Offline Mode") : QStringLiteral("Connected");
}

QString SyncStatusRules::apiHostText(const QUrl &baseUrl)
{
    // Only https is cut, so a plain http address keeps its scheme in view. A port or path stays
    // too.
    const QString text = baseUrl.toString();
    static const QString secure = QStringLiteral("https://");
    return text.startsWith(secure) ? text.mid(secure.size()) : text;
}

QString SyncStatusRules::lastSyncText(const std::optional<QString> &lastSyncTime)
{
    if (!lastSyncTime || lastSyncTime->isEmpty())
        return QStringLiteral("Not yet synced");
    return QStringLiteral("Last Sync: ") + localDateTime(*lastSyncTime);
}

QString SyncStatusRules::updateIndicatorText(UpdaterStore::Status status, const QString &availableVersion,
                                             const QString &runningVersion)
{
    switch (status) {
    case UpdaterStore::Status::Available:
        return QStringLiteral("Update Available (v%1)").arg(availableVersion);
    case UpdaterStore::Status::Downloading:
        return QStringLiteral("Downloading Update...");
    case UpdaterStore::Status::Downloaded:
        return QStringLiteral("Restart to Apply Update");
    // A status not named above shows the running version. updateIndicatorOpensDialog has to list
    // the same three cases, or the words and the click would disagree.
    default:
        return QStringLiteral("Quillory Desktop v") + runningVersion;
    }
}

bool SyncStatusRules::updateIndicatorOpensDialog(UpdaterStore::Status status)
{
    return status == UpdaterStore::Status::Available || status == UpdaterStore::Status::Downloading
        || status == UpdaterStore::Status::Downloaded;
}

QString SyncStatusRules::mutationDetail(const QueuedMutation &mutation)
{
    QString detail = QStringLiteral("Made ") + localDateTime(mutation.createdAt);
    // A blank author counts as unknown: " Ada Obi " adds "by Ada Obi", spaces alone add nothing.
    if (mutation.author && !mutation.author->trimmed().isEmpty())
        detail += QStringLiteral(" by ") + mutation.author->trimmed();
    return detail;
}

QString SyncStatusRules::mutationRequest(const QueuedMutation &mutation)
{
    return mutation.method + QLatin1Char(' ') + mutation.path;
}

QString SyncStatusRules::blockedText(const QString &blocker)
{
    if (blocker.isEmpty())
        return QStringLiteral("It builds on a change that was discarded: edit it or discard it.");
    return QStringLiteral("Waits for “%1”, which the server rejected. It is sent once that change is.")
        .arg(blocker);
}

QString SyncStatusRules::mutationStateText(MutationStatus status, bool blocked)
{
    // A refused change reads "Rejected" even when it is blocked as well; blocked outranks the
    // other two states. The tone needs no such exception, as both cases are rose.
    if (blocked && status != MutationStatus::Failed)
        return QStringLiteral("Blocked");
    switch (status) {
    case MutationStatus::Failed:
        return QStringLiteral("Rejected");
    case MutationStatus::Syncing:
        return QStringLiteral("Syncing");
    case MutationStatus::Pending:
        break;
    }
    return QStringLiteral("Waiting");
}

SyncStatusRules::Tone SyncStatusRules::mutationStateTone(MutationStatus status, bool blocked)
{
    if (blocked)
        return Tone::Rose;
    switch (status) {
    case MutationStatus::Failed:
        return Tone::Rose;
    case MutationStatus::Syncing:
        return Tone::Indigo;
    case MutationStatus::Pending:
        break;
    }
    return Tone::Amber;
}

bool SyncStatusRules::canSyncNow(bool offline, bool syncing, const QueueCounts &counts)
{
    // Rejected changes alone do not allow a sync: rejected 2 and waiting 0 give false.
    return !offline && !syncing && counts.waiting > 0;
}

QString SyncStatusRules::discardQuestion(const QString &title, int dependents)
{
    QString question
        = QStringLiteral("Discard this change? “%1” will not be sent to the server and cannot be "
                         "recovered.")
              .arg(title);
    // Zero dependents add nothing. The number is filled into its own sentence before that is
    // appended, so a title containing "%1" stays as it is.
    if (dependents == 1)
        question += QStringLiteral(" The change that builds on it will wait until you edit or discard it.");
    else if (dependents > 1)
        question
            += QStringLiteral(" The %1 changes that build on it will wait until you edit or discard them.")
                   .arg(dependents);
    return question;
}

QString SyncStatusRules::heldForOtherAccountsNotice()
{
    return QStringLiteral("Changes made by another account are waiting on this computer. They will be sent "
                          "when that account signs in again.");
}

QString SyncStatusRules::heldForOtherAccountsShortNotice()
{
    return QStringLiteral("Another account's changes are waiting");
}
