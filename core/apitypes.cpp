/*
 * Finds and replaces request headers whatever their case, and takes the useful part out of a reply
 * body.
 */
#include "core/apitypes.h"

#include <QJsonObject>

QString ApiRequest::header(const QString &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void ApiRequest::setHeader(const QString &name, const QString &value)
{
    for (auto &[key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.append({ name, value });
}

QJsonValue ApiReply::payload() const
{
    // A "data" that is absent or null leaves the whole body: {"data":null,"message":"x"} comes
    // back entire.
    if (data.isObject()) {
        const QJsonObject body = data.toObject();
        const QJsonValue inner = body.value(QLatin1String("data"));
        if (!inner.isNull() && !inner.isUndefined())
            return inner;
    }
    return data;
}

bool startsAsListOrRecord(QByteArrayView body)
{
    // The first byte that is not white space decides; an empty or blank body gives false.
    for (const char c : body) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        return c == '[' || c == '{';
    }
    return false;
}
