#pragma once

#include <QDate>
#include <QString>

// Date texts of the demo data, built from the fixed calendar of the demo school so the
// seed gives the same records whatever day it runs.
inline QString dateTime(const QString &date, int hour)
{
    using namespace Qt::Literals::StringLiterals;
    return u"%1T%2:00:00.000Z"_s.arg(date).arg(hour, 2, 10, QLatin1Char('0'));
}

inline QString dayAfter(const QString &date, int days)
{
    return QDate::fromString(date, Qt::ISODate).addDays(days).toString(Qt::ISODate);
}
