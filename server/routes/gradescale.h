#pragma once

#include <QJsonArray>
#include <QString>

#include <variant>

// The grading scale a school may store: 1 to 12 bands, each a grade of 1 to 3
// characters (kept in capitals), a minimum score from 0 to 100 and a remark of at
// most 40 characters; no grade or minimum twice, and exactly one band starting at 0,
// so that every total score from 0 to 100 gets exactly one grade.
namespace GradeScale {

// The bands as they are stored (trimmed, in capitals, highest minimum first), or
// the sentence that names what is wrong.
std::variant<QJsonArray, QString> checked(const QJsonArray &bands);

} // namespace GradeScale
