/*
 * Turns the dashboard's JSON into display texts and bar widths, without keeping any state. Numbers
 * pass through numberOf(), which accepts numeric strings as well, and are formatted for English as
 * used in Nigeria. Missing texts are replaced by fixed defaults through orElse().
 */
#include "workspace/dashboard/dashboardfigures.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

namespace {

QLocale nigerianEnglish()
{
    return QLocale(QLocale::English, QLocale::Nigeria);
}

// The string "12.5" gives 12.5; text that is no number, a missing value or a null gives 0.
double numberOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toDouble();
    const double number = value.toDouble();
    return std::isfinite(number) ? number : 0;
}

QString orElse(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

QString DashboardFigures::naira(const QJsonValue &amount)
{
    // Halves round away from zero, as the currency format of the school's locale does.
    const double whole = std::round(numberOf(amount));
    const QString digits = nigerianEnglish().toCurrencyString(std::abs(whole), QStringLiteral("₦"), 0);
    // The sign is added by hand so that it stands before the symbol: -1234.5 becomes -₦1,235. An
    // amount of -0.4 rounds to zero and gets no minus.
    return whole < 0 ? u'-' + digits : digits;
}

QString DashboardFigures::count(const QJsonValue &number)
{
    return nigerianEnglish().toString(qint64(std::llround(numberOf(number))));
}

QList<DashboardFigures::ClassBar> DashboardFigures::classBars(const QJsonObject &overview)
{
    const double totalStudents
        = numberOf(overview.value(QLatin1String("summary"))[QLatin1String("totalStudents")]);
    // Avoids dividing by zero. With a total of 200, a class of 50 gets 25 percent; with no total,
    // a class of 3 comes to 300 and is clamped to 100.
    const double divisor = totalStudents == 0 ? 1 : totalStudents;
    const QJsonArray distribution
        = overview.value(QLatin1String("analytics"))[QLatin1String("classDistribution")].toArray();
    QList<ClassBar> bars;
    for (const QJsonValue &entry : distribution) {
        // Classes past the limit are dropped in the order received, without sorting by size.
        if (bars.size() == maximumClassBars)
            break;
        ClassBar bar;
        bar.classCode = entry[QLatin1String("classCode")].toString();
        bar.students = int(numberOf(entry[QLatin1String("totalStudents")]));
        bar.widthPercent = std::clamp(bar.students / divisor * 100, 0.0, 100.0);
        bars.append(bar);
    }
    return bars;
}

QString DashboardFigures::pendingActions(int count)
{
    return QStringLiteral("%1 Pending %2 Queued")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("Action") : QStringLiteral("Actions"));
}

QString DashboardFigures::greetingName(const QJsonObject &user)
{
    return orElse(user.value(QLatin1String("name")).toString(), QStringLiteral("School Administrator"));
}

QString DashboardFigures::roleBadge(const QJsonObject &user)
{
    return orElse(user.value(QLatin1String("staffType")).toString(), QStringLiteral("Director"));
}

QString DashboardFigures::schoolLine(const QString &schoolName, const std::optional<QString> &session,
                                     const std::optional<QString> &term)
{
    // The three-argument arg() fills all places in one pass, so a "%2" inside a school name stays
    // as it is. An absent session or term and an empty one both get the default.
    return QStringLiteral("%1 • Academic Session: %2 (%3)")
        .arg(orElse(schoolName, QStringLiteral("Quillory Institution")),
             orElse(session.value_or(QString()), QStringLiteral("2025/2026")),
             orElse(term.value_or(QString()), QStringLiteral("1st Term")));
}
