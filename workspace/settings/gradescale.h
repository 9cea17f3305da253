#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <variant>

// The grading scale as the grading pane edits it and the server keeps it: 1 to 12
// bands, each a grade of 1 to 3 characters, a minimum score from 0 to 100 and a remark
// of at most 40 characters; no grade or minimum twice, and exactly one band at 0.
namespace GradeScale {

constexpr int maxBands = 12;
constexpr int minRows = 2;
constexpr int maxGradeLength = 3;
constexpr int maxRemarkLength = 40;

// One row of the grid as typed.
struct Row
{
    QString grade;
    QString minScore;
    QString remark;
};

// The scale used when a school has none of its own: A from 70 down to F from 0.
QJsonArray standard();
// The rows that show a stored scale, or the standard one when there is none.
QList<Row> rowsOf(const QJsonValue &gradeBands);
// The scale to send: rows with a blank grade are dropped, grades trimmed and in
// capitals, an empty score counts as 0. Or the sentence naming what is wrong.
std::variant<QJsonArray, QString> checked(const QList<Row> &rows);

} // namespace GradeScale
