/*
 * Turns raw scores into grades, totals, averages and class positions by pure calculation, with no
 * database or request involved. bandsInForce puts the grade bands into descending order, which
 * bandOf relies on when it grades the subject totals in generate. generate works in whole half
 * marks up to the final rounding, so equal averages compare as equal. It does not call
 * scoreProblem, so scores have to pass that check before they get here.
 */
#include "routes/resultrules.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QList<ResultRules::Band> &standardScale()
{
    static const QList<ResultRules::Band> bands = {
        { u"A"_s, 70, u"Excellent"_s }, { u"B"_s, 60, u"Very Good"_s }, { u"C"_s, 50, u"Good"_s },
        { u"D"_s, 45, u"Pass"_s },      { u"E"_s, 40, u"Fair"_s },      { u"F"_s, 0, u"Fail"_s },
    };
    return bands;
}

bool onHalfStep(double score)
{
    // Doubling a multiple of 0.5 gives a whole number: 12.5 becomes 25 and passes, 12.3 becomes
    // 24.6 and fails. Infinity equals its own floor, hence the finite test first.
    return std::isfinite(score) && score * 2 == std::floor(score * 2);
}

bool inRange(double score, double maximum)
{
    return onHalfStep(score) && score >= 0 && score <= maximum;
}

qint64 halfMarks(double score)
{
    return std::llround(score * 2);
}

// Half marks as a number of marks: exact, since a half is exact in binary.
double marks(qint64 halves)
{
    return double(halves) / 2;
}

} // namespace

namespace ResultRules {

QList<Band> bandsInForce(const QJsonArray &stored)
{
    QList<Band> bands;
    for (const QJsonValue &value : stored) {
        const QJsonObject band = value.toObject();
        // An entry that is not an object, or whose minimum is not a number, is skipped instead of
        // being read as a band starting at 0.
        if (band.value(u"minScore"_s).isDouble())
            bands.append({ band.value(u"grade"_s).toString(), band.value(u"minScore"_s).toDouble(),
                           band.value(u"remark"_s).toString() });
    }
    if (bands.isEmpty())
        return standardScale();
    // bandOf takes the first match, so with ascending order a band starting at 0 would catch every
    // score.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const Band &left, const Band &right) { return left.minScore > right.minScore; });
    return bands;
}

const Band &bandOf(const QList<Band> &bands, double score)
{
    for (const Band &band : bands) {
        if (band.minScore <= score)
            return band;
    }
    // Reached when even the lowest minimum is above the score, such as 20 against a lowest band of
    // 30. The list must not be empty, which bandsInForce ensures, and it must outlive the returned
    // reference.
    return bands.last();
}

std::optional<QString> scoreProblem(double firstCa, double secondCa, double thirdCa, double exam, int caCount)
{
    const auto caProblem = [](const QString &which) {
        return u"the %1 CA score must be from 0 to 20, in steps of 0.5"_s.arg(which);
    };
    if (!inRange(firstCa, MaxCa))
        return caProblem(u"1st"_s);
    if (!inRange(secondCa, MaxCa))
        return caProblem(u"2nd"_s);
    if (caCount == 3 && !inRange(thirdCa, MaxCa))
        return caProblem(u"3rd"_s);
    if (!inRange(exam, MaxExam))
        return u"the exam score must be from 0 to 60, in steps of 0.5"_s;
    // With three CAs the separate maximums add up to 120, so scores can each be in range and still
    // fail here.
    if (firstCa + secondCa + (caCount == 3 ? thirdCa : 0) + exam > MaxTotal)
        return u"the scores add up to more than 100"_s;
    return std::nullopt;
}

double roundedHundredths(qint64 numerator, qint64 denominator)
{
    const qint64 scaled = numerator * 100;
    // Adding half the denominator before the whole division does the rounding. For 1/8, scaled is
    // 100 and (200 + 8) / 16 gives 13, so the result is 0.13. The denominator must not be zero.
    const qint64 magnitude = (std::abs(scaled) * 2 + std::abs(denominator)) / (std::abs(denominator) * 2);
    return double((scaled < 0) != (denominator < 0) ? -magnitude : magnitude) / 100;
}

QList<StudentResult> generate(const QList<StudentScores> &students, int caCount, const QList<Band> &bands)
{
    const bool threeCas = caCount == 3;
    QList<StudentResult> results;
    QList<qint64> averageHundredths;
    for (const StudentScores &student : students) {
        StudentResult result { student.studentId, {}, 0, 0, 0 };
        qint64 totalHalves = 0;
        for (const SubjectScores &scores : student.subjects) {
            const qint64 halves = halfMarks(scores.firstCa) + halfMarks(scores.secondCa)
                + (threeCas ? halfMarks(scores.thirdCa) : 0) + halfMarks(scores.exam);
            totalHalves += halves;
            result.subjects.append(QJsonObject {
                { u"subject"_s, scores.subject },
                { u"firstCA"_s, scores.firstCa },
                { u"secondCA"_s, scores.secondCa },
                { u"thirdCA"_s, threeCas ? QJsonValue(scores.thirdCa) : QJsonValue() },
                { u"exam"_s, scores.exam },
                { u"total"_s, marks(halves) },
                { u"grade"_s, bandOf(bands, marks(halves)).grade },
            });
        }
        // A student without subjects gets an average of 0 instead of a division by zero.
        const qint64 count = std::max<qint64>(1, student.subjects.size());
        result.totalMarks = marks(totalHalves);
        // The total is in half marks, so the divisor is doubled too: 200.5 marks in 3 subjects is
        // 401 / 6, which gives 66.83.
        result.average = roundedHundredths(totalHalves, count * 2);
        averageHundredths.append(std::llround(result.average * 100));
        results.append(result);
    }
    // Competition ranking: a student's position is one more than the number of students with a
    // higher average, compared as the two-decimal figures that the report cards show.
    QList<qint64> sorted = averageHundredths;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (qsizetype i = 0; i < results.size(); ++i) {
        // In the descending list this finds the first entry equal to the student's average.
        // Averages 80, 75, 75, 60 give indexes 0, 1, 1, 3 and so positions 1, 2, 2, 4.
        const auto firstEqual
            = std::lower_bound(sorted.begin(), sorted.end(), averageHundredths.at(i), std::greater<>());
        results[i].position = int(firstEqual - sorted.begin()) + 1;
    }
    return results;
}

} // namespace ResultRules
