#include "core/waitingrows.h"

#include "core/localrecordids.h"

using namespace Qt::StringLiterals;

namespace {

// The queue looked up by local id, with the names and blockers of the writes asked about
// worked out once each.
class QueueLookup
{
public:
    QueueLookup(const QList<QueuedMutation> &mutations, const WriteCatalog &catalog)
        : m_mutations(mutations)
        , m_catalog(catalog)
    { }

    const QueuedMutation *find(const QString &localId)
    {
        if (m_index.isEmpty()) {
            m_index.reserve(m_mutations.size());
            for (qsizetype i = 0; i < m_mutations.size(); ++i)
                m_index.insert(m_mutations.at(i).localId, i);
        }
        const auto found = m_index.constFind(localId);
        return found == m_index.cend() ? nullptr : &m_mutations.at(*found);
    }

    // The local ids the write carries, worked out once per write.
    const QStringList &referencesOf(const QueuedMutation &mutation)
    {
        auto known = m_references.find(mutation.localId);
        if (known == m_references.end())
            known = m_references.insert(mutation.localId, LocalRecordIds::referencedBy(mutation));
        return *known;
    }

    // The names the creates of localIds give their records.
    QHash<QString, QString> namesOf(const QStringList &localIds)
    {
        QHash<QString, QString> names;
        for (const QString &localId : localIds) {
            if (const std::optional<QString> name = nameOf(localId))
                names.insert(localId, *name);
        }
        return names;
    }

    // The write mutation waits for: one it builds on that the server refused or that waits
    // itself; an empty text when one it builds on is gone.
    std::optional<QString> blockerOf(const QueuedMutation &mutation, const QStringList &references)
    {
        if (const auto known = m_blockers.constFind(mutation.localId); known != m_blockers.cend())
            return *known;
        std::optional<QString> blocker;
        for (const QString &localId : references) {
            const QueuedMutation *earlier = find(localId);
            if (!earlier) {
                blocker = QString();
                break;
            }
            if (earlier->status == MutationStatus::Failed || blockerOf(*earlier, referencesOf(*earlier))) {
                blocker = localId;
                break;
            }
        }
        m_blockers.insert(mutation.localId, blocker);
        return blocker;
    }

private:
    std::optional<QString> nameOf(const QString &localId)
    {
        if (const auto known = m_names.constFind(localId); known != m_names.cend())
            return *known;
        std::optional<QString> name;
        const QueuedMutation *create = find(localId);
        m_names.insert(localId, std::nullopt); // a write cannot name itself, even through others
        if (create) {
            if (const WriteKind *kind = m_catalog.kindOf(*create); kind && kind->recordName) {
                const QStringList &references = referencesOf(*create);
                name = kind->recordName(m_catalog.valuesOf(*create, references, namesOf(references)));
            }
        }
        m_names.insert(localId, name);
        return name;
    }

    const QList<QueuedMutation> &m_mutations;
    const WriteCatalog &m_catalog;
    QHash<QString, qsizetype> m_index;
    QHash<QString, QStringList> m_references;
    QHash<QString, std::optional<QString>> m_names;
    QHash<QString, std::optional<QString>> m_blockers;
};

} // namespace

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
    QList<std::pair<const QueuedMutation *, const WriteKind *>> ofList;
    for (const QueuedMutation &mutation : mutations) {
        const WriteKind *kind = catalog.kindOf(mutation);
        if (kind && kind->list == list)
            ofList.append({ &mutation, kind });
    }
    // Only rows that build on other writes look further into the queue, and only at those.
    QueueLookup queue(mutations, catalog);
    for (const auto &[mutation, kind] : std::as_const(ofList)) {
        const QStringList references = queue.referencesOf(*mutation);
        const QHash<QString, QString> names = queue.namesOf(references);
        const QJsonObject values = catalog.valuesOf(*mutation, references, names);
        WaitingRow row;
        row.localId = mutation->localId;
        row.action = kind->action;
        row.text = kind->describe ? kind->describe(values) : catalog.describe(*mutation, names);
        if (kind->recordName)
            row.recordName = kind->recordName(values);
        row.status = mutation->status;
        if (const std::optional<QString> blocker = queue.blockerOf(*mutation, references)) {
            const QueuedMutation *create = queue.find(*blocker);
            row.blockedBy = create
                ? catalog.describe(*create, queue.namesOf(LocalRecordIds::referencedBy(*create)))
                : u"a change that was discarded"_s;
        }
        rows.append(row);
    }
    return rows;
}

} // namespace WaitingRows
