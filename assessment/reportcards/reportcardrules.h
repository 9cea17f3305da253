#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The rules of report cards: one student's "Terminal Academic Report" laid out from the result
// the server generated (every figure is the server's), the order of a class's cards, the fetch of
// a whole class, and the comments. Every text from the server is escaped before it is laid out.
namespace ReportCardRules {

constexpr int MaxCommentLength = 500;
constexpr int ClassPageSize = 500;

// 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 101st, 111th.
QString ordinal(int position);

// The row's "Position" cell ("3rd of 40"), or nothing when the school ranks by average or the
// result has no position.
std::optional<QString> positionText(const QJsonObject &result);

// The cards of a class: by position, a missing one last, equal positions by name.
QJsonArray inCardOrder(QJsonArray results);

// The results of one class in one session and term, as the results list shows them.
struct ClassGroup
{
    QString classLabel;
    QString session;
    QString term;
    QJsonArray rows; // in card order
};
// The groups in the order their first result comes in rows.
QList<ClassGroup> classGroups(const QJsonArray &rows);
QString classLabel(const QJsonObject &result);

// Whether the subjects table has a "3rd CA" column: some subject carries a third CA score.
bool hasThirdCa(const QJsonObject &result);

// The school name a card is headed with: the signed-in user's school, else the result's.
QString schoolName(const QJsonObject &user, const QJsonObject &result);

// The name under which a card's document holds the school's logo.
QString logoResource();

// One card as a rich-text document, for the screen and for print (comments box not included).
QString cardHtml(const QJsonObject &result, const QString &schoolName, bool withLogo);

// The request for one page of a class's results for one session and term.
QString classResultsPath();
QList<std::pair<QString, QJsonValue>> classResultsQuery(const QString &classId, const QString &sessionId,
                                                        const QString &termId, int page);
// The result rows of one reply of /result/results, in the reply's order.
QJsonArray resultRows(const QJsonValue &payload);

// Heads and the exam officer write both comments; everyone else the class teacher's only.
bool writesEveryComment(const QString &staffType);
WriteDescriptor commentsWrite(const QString &resultId, const QString &teacherFeedback,
                              const std::optional<QString> &headTeacherComment);
QList<WriteKind> writeKinds();

} // namespace ReportCardRules
