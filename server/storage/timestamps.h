#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Times are stored and sent as ISO 8601 UTC texts with milliseconds, as the client expects.
inline QString isoTimestamp(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

inline QString isoNow()
{
    return isoTimestamp(QDateTime::currentDateTimeUtc());
}

// A calendar date written exactly as YYYY-MM-DD; an invalid QDate for anything else.
inline QDate parseCalendarDate(const QString &text)
{
    return text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
}
