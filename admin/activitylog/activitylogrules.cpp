/*
 * Holds the decisions of the activity log apart from its widgets: what to ask the server, which
 * entries a search keeps, how they fall into days and how they read on screen. The functions keep
 * no state between calls, and the current date is passed in, so a result depends on the arguments
 * and the computer's time zone. Times go through recordedAt, which groupByDay and userLine share,
 * so an entry's heading and its clock time agree.
 */
#include "admin/activitylog/activitylogrules.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace ActivityLogRules {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList &moduleValues()
{
    static const QStringList values { u"auth"_s,    u"staff"_s,   u"student"_s, u"class"_s,
                                      u"subject"_s, u"fees"_s,    u"result"_s,  u"exam"_s,
                                      u"expense"_s, u"session"_s, u"term"_s };
    return values;
}

QString withBlanks(const QString &value)
{
    return QString(value).replace(u'_', u' ');
}

// Folds related modules under one label, ignoring case: "exam" and "result" both read "Results". A
// module without a case here, such as "staff", shows its own name on grey.
Badge badgeFor(const QString &module)
{
    const QString lower = module.toLower();
    if (lower == "result"_L1 || lower == "exam"_L1)
        return { u"Results"_s, BadgeTone::Indigo };
    if (lower == "fees"_L1 || lower == "school_fees_payment"_L1 || lower == "expense"_L1)
        return { u"Finance"_s, BadgeTone::Green };
    if (lower == "student"_L1)
        return { u"Students"_s, BadgeTone::Blue };
    if (lower == "school_settings"_L1 || lower == "exam_settings"_L1)
        return { u"Settings"_s, BadgeTone::Purple };
    if (lower == "auth"_L1)
        return { u"Authentication"_s, BadgeTone::Grey };
    return { withBlanks(module), BadgeTone::Grey };
}

// The switch has no default, so a compiler can warn when a new tone is left out; grey leaves the
// switch and takes the last return.
QString toneName(BadgeTone tone)
{
    switch (tone) {
    case BadgeTone::Indigo:
        return u"indigo"_s;
    case BadgeTone::Green:
        return u"green"_s;
    case BadgeTone::Blue:
        return u"blue"_s;
    case BadgeTone::Purple:
        return u"purple"_s;
    case BadgeTone::Grey:
        break;
    }
    return u"grey"_s;
}

// The value "all" is expressed by leaving the parameter out. Default filters send page=1 and
// limit=10 alone; choosing "fees" adds module=fees.
ListRequest pageRequest(const Filters &filters)
{
    QueryParams params { { u"page"_s, filters.page }, { u"limit"_s, filters.pageSize } };
    if (filters.module != "all"_L1)
        params.append({ u"module"_s, filters.module });
    if (filters.status != "all"_L1)
        params.append({ u"status"_s, filters.status });
    ListRequest request { u"/activity-logs/school"_s, params, u"activities"_s,
                          u"Failed to load activity logs."_s };
    request.exactOnly = true;
    return request;
}

// A missing or wrongly typed step on the way yields an empty object or 0, so a reply without the
// count gives 0.
qint64 totalOf(const ListLoad &load)
{
    return load.body.value("data"_L1).toObject().value("totalActivities"_L1).toInteger();
}

bool matchesSearch(const QJsonObject &entry, const QString &text)
{
    // Blanks at the ends do not count, and a search of blanks alone keeps each entry.
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return true;
    const auto has = [&wanted](const QJsonValue &value) {
        return value.toString().contains(wanted, Qt::CaseInsensitive);
    };
    // Where userId is not an object, its surname reads as empty text and cannot match.
    return has(entry.value("details"_L1)) || has(entry.value("action"_L1))
        || has(entry.value("userId"_L1).toObject().value("surname"_L1));
}

QDateTime recordedAt(const QJsonObject &entry)
{
    QDateTime when = QDateTime::fromString(entry.value("createdAt"_L1).toString(), Qt::ISODateWithMs);
    if (!when.isValid())
        return {};
    // A time written without a zone is parsed as local time but is meant as UTC here. Changing the
    // spec keeps the clock reading: 13:05 becomes 13:05 UTC, which toLocalTime then shows as 14:05
    // on a computer one hour ahead.
    if (when.timeSpec() == Qt::LocalTime)
        when.setTimeSpec(Qt::UTC);
    return when.toLocalTime();
}

QString dayHeading(const QDateTime &when, const QDate &today)
{
    const QDate day = when.toLocalTime().date();
    if (day == today)
        return u"TODAY"_s;
    if (day == today.addDays(-1))
        return u"YESTERDAY"_s;
    // A fixed English form, whatever the computer's language.
    return QLocale::c().toString(day, u"ddd MMM dd yyyy"_s).toUpper();
}

// Looks for an existing group by heading, so entries need not lie next to each other: days A, B, A
// give two groups, A with two entries and B with one. Entries without a readable time gather under
// "UNDATED".
QList<DayGroup> groupByDay(const QJsonArray &entries, const QDate &today)
{
    QList<DayGroup> groups;
    for (const QJsonValue &value : entries) {
        const QDateTime when = recordedAt(value.toObject());
        const QString heading = when.isValid() ? dayHeading(when, today) : u"UNDATED"_s;
        auto group = std::find_if(groups.begin(), groups.end(), [&heading](const DayGroup &candidate) {
            return candidate.heading == heading;
        });
        if (group == groups.end())
            groups.append({ heading, { value } });
        else
            group->entries.append(value);
    }
    return groups;
}

// Leaves out each part that is empty after trimming. An entry with no user and no readable time
// becomes "Staff • —".
QString userLine(const QJsonObject &entry)
{
    const QJsonObject user = entry.value("userId"_L1).toObject();
    const QString first = user.value("firstName"_L1).toString().trimmed();
    QStringList parts { first.isEmpty() ? u"Staff"_s : first };
    if (const QString surname = user.value("surname"_L1).toString().trimmed(); !surname.isEmpty())
        parts.append(surname);
    if (const QString type = user.value("staffType"_L1).toString().trimmed(); !type.isEmpty())
        parts.append(u"("_s + type + u")"_s);
    const QDateTime when = recordedAt(entry);
    return parts.join(u' ') + u" • "_s + (when.isValid() ? when.toString(u"HH:mm"_s) : u"—"_s);
}

bool succeeded(const QJsonObject &entry)
{
    // The comparison is exact: a missing status or "Success" with a capital counts as not
    // succeeded.
    return entry.value("status"_L1).toString() == "success"_L1;
}

QString totalText(qint64 total)
{
    return u"%1 Recorded Activities"_s.arg(total);
}

} // namespace ActivityLogRules
