#include "core/waitingrows.h"

#include "core/localrecordids.h"

using namespace Qt::StringLiterals;

namespace WaitingRows {

QHash<QString, QString> blockers(const QList<QueuedMutation> &mutations)
{
    QHash<QString, MutationStatus> statuses;
    QHash<QString, QString> blocked;
    for (const QueuedMutation &mutation : mutations) {
        // A write can only build on earlier ones, so one pass in order sees every chain.
        for (const QString &localId : LocalRecordIds::referencedBy(mutation)) {
            const auto status = statuses.constFind(localId);
            if (status == statuses.cend()) {
                blocked.insert(mutation.localId, QString());
                break;
            }
            if (*status == MutationStatus::Failed || blocked.contains(localId)) {
                blocked.insert(mutation.localId, localId);
                break;
            }
        }
        statuses.insert(mutation.localId, mutation.status);
    }
    return blocked;
}

QList<WaitingRow> forList(const QList<QueuedMutation> &mutations, const WriteCatalog &catalog,
                          const QString &list)
{
    QList<WaitingRow> rows;
    QList<const QueuedMutation *> ofList;
    bool buildsOnOthers = false;
    for (const QueuedMutation &mutation : mutations) {
        const WriteKind *kind = catalog.kindOf(mutation);
        if (!kind || kind->list != list)
            continue;
        ofList.append(&mutation);
        buildsOnOthers = buildsOnOthers || !LocalRecordIds::referencedBy(mutation).isEmpty();
    }
    if (ofList.isEmpty())
        return rows;
    // Names and blockers look at the whole queue, which only writes that build on others need.
    const QHash<QString, QString> names
        = buildsOnOthers ? catalog.recordNames(mutations) : QHash<QString, QString>();
    const QHash<QString, QString> blocked = buildsOnOthers ? blockers(mutations) : QHash<QString, QString>();
    for (const QueuedMutation *mutation : std::as_const(ofList)) {
        const WriteKind *kind = catalog.kindOf(*mutation);
        WaitingRow row;
        row.localId = mutation->localId;
        row.action = kind->action;
        row.text = catalog.describe(*mutation, names);
        if (kind->recordName)
            row.recordName = kind->recordName(catalog.valuesOf(*mutation, names));
        row.status = mutation->status;
        if (const auto blocker = blocked.constFind(mutation->localId); blocker != blocked.cend()) {
            const auto create = std::find_if(mutations.cbegin(), mutations.cend(),
                                             [&](const QueuedMutation &m) { return m.localId == *blocker; });
            row.blockedBy = create == mutations.cend() ? u"a change that was discarded"_s
                                                       : catalog.describe(*create, names);
        }
        rows.append(row);
    }
    return rows;
}

} // namespace WaitingRows
