/*
 * Turns a request body into one JSON object and hands out its fields checked. The constructor
 * refuses anything else, so the getters can rely on having an object. Each required getter calls
 * its optional counterpart for the type check and adds the check for presence.
 */
#include "http/jsonbody.h"

#include "http/httperror.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::Literals::StringLiterals;

JsonBody::JsonBody(const std::string &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    // Valid JSON is not enough: [1,2] parses without error but is no object. An empty body already
    // fails in the parser.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw HttpError(400, u"The request body must be a JSON object."_s);
    m_object = document.object();
}

QString JsonBody::requiredText(const QString &field, int maxLength) const
{
    const std::optional<QString> text = optionalText(field, maxLength);
    // A text of spaces counts as missing, yet the text returned below is untrimmed; callers that
    // want it trimmed do so themselves.
    if (!text || text->trimmed().isEmpty())
        throw HttpError(400, u"The field '%1' is required."_s.arg(field));
    return *text;
}

std::optional<QString> JsonBody::optionalText(const QString &field, int maxLength) const
{
    const QJsonValue value = m_object.value(field);
    // An absent field and an explicit null give the same result, while "" is returned as a
    // present, empty text.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw HttpError(400, u"The field '%1' must be a text."_s.arg(field));
    const QString text = value.toString();
    // The size is in UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    if (text.size() > maxLength)
        throw HttpError(400,
                        u"The field '%1' must be at most %2 characters long."_s.arg(field).arg(maxLength));
    return text;
}

std::optional<double> JsonBody::optionalNumber(const QString &field) const
{
    const QJsonValue value = m_object.value(field);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A JSON number is always finite: the parser refuses NaN and infinities.
    if (!value.isDouble())
        throw HttpError(400, u"The field '%1' must be a number."_s.arg(field));
    return value.toDouble();
}

double JsonBody::requiredNumber(const QString &field) const
{
    const std::optional<double> number = optionalNumber(field);
    // Tests for presence, not value: 0 is accepted.
    if (!number)
        throw HttpError(400, u"The field '%1' is required."_s.arg(field));
    return *number;
}
