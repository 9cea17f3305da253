/*
 * Turns the user record and the JSON replies into the values and texts of the staff dashboard. The
 * functions keep no state; ownTeaching() groups the allocations first, and subjectCount() and
 * teachingSummary() work on its result. Missing or wrongly typed fields read as empty text, and
 * each function decides whether that drops the record or only a part of the line. Role lists and
 * query parameters come from PrefetchPlan rather than being repeated here.
 */
#include "workspace/dashboard/staffdashboardrules.h"

#include "core/prefetchplan.h"
#include "workspace/headertexts.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// Indexing a value that is not an object gives undefined, and toString() on anything but a string
// gives an empty text, so callers need no type checks. A field holding a number reads as empty
// too.
QString text(const QJsonValue &record, const char *field)
{
    return record[QLatin1String(field)].toString().trimmed();
}

// The label is also the key by which classes are grouped and duplicates found, so two records with
// the same code and subclass count as one class. Without a subclass the code stands alone, with no
// trailing space.
QString classLabel(const QJsonValue &schoolClass)
{
    const QString code = text(schoolClass, "code");
    const QString subclass = text(schoolClass, "subclass");
    return subclass.isEmpty() ? code : code + u' ' + subclass;
}

// The teacher of an allocation comes as a record or a bare identifier; empty when not named.
QString teacherId(const QJsonValue &teacher)
{
    return teacher.isObject() ? text(teacher, "_id") : teacher.toString();
}

// Only 1 takes the singular, so zero reads as "0 subjects".
QString counted(qsizetype count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// A payload that is neither a list nor an object with one under the key gives an empty array.
QJsonArray notices(const QJsonValue &payload)
{
    return payload.isArray() ? payload.toArray() : payload[QLatin1String("notifications")].toArray();
}

QLocale dateLocale()
{
    // Fixed, so day and month names do not follow the language of the machine.
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

} // namespace

QString StaffDashboardRules::role(const QJsonObject &user)
{
    // A record without a staff type gives an empty role, which is not a teacher's.
    return user.value(QLatin1String("staffType")).toString().toLower();
}

bool StaffDashboardRules::readsSchoolOverview(const QJsonObject &user)
{
    return PrefetchPlan::overviewRoles().contains(role(user));
}

bool StaffDashboardRules::isTeacher(const QJsonObject &user)
{
    return role(user) == QLatin1String("teacher");
}

std::optional<QueryParams> StaffDashboardRules::prefetchedParams(const QJsonObject &user, const QString &path)
{
    // The path must match exactly and the first match wins. An entry without parameters still
    // returns a value, which differs from finding no entry.
    for (const PrefetchPlan::Entry &entry : PrefetchPlan::entriesFor(role(user))) {
        if (entry.path == path)
            return entry.params;
    }
    return std::nullopt;
}

QList<StaffDashboardRules::ClassTeaching> StaffDashboardRules::ownTeaching(const QJsonValue &payload,
                                                                           const QString &staffId)
{
    QList<ClassTeaching> teaching;
    for (const QJsonValue &allocation : PrefetchPlan::flattenClasses(payload)) {
        const QString teacher = teacherId(allocation[QLatin1String("teacher")]);
        if (!teacher.isEmpty() && teacher != staffId)
            continue;
        const QString className = classLabel(allocation[QLatin1String("class")]);
        const QString subject = text(allocation[QLatin1String("subject")], "subjectName");
        if (className.isEmpty() || subject.isEmpty())
            continue;
        // A linear search in a list, rather than a hash, keeps the classes in the order they first
        // appear.
        auto entry = std::find_if(teaching.begin(), teaching.end(), [&className](const ClassTeaching &known) {
            return known.className == className;
        });
        // Maths in 1A, Maths in 1B and Physics in 1A become 1A with Maths and Physics, then 1B
        // with Maths. A repeated pair adds nothing.
        if (entry == teaching.end())
            teaching.append({ className, { subject } });
        else if (!entry->subjects.contains(subject))
            entry->subjects.append(subject);
    }
    return teaching;
}

qsizetype StaffDashboardRules::subjectCount(const QList<ClassTeaching> &teaching)
{
    QSet<QString> subjects;
    for (const ClassTeaching &entry : teaching)
        subjects.unite(QSet<QString>(entry.subjects.begin(), entry.subjects.end()));
    return subjects.size();
}

QString StaffDashboardRules::teachingSummary(const QList<ClassTeaching> &teaching)
{
    if (teaching.isEmpty())
        return {};
    return counted(subjectCount(teaching), QStringLiteral("subject"), QStringLiteral("subjects"))
        + QStringLiteral(" in ")
        + counted(teaching.size(), QStringLiteral("class"), QStringLiteral("classes"));
}

QStringList StaffDashboardRules::registerClasses(const QJsonValue &payload)
{
    QStringList classes;
    for (const QJsonValue &schoolClass : payload.toArray()) {
        const QString label = classLabel(schoolClass);
        if (!label.isEmpty() && !classes.contains(label))
            classes.append(label);
    }
    return classes;
}

QString StaffDashboardRules::dayLine(QDate day)
{
    return dateLocale().toString(day, QStringLiteral("dddd, d MMMM yyyy"));
}

QList<StaffDashboardRules::NoticeLine> StaffDashboardRules::recentNotices(const QJsonValue &payload,
                                                                          int count)
{
    const QJsonArray all = notices(payload);
    // From here on the local list hides the helper function of the same name.
    QList<QJsonValue> notices(all.begin(), all.end());
    // ISO 8601 times in one zone order as texts do.
    std::stable_sort(notices.begin(), notices.end(), [](const QJsonValue &a, const QJsonValue &b) {
        return text(a, "createdAt") > text(b, "createdAt");
    });
    QList<NoticeLine> lines;
    for (const QJsonValue &notice : notices) {
        if (lines.size() == count)
            break;
        QStringList meta;
        // A time that cannot be parsed only leaves the date out of the line; the notice itself
        // stays.
        const QDateTime created = QDateTime::fromString(text(notice, "createdAt"), Qt::ISODateWithMs);
        if (created.isValid())
            meta.append(dateLocale().toString(created.toLocalTime().date(), QStringLiteral("d MMM yyyy")));
        if (const QString from = text(notice, "from"); !from.isEmpty())
            meta.append(from);
        lines.append({ text(notice, "header"), meta.join(QStringLiteral(" · ")) });
    }
    return lines;
}

qsizetype StaffDashboardRules::noticeCount(const QJsonValue &payload)
{
    const QJsonValue total = payload[QLatin1String("total")];
    return total.isDouble() ? qsizetype(total.toDouble()) : notices(payload).size();
}

QString StaffDashboardRules::sessionText(const std::optional<QString> &session)
{
    // An unset value and an empty one are treated alike.
    const QString name = session.value_or(QString());
    return name.isEmpty() ? QStringLiteral("No academic session yet") : name;
}

QString StaffDashboardRules::termText(const std::optional<QString> &term)
{
    const QString name = term.value_or(QString());
    return name.isEmpty() ? HeaderTexts::noActiveTerm() : name;
}
