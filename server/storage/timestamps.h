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

// A calendar date (taken as 00:00 UTC) or an ISO 8601 date-time (taken as UTC when it names
// no zone), as a UTC time; an invalid QDateTime for anything else.
inline QDateTime parseDateOrDateTime(const QString &text)
{
    const QDate date = parseCalendarDate(text);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    if (text.size() <= 10 || text.at(10) != u'T')
        return {};
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    return time.timeSpec() == Qt::LocalTime ? QDateTime(time.date(), time.time(), Qt::UTC) : time.toUTC();
}
