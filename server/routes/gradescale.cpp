/*
 * Checks a grading scale received as JSON and returns either a cleaned copy ready to store or one
 * sentence about the first problem found. Each band is trimmed and checked on its own before it is
 * compared with the bands already accepted. Once all bands have passed, the set as a whole is
 * checked and sorted.
 */
#include "routes/gradescale.h"

#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MaxBands = 12;
constexpr qsizetype MaxGradeLength = 3;
constexpr qsizetype MaxRemarkLength = 40;

} // namespace

namespace GradeScale {

std::variant<QJsonArray, QString> checked(const QJsonArray &bands)
{
    if (bands.isEmpty() || bands.size() > MaxBands)
        return u"A grading scale has from 1 to %1 grades."_s.arg(MaxBands);
    QList<QJsonObject> kept;
    QSet<QString> grades;
    QSet<double> minimums;
    for (const QJsonValue &value : bands) {
        const QJsonObject band = value.toObject();
        const QJsonValue gradeValue = band.value(u"grade"_s);
        const QJsonValue minimumValue = band.value(u"minScore"_s);
        const QJsonValue remarkValue = band.value(u"remark"_s);
        // toObject() turns a non-object into an empty object, so the value's own type is tested
        // here too. A remark may be missing or null and is then stored as an empty text.
        if (!value.isObject() || !gradeValue.isString() || !minimumValue.isDouble()
            || !(remarkValue.isString() || remarkValue.isUndefined() || remarkValue.isNull()))
            return u"Each grade needs a grade text, a minimum score and a remark."_s;
        const QString grade = gradeValue.toString().trimmed().toUpper();
        const double minimum = minimumValue.toDouble();
        const QString remark = remarkValue.toString().trimmed();
        if (grade.isEmpty() || grade.size() > MaxGradeLength)
            return u"A grade is 1 to %1 characters long."_s.arg(MaxGradeLength);
        if (!std::isfinite(minimum) || minimum < 0 || minimum > 100)
            return u"Every grade needs a minimum score from 0 to 100."_s;
        if (remark.size() > MaxRemarkLength)
            return u"A remark is at most %1 characters long."_s.arg(MaxRemarkLength);
        // Compared after trimming and capitalising, so "a1 " and "A1" count as the same grade.
        if (grades.contains(grade))
            return u"The grade %1 appears twice."_s.arg(grade);
        if (minimums.contains(minimum))
            return u"Two grades start at the score %1."_s.arg(minimum);
        grades.insert(grade);
        minimums.insert(minimum);
        kept.append({ { u"grade"_s, grade }, { u"minScore"_s, minimum }, { u"remark"_s, remark } });
    }
    if (!minimums.contains(0))
        return u"The lowest grade must start at 0."_s;
    // With the highest minimum first, the first band whose minimum does not exceed a score is its
    // grade: for 70, 50 and 0, a score of 65 lands on 50.
    std::sort(kept.begin(), kept.end(), [](const QJsonObject &left, const QJsonObject &right) {
        return left.value(u"minScore"_s).toDouble() > right.value(u"minScore"_s).toDouble();
    });
    QJsonArray stored;
    for (const QJsonObject &band : kept)
        stored.append(band);
    return stored;
}

} // namespace GradeScale
