#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

// How the server turns saved scores into results: grades by the school's bands, totals,
// averages and positions. Scores are kept on a 0.5 step, so every sum is counted in half
// marks and every average is rounded from exact whole numbers, never from binary fractions.
namespace ResultRules {

constexpr double MaxCa = 20;
constexpr double MaxExam = 60;
constexpr double MaxTotal = 100;

struct Band
{
    QString grade;
    double minScore = 0;
    QString remark;
};

// The school's stored bands when it has any, else the standard scale; highest minimum first,
// equal minimums in their stored order.
QList<Band> bandsInForce(const QJsonArray &stored);

// The first band whose minimum the score reaches; below every minimum, the lowest band.
const Band &bandOf(const QList<Band> &bands, double score);

// What is wrong with one row's scores, or nothing. The third CA counts only with three CAs.
std::optional<QString> scoreProblem(double firstCa, double secondCa, double thirdCa, double exam,
                                    int caCount);

// Rounds to two decimals, ties away from zero, from a fraction of whole numbers.
double roundedHundredths(qint64 numerator, qint64 denominator);

struct SubjectScores
{
    QString subject;
    double firstCa = 0;
    double secondCa = 0;
    double thirdCa = 0;
    double exam = 0;
};

struct StudentScores
{
    QString studentId;
    QList<SubjectScores> subjects; // at least one
};

struct StudentResult
{
    QString studentId;
    QJsonArray subjects; // subject, firstCA, secondCA, thirdCA (null with two CAs), exam, total, grade
    double totalMarks = 0;
    double average = 0; // two decimals
    int position = 0; // competition ranking by average: 1, 2, 2, 4
};

// The results of one class for one term, in the order of the students given.
QList<StudentResult> generate(const QList<StudentScores> &students, int caCount, const QList<Band> &bands);

} // namespace ResultRules
