#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

// Builds the grouped reply shape of /class and /subject-class/get: a list of groups,
// one per school section in the order met, each holding its records under `classes`.
class SectionGroups final
{
public:
    // Records arrive ordered by section; a change of section opens a new group.
    void add(const QJsonValue &section, const QJsonObject &record);
    QJsonArray toArray() const;

private:
    struct Group
    {
        QJsonValue section;
        QJsonArray records;
    };
    QList<Group> m_groups;
};
