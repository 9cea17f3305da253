#pragma once

#include "kit/listload.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the activity log shows and asks for, as plain functions the tests call without widgets.
namespace ActivityLogRules {

// The module chooser's values, after "all".
const QStringList &moduleValues();
// "school_fees_payment" as "school fees payment".
QString withBlanks(const QString &value);

enum class BadgeTone { Indigo, Green, Blue, Purple, Grey };
struct Badge
{
    QString label;
    BadgeTone tone;
};
Badge badgeFor(const QString &module);
// The tone's name, as the screen's style sheet knows it.
QString toneName(BadgeTone tone);

struct Filters
{
    int page = 1;
    int pageSize = 10;
    QString module = QStringLiteral("all");
    QString status = QStringLiteral("all");
};
// One page of the log, as the server pages and filters it. The offline cache's copy of
// another page or filter is no answer for it.
ListRequest pageRequest(const Filters &filters);
inline constexpr int firstPageSize = 10;
// The server's count of the entries that match the filters.
qint64 totalOf(const ListLoad &load);

// The search of the loaded page: details, action or the user's surname, ignoring case.
bool matchesSearch(const QJsonObject &entry, const QString &text);

// "TODAY", "YESTERDAY", or the local day as "MON JAN 05 2026".
QString dayHeading(const QDateTime &when, const QDate &today);
// The instant an entry was recorded, in local time; invalid when unreadable.
QDateTime recordedAt(const QJsonObject &entry);

struct DayGroup
{
    QString heading;
    QJsonArray entries;
};
// The entries in the server's order, grouped by their local day, groups in the order of their first entry.
QList<DayGroup> groupByDay(const QJsonArray &entries, const QDate &today);

// "Ada Obi (principal) • 14:05": the user, "Staff" for a missing first name, then the local time.
QString userLine(const QJsonObject &entry);
bool succeeded(const QJsonObject &entry);
QString totalText(qint64 total);

} // namespace ActivityLogRules
