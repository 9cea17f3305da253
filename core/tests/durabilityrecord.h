#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The records the durability writer stores: each says which write it was and
// carries padding derived from that number, so a torn or mixed value shows.
namespace DurabilityRecord {

inline const QString counterKey = QStringLiteral("durability:counter");

inline QString slotKey(int number)
{
    return QStringLiteral("durability:slot/%1").arg(number % 8);
}

inline QString paddingFor(int number)
{
    return QString(100 + number % 400, QChar(u'a' + number % 26));
}

inline QJsonObject make(int number)
{
    return { { QStringLiteral("n"), number }, { QStringLiteral("pad"), paddingFor(number) } };
}

// The write's number, or -1 when the record is not whole.
inline int numberOf(const QJsonValue &value)
{
    const QJsonObject record = value.toObject();
    const int number = record.value(QLatin1String("n")).toInt(-1);
    return number >= 0 && record.value(QLatin1String("pad")).toString() == paddingFor(number) ? number : -1;
}

inline int numberOf(const QString &text)
{
    return text.isEmpty() ? 0 : numberOf(QJsonDocument::fromJson(text.toUtf8()).object());
}

} // namespace DurabilityRecord
