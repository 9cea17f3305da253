#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One open tab of the workspace, as shown in the tab strip and kept across restarts.
struct TabRecord
{
    QString id;
    QString title;
    // What the screen was asked to show when the tab was first opened.
    std::optional<QJsonObject> params;
    bool closable = true;

    QJsonObject toJson() const;
    // None for an entry without a usable id, such as one written by a damaged file.
    static std::optional<TabRecord> fromJson(const QJsonValue &value);

    bool operator==(const TabRecord &other) const = default;
};
