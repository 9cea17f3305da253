/*
 * Converts a grading scale between the JSON bands that are stored and the text rows of the grid,
 * and supplies the built-in scale. Reading falls back to that built-in scale, while checking stops
 * at the first problem, so its result is either a complete array or one message. Both directions
 * use the C locale, so 62.5 keeps its point whatever the system language.
 */
#include "workspace/settings/gradescale.h"

#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace GradeScale {

QJsonArray standard()
{
    const auto band = [](const QString &grade, int minimum, const QString &remark) {
        return QJsonObject { { u"grade"_s, grade }, { u"minScore"_s, minimum }, { u"remark"_s, remark } };
    };
    return { band(u"A"_s, 70, u"Excellent"_s), band(u"B"_s, 60, u"Very Good"_s), band(u"C"_s, 50, u"Good"_s),
             band(u"D"_s, 45, u"Pass"_s),      band(u"E"_s, 40, u"Fair"_s),      band(u"F"_s, 0, u"Fail"_s) };
}

QList<Row> rowsOf(const QJsonValue &gradeBands)
{
    // toArray gives an empty array for null, a missing key or any other type, so all of these lead
    // to the standard scale.
    const QJsonArray bands = gradeBands.toArray().isEmpty() ? standard() : gradeBands.toArray();
    QList<Row> rows;
    for (const QJsonValue &band : bands) {
        rows.append({ band[u"grade"_s].toString(), QLocale::c().toString(band[u"minScore"_s].toDouble()),
                      band[u"remark"_s].toString() });
    }
    return rows;
}

std::variant<QJsonArray, QString> checked(const QList<Row> &rows)
{
    QJsonArray bands;
    QSet<QString> grades;
    QSet<double> minimums;
    for (const Row &row : rows) {
        const QString grade = row.grade.trimmed().toUpper();
        // The skip comes before the score and remark are looked at, so whatever is left in them
        // raises no message.
        if (grade.isEmpty())
            continue;
        bool isNumber = true;
        const QString scoreText = row.minScore.trimmed();
        const double minimum = scoreText.isEmpty() ? 0 : QLocale::c().toDouble(scoreText, &isNumber);
        if (!isNumber || !std::isfinite(minimum) || minimum < 0 || minimum > 100)
            return u"Every grade needs a minimum score from 0 to 100."_s;
        if (grade.size() > maxGradeLength)
            return u"A grade is at most %1 characters long (%2)."_s.arg(maxGradeLength).arg(grade);
        const QString remark = row.remark.trimmed();
        if (remark.size() > maxRemarkLength)
            return u"A remark is at most %1 characters long."_s.arg(maxRemarkLength);
        // Compared after trimming and capitals, so "a " clashes with "A".
        if (grades.contains(grade))
            return u"The grade %1 appears twice."_s.arg(grade);
        if (minimums.contains(minimum))
            return u"Two grades start at the score %1."_s.arg(QLocale::c().toString(minimum));
        grades.insert(grade);
        minimums.insert(minimum);
        bands.append(
            QJsonObject { { u"grade"_s, grade }, { u"minScore"_s, minimum }, { u"remark"_s, remark } });
    }
    if (bands.isEmpty() || bands.size() > maxBands)
        return u"A grading scale has from 1 to %1 grades."_s.arg(maxBands);
    if (!minimums.contains(0))
        return u"The lowest grade must start at 0."_s;
    return bands;
}

} // namespace GradeScale
