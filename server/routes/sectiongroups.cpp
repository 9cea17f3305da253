/*
 * Gathers a run of records into groups by section and turns the groups into JSON for a reply.
 */
#include "routes/sectiongroups.h"

using namespace Qt::Literals::StringLiterals;

void SectionGroups::add(const QJsonValue &section, const QJsonObject &record)
{
    // Only the last group is compared, so sections arriving as A, B, A make three groups.
    if (m_groups.isEmpty() || m_groups.last().section != section)
        m_groups.append({ section, {} });
    m_groups.last().records.append(record);
}

QJsonArray SectionGroups::toArray() const
{
    QJsonArray groups;
    for (const Group &group : m_groups) {
        groups.append(QJsonObject { { u"_id"_s, group.section.toObject().value(u"_id"_s) },
                                    { u"section"_s, group.section },
                                    { u"classes"_s, group.records } });
    }
    return groups;
}
