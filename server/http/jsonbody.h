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
    // One record inside a body, such as an entry of a list, checked the same way.
    explicit JsonBody(QJsonObject object)
        : m_object(std::move(object))
    { }

    QString requiredText(const QString &field, int maxLength) const;
    std::optional<QString> optionalText(const QString &field, int maxLength) const;
    // The whole record, for the fields that are not texts (lists, numbers).
    const QJsonObject &object() const { return m_object; }
    // A finite number; none when the field is absent or null.
    std::optional<double> optionalNumber(const QString &field) const;
    double requiredNumber(const QString &field) const;

private:
    QJsonObject m_object;
};
