#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Builds the grouped reply of /result/results: groups per school section (named by
// `section`), each with its `classes`, each class carrying its `results`.
class ResultGroups final
{
public:
    // Results arrive ordered by section, then class; a change of either opens a new group.
    void add(const QString &section, const QJsonObject &schoolClass, const QJsonObject &result);
    QJsonArray toArray() const;

private:
    struct ClassResults
    {
        QJsonObject record;
        QJsonArray results;
    };
    struct SectionResults
    {
        QString section;
        QList<ClassResults> classes;
    };
    QList<SectionResults> m_groups;
};
