#include "routes/sectiongroups.h"

using namespace Qt::Literals::StringLiterals;

void SectionGroups::add(const QJsonValue &section, const QJsonObject &record)
{
    const QString sectionId = section.toObject().value(u"_id"_s).toString();
    if (m_started && sectionId != m_currentSectionId) {
        closeCurrent(m_groups);
        m_currentRecords = {};
    }
    if (!m_started || sectionId != m_currentSectionId) {
        m_current = { { u"_id"_s, sectionId }, { u"section"_s, section } };
        m_currentSectionId = sectionId;
        m_started = true;
    }
    m_currentRecords.append(record);
}

void SectionGroups::closeCurrent(QJsonArray &groups) const
{
    QJsonObject group = m_current;
    group.insert(u"classes"_s, m_currentRecords);
    groups.append(group);
}

QJsonArray SectionGroups::toArray() const
{
    QJsonArray groups = m_groups;
    if (m_started)
        closeCurrent(groups);
    return groups;
}
