#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Builds the grouped reply shape of /class and /subject-class/get: a list of groups,
// one per school section in the order met, each holding its records under `classes`.
class SectionGroups final
{
public:
    void add(const QJsonValue &section, const QJsonObject &record);
    QJsonArray toArray() const;

private:
    QJsonArray m_groups;
    QJsonObject m_current;
    QString m_currentSectionId;
    QJsonArray m_currentRecords;
    bool m_started = false;

    void closeCurrent(QJsonArray &groups) const;
};
