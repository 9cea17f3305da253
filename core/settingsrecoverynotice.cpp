/*
 * Turns a salvage report into one message for the user. The keys lost from the lists table and
 * from the values table are sorted into plain phrases, and both helpers append to the same list,
 * so queue losses are named before settings losses. The message ends with that list, or says
 * nothing was lost when the list stayed empty.
 */
#include "core/settingsrecoverynotice.h"

#include "core/credentialindex.h"
#include "core/localsettingsstore.h"
#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "core/securestorage.h"

#include <QStringList>

namespace {

// The phrase in what has to fit both forms: a count of 1 gives "1 change waiting to be sent", 3
// gives "3 changes waiting to be sent".
QString changes(qsizetype count, const QString &what)
{
    return count == 1 ? QStringLiteral("1 change %1").arg(what)
                      : QStringLiteral("%1 changes %2").arg(count).arg(what);
}

void describeLostQueueItems(const SalvageReport::Table &lists, QStringList &lost)
{
    qsizetype waiting = 0;
    qsizetype held = 0;
    // The first part of a lost key names its list, so several lost items of one list each add to
    // the count.
    for (const QStringList &key : lists.lostKeys) {
        const QString list = key.value(0);
        if (list == MutationQueue::storageKey)
            ++waiting;
        else if (list.startsWith(MutationQueue::heldStorageKey))
            ++held;
    }
    if (waiting > 0)
        lost.append(changes(waiting, QStringLiteral("waiting to be sent")));
    if (held > 0)
        lost.append(changes(held, QStringLiteral("kept for another account")));
    // Losses without a known number get a phrase of their own, also beside a counted one.
    if (lists.lostUncounted)
        lost.append(QStringLiteral("some of the changes waiting to be sent"));
}

void describeLostSettings(const SalvageReport::Table &settings, QStringList &lost)
{
    bool signIn = false;
    bool school = false;
    qsizetype others = 0;
    // Sign-in and school are flags, not counts: two lost fallback copies still mean one thing to
    // the user, a new sign-in.
    for (const QStringList &key : settings.lostKeys) {
        const QString name = key.value(0);
        if (name == CredentialIndex::storageKey || name.startsWith(SecureStorage::fallbackPrefix))
            signIn = true;
        else if (name == SchoolStore::storageKey)
            school = true;
        else
            ++others;
    }
    if (signIn)
        lost.append(QStringLiteral("the saved sign-in (please sign in again)"));
    if (school)
        lost.append(QStringLiteral("the school details kept for offline use (they return at the next sync)"));
    if (others > 0)
        lost.append(others == 1 ? QStringLiteral("1 other setting")
                                : QStringLiteral("%1 other settings").arg(others));
    if (settings.lostUncounted)
        lost.append(QStringLiteral("some settings, possibly the saved sign-in"));
}

} // namespace

QString settingsRecoveryNotice(const SalvageReport &report)
{
    QStringList lost;
    if (const SalvageReport::Table *lists = report.table(LocalSettingsStore::listsTable))
        describeLostQueueItems(*lists, lost);
    if (const SalvageReport::Table *settings = report.table(LocalSettingsStore::valuesTable))
        describeLostSettings(*settings, lost);
    const QString happened = QStringLiteral(
        "The settings file on this computer was damaged. Quillory recovered what it could into a new "
        "file and kept the damaged one beside it.");
    if (lost.isEmpty())
        return happened + QStringLiteral(" Nothing was lost.");
    return happened + QStringLiteral(" Could not be recovered: ") + lost.join(QStringLiteral("; "))
        + QLatin1Char('.');
}
