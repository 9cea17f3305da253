/*
 * Collects results into sections and classes by comparing each new one with the last group only,
 * then writes the nesting out as JSON.
 */
#include "routes/resultgroups.h"

using namespace Qt::Literals::StringLiterals;

void ResultGroups::add(const QString &section, const QJsonObject &schoolClass, const QJsonObject &result)
{
    // Input in the order A, B, A makes three groups, the second A apart from the first, so callers
    // must sort beforehand.
    if (m_groups.isEmpty() || m_groups.last().section != section)
        m_groups.append({ section, {} });
    QList<ClassResults> &classes = m_groups.last().classes;
    const QString classId = schoolClass.value(u"_id"_s).toString();
    // The class is compared within the newest section, which starts with an empty class list.
    if (classes.isEmpty() || classes.last().record.value(u"_id"_s).toString() != classId)
        classes.append({ schoolClass, {} });
    classes.last().results.append(result);
}

QJsonArray ResultGroups::toArray() const
{
    QJsonArray groups;
    for (const SectionResults &group : m_groups) {
        QJsonArray classes;
        for (const ClassResults &entry : group.classes) {
            QJsonObject schoolClass = entry.record;
            schoolClass.insert(u"results"_s, entry.results);
            classes.append(schoolClass);
        }
        groups.append(QJsonObject { { u"section"_s, group.section }, { u"classes"_s, classes } });
    }
    return groups;
}
