/*
 * Turns a path and its parameters into the URL of a request and into a text key for the same
 * request. Both walk the parameters in the order given but treat empty ones differently: the URL
 * leaves out null and undefined, while the key leaves out only undefined and writes null.
 */
#include "core/requesturl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool keptAsIs(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')' || c == ':'
        || c == '$' || c == ',';
}

QString compactJson(const QJsonValue &value)
{
    // QJsonDocument only wraps records and lists, so a scalar travels inside a list.
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Cuts off the list's own brackets: the number 5 is written as [5] and comes back as 5.
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

bool isAbsoluteUrl(const QString &path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

QByteArray encodeQueryComponent(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray encoded;
    // Three bytes for each input byte is the worst case, so the buffer need not grow.
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (c == ' ') {
            encoded += '+';
        } else if (keptAsIs(c)) {
            encoded += c;
        } else {
            // A byte above 0x7F can be negative as a char and would index outside the table. For
            // example, é is C3 A9 in UTF-8 and becomes %C3%A9.
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::optional<QString> queryValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        // Text goes in bare, without the quotes compactJson() would put around it.
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
    case QJsonValue::Array:
    case QJsonValue::Object:
        return compactJson(value);
    }
    return std::nullopt;
}

QUrl buildRequestUrl(const QUrl &baseUrl, const QString &path, const QueryParams &params)
{
    QString url;
    if (isAbsoluteUrl(path)) {
        url = path;
    } else {
        QString base = baseUrl.toString(QUrl::FullyEncoded);
        // Slashes are cut on both sides so that exactly one joins them: a base ending in "api//"
        // and the path "/students" meet as "api/students".
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        qsizetype start = 0;
        while (start < path.size() && path.at(start) == QLatin1Char('/'))
            ++start;
        url = base + QLatin1Char('/') + path.mid(start);
    }

    QByteArray query;
    for (const auto &[name, value] : params) {
        const std::optional<QString> text = queryValueText(value);
        if (!text)
            continue;
        if (!query.isEmpty())
            query += '&';
        query += encodeQueryComponent(name) + '=' + encodeQueryComponent(*text);
    }
    // A path may bring its own query, and the parameters then continue it with "&".
    if (!query.isEmpty())
        url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
            + QString::fromLatin1(query);

    // TolerantMode keeps the encoding chosen above ("+" for blanks, %XX escapes) as it is.
    return QUrl(url, QUrl::TolerantMode);
}

QString paramsJson(const QueryParams &params)
{
    QString json = QStringLiteral("{");
    bool first = true;
    for (const auto &[name, value] : params) {
        if (value.isUndefined())
            continue;
        if (!first)
            json += QLatin1Char(',');
        first = false;
        json += compactJson(QJsonValue(name)) + QLatin1Char(':') + compactJson(value);
    }
    return json + QLatin1Char('}');
}

QString cacheKeyFor(const QString &path, const QueryParams &params)
{
    return path + QLatin1Char(':') + paramsJson(params);
}
