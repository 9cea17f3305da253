#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>

// The JSON record a write sends. Each getter checks presence and type and throws
// HttpError 400 with a message naming the field, so handlers never see bad shapes.
class JsonBody final
{
public:
    // Throws HttpError 400 when the body is not a JSON record.
    explicit JsonBody(const std::string &body);

    QString requiredText(const QString &field, int maxLength) const;
    std::optional<QString> optionalText(const QString &field, int maxLength) const;
    // The record itself, for fields that are not texts (numbers, flags, lists, records).
    const QJsonObject &object() const { return m_object; }

private:
    QJsonObject m_object;
};
