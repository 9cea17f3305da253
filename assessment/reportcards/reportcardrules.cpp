/*
 * Stateless functions that turn result JSON into sorted rows, card HTML and requests. resultRows
 * flattens a reply into rows, classGroups gathers such rows by class, session and term and orders
 * each group through inCardOrder, and cardHtml draws a single row. Sorting and display both read
 * the position through positionOf, so they agree on when a result has none. The comment write and
 * its catalogue entry stand at the end and describe the same request.
 */
#include "assessment/reportcards/reportcardrules.h"

#include "assessment/scoresheet/scoresheetrules.h"

#include <QCollator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stands for a missing position. It is larger than the places expected in a class, so such cards
// sort last, and a real position of 9999 would be read as missing.
constexpr int NoPosition = 9999;

// Numbers are written with up to six significant digits and no trailing zeros: 70 gives "70" and
// 67.5 gives "67.5". Null, missing, boolean and nested values give an empty string.
QString escaped(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toDouble());
    return value.toString().toHtmlEscaped();
}

// Zero, negative and non-numeric positions count as missing. So does a fraction such as 2.5, for
// which toInt returns 0.
int positionOf(const QJsonObject &result)
{
    const QJsonValue position = result.value("academicInfo"_L1)["position"_L1];
    return position.isDouble() && position.toInt() > 0 ? position.toInt() : NoPosition;
}

// Puts both arguments into the markup as they are, so the caller must escape any text that comes
// from data.
QString infoCell(const QString &label, const QString &valueHtml)
{
    return u"<td width=\"25%\" style=\"padding:4px\"><span style=\"color:#64748b;font-size:8pt\">"_s + label
        + u"</span><br/><b>"_s + valueHtml + u"</b></td>"_s;
}

// Only a missing or null score becomes a dash. A score of 0 is a real result and prints as "0".
QString scoreCell(const QJsonValue &value, bool bold = false)
{
    const QString text = value.isUndefined() || value.isNull() ? u"—"_s : escaped(value);
    return u"<td align=\"center\">"_s + (bold ? u"<b>"_s + text + u"</b>"_s : text) + u"</td>"_s;
}

} // namespace

namespace ReportCardRules {

QString ordinal(int position)
{
    // The last two digits are tested first because 11 to 13 take "th" whatever their last digit:
    // 112 leaves 12 and gives "112th", while 121 leaves 21, ends in 1 and gives "121st".
    const int lastTwo = position % 100;
    QString suffix = u"th"_s;
    if (lastTwo < 11 || lastTwo > 13) {
        switch (position % 10) {
        case 1:
            suffix = u"st"_s;
            break;
        case 2:
            suffix = u"nd"_s;
            break;
        case 3:
            suffix = u"rd"_s;
            break;
        default:
            break;
        }
    }
    return QString::number(position) + suffix;
}

std::optional<QString> positionText(const QJsonObject &result)
{
    const QJsonObject academic = result.value("academicInfo"_L1).toObject();
    const int position = positionOf(result);
    // Ranking by average hides the position even if the result carries one.
    if (academic.value("rankingMethod"_L1).toString() == "average"_L1 || position == NoPosition)
        return std::nullopt;
    // An unknown class size does not hide the position: third place then reads "3rd of —".
    const QJsonValue size = result.value("classInfo"_L1)["totalStudents"_L1];
    return ordinal(position) + u" of "_s + (size.toInt() > 0 ? QString::number(size.toInt()) : u"—"_s);
}

// Positions 2, none, 1, 1 come out as 1, 1, 2, none, with the two firsts by name. The collator
// compares names by the locale's rules rather than by character code, and the stable sort keeps
// the incoming order where position and name are both equal.
QJsonArray inCardOrder(QJsonArray results)
{
    QList<QJsonObject> cards;
    for (const QJsonValue &result : results)
        cards.append(result.toObject());
    QCollator collator;
    std::stable_sort(cards.begin(), cards.end(),
                     [&collator](const QJsonObject &left, const QJsonObject &right) {
                         if (positionOf(left) != positionOf(right))
                             return positionOf(left) < positionOf(right);
                         return collator.compare(left.value("studentInfo"_L1)["name"_L1].toString(),
                                                 right.value("studentInfo"_L1)["name"_L1].toString())
                             < 0;
                     });
    QJsonArray ordered;
    for (const QJsonObject &card : cards)
        ordered.append(card);
    return ordered;
}

QString classLabel(const QJsonObject &result)
{
    const QJsonObject info = result.value("classInfo"_L1).toObject();
    // Trimming removes the space left over when one part is missing: "7" and "B" give "7 B", and
    // "7" alone gives "7".
    return QString(info.value("code"_L1).toString() + u' ' + info.value("subclass"_L1).toString()).trimmed();
}

QList<ClassGroup> classGroups(const QJsonArray &rows)
{
    QList<ClassGroup> groups;
    // Maps each group's key to its index in groups. An index stays valid when append moves the
    // list's storage, which a pointer or reference would not.
    QHash<QString, qsizetype> byKey;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        ClassGroup group { classLabel(row),
                           row.value("session"_L1)["session"_L1].toString(),
                           row.value("term"_L1)["term"_L1].toString(),
                           {} };
        const QString key = QStringList { group.classLabel, group.session, group.term }.join(u'|');
        if (!byKey.contains(key)) {
            byKey.insert(key, groups.size());
            groups.append(group);
        }
        groups[byKey.value(key)].rows.append(row);
    }
    // Sorting waits until all rows are in, since rows of one group may be scattered through the
    // input.
    for (ClassGroup &group : groups)
        group.rows = inCardOrder(group.rows);
    return groups;
}

// One subject with a value is enough, and a score of 0 counts as one. Subjects without it then
// show a dash in that column.
bool hasThirdCa(const QJsonObject &result)
{
    const QJsonArray subjects = result.value("subjects"_L1).toArray();
    return std::any_of(subjects.begin(), subjects.end(), [](const QJsonValue &subject) {
        const QJsonValue third = subject["thirdCA"_L1];
        return !third.isUndefined() && !third.isNull();
    });
}

QString schoolName(const QJsonObject &user, const QJsonObject &result)
{
    const QJsonValue school = user.value("school"_L1);
    // The user's school may be something other than an object, or have no name; both cases fall
    // through to the result's school and finally to the plain word "School".
    if (school.isObject() && !school["schoolName"_L1].toString().isEmpty())
        return school["schoolName"_L1].toString();
    const QString fromResult = result.value("schoolInfo"_L1)["schoolName"_L1].toString();
    return fromResult.isEmpty() ? u"School"_s : fromResult;
}

// layOut registers the image under this name and cardHtml points its image tag at it. Both must
// take it from here, or the document would not find the picture.
QString logoResource()
{
    return u"quillory-logo:school"_s;
}

// Builds the card from top to bottom: heading, details, subjects, comments and reference line. The
// layout relies on tables and simple attributes because QTextDocument understands only a subset of
// HTML and CSS.
QString cardHtml(const QJsonObject &result, const QString &school, bool withLogo)
{
    const QJsonObject info = result.value("schoolInfo"_L1).toObject();
    const QJsonObject student = result.value("studentInfo"_L1).toObject();
    const QJsonObject classInfo = result.value("classInfo"_L1).toObject();
    const QJsonObject academic = result.value("academicInfo"_L1).toObject();
    QString html = u"<div style=\"font-family:sans-serif;font-size:10pt\"><div align=\"center\">"_s;
    if (withLogo)
        html += u"<img src=\""_s + logoResource() + u"\" height=\"64\"/><br/>"_s;
    // Upper-casing comes before escaping; the other way round, an "&amp;" would turn into "&AMP;".
    html += u"<span style=\"font-size:16pt;font-weight:bold\">"_s + school.toUpper().toHtmlEscaped()
        + u"</span><br/>"_s;
    if (!info.value("schoolMotto"_L1).toString().isEmpty())
        html += u"<i>“"_s + escaped(info.value("schoolMotto"_L1)) + u"”</i><br/>"_s;
    QStringList contacts;
    // Empty contacts are skipped before joining, so no separator is left hanging between or after
    // them.
    for (const char *key : { "schoolAddress", "schoolPhone", "schoolEmail" }) {
        const QString text = info.value(QLatin1StringView(key)).toString();
        if (!text.isEmpty())
            contacts.append(text.toHtmlEscaped());
    }
    if (!contacts.isEmpty())
        html += contacts.join(u" · "_s) + u"<br/>"_s;
    html += u"<span style=\"font-variant:small-caps;font-size:12pt\">Terminal Academic Report</span></div>"_s
            u"<hr style=\"height:3px\"/>"_s;

    const QJsonValue size = classInfo.value("totalStudents"_L1);
    QStringList cells { infoCell(u"Student"_s, escaped(student.value("name"_L1))),
                        infoCell(u"Reg. no."_s, escaped(student.value("registrationNumber"_L1))),
                        infoCell(u"Class"_s, classLabel(result).toHtmlEscaped()),
                        infoCell(u"Session / term"_s,
                                 escaped(result.value("session"_L1)["session"_L1]) + u" · "_s
                                     + escaped(result.value("term"_L1)["term"_L1])),
                        infoCell(u"Class size"_s,
                                 size.toInt() > 0 ? QString::number(size.toInt()) : u"—"_s) };
    // Without a position the cell is left out altogether, and the average and total move up one
    // place.
    if (const std::optional<QString> position = positionText(result))
        cells.append(infoCell(u"Position"_s, *position));
    cells.append(infoCell(u"Average"_s,
                          ScoreSheetRules::decimalText(academic.value("average"_L1).toDouble(), 1) + u'%'));
    cells.append(infoCell(u"Total"_s, escaped(academic.value("totalMarks"_L1))));
    html += u"<table width=\"100%\" cellspacing=\"0\">"_s;
    // Four cells to a table row. With a position there are 8 cells in two full rows; without one
    // there are 7, and mid simply returns the last three.
    for (qsizetype i = 0; i < cells.size(); i += 4)
        html += u"<tr>"_s + cells.mid(i, 4).join(QString()) + u"</tr>"_s;
    html += u"</table><br/>"_s;

    // Decided once for the whole table, so the header and each subject row have the same number of
    // columns.
    const bool third = hasThirdCa(result);
    html
        += u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-collapse:collapse\">"_s
           u"<tr style=\"background:#eef2ff\"><th align=\"left\">Subject</th><th>1st CA</th><th>2nd CA</th>"_s;
    if (third)
        html += u"<th>3rd CA</th>"_s;
    html += u"<th>Exam</th><th>Total</th><th>Grade</th></tr>"_s;
    for (const QJsonValue &subject : result.value("subjects"_L1).toArray()) {
        html += u"<tr><td>"_s + escaped(subject["subject"_L1]) + u"</td>"_s + scoreCell(subject["firstCA"_L1])
            + scoreCell(subject["secondCA"_L1]);
        if (third)
            html += scoreCell(subject["thirdCA"_L1]);
        html += scoreCell(subject["exam"_L1]) + scoreCell(subject["total"_L1], true)
            + scoreCell(subject["grade"_L1], true) + u"</tr>"_s;
    }
    html += u"</table><br/>"_s;

    // A comment made only of spaces is trimmed to nothing and shows the dash, like a missing one.
    const auto comment = [&result](const char *key) {
        const QString text = result.value(QLatin1StringView(key)).toString().trimmed();
        return text.isEmpty() ? u"—"_s : text.toHtmlEscaped();
    };
    html += u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"6\"><tr>"_s
            u"<td width=\"50%\" valign=\"top\"><b>Class teacher's comment</b><br/><i>"_s
        + comment("teacherFeedback")
        + u"</i></td><td width=\"50%\" valign=\"top\"><b>Head teacher's comment</b><br/><i>"_s
        + comment("headTeacherComment") + u"</i></td></tr></table><br/>"_s;
    html += u"<table width=\"100%\"><tr><td>Ref: "_s + escaped(result.value("resultReference"_L1))
        + u"</td><td align=\"right\">Generated by Quillory</td></tr></table></div>"_s;
    return html;
}

QString classResultsPath()
{
    return u"/result/results"_s;
}

QList<std::pair<QString, QJsonValue>> classResultsQuery(const QString &classId, const QString &sessionId,
                                                        const QString &termId, int page)
{
    return { { u"classId"_s, classId },
             { u"session"_s, sessionId },
             { u"term"_s, termId },
             { u"limit"_s, ClassPageSize },
             { u"page"_s, page } };
}

// Walks groups, their classes and their results. A payload that is not an array, or a level
// without its list, adds no rows and raises no error.
QJsonArray resultRows(const QJsonValue &payload)
{
    QJsonArray rows;
    for (const QJsonValue &group : payload.toArray()) {
        for (const QJsonValue &schoolClass : group["classes"_L1].toArray()) {
            for (const QJsonValue &result : schoolClass["results"_L1].toArray())
                rows.append(result);
        }
    }
    return rows;
}

bool writesEveryComment(const QString &staffType)
{
    static const QStringList roles { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s,
                                     u"exam-officer"_s };
    // The type is lower-cased before the lookup, so entries in the list must be in lower case to
    // match. An empty or unlisted type gives false.
    return roles.contains(staffType.toLower());
}

WriteDescriptor commentsWrite(const QString &resultId, const QString &teacherFeedback,
                              const std::optional<QString> &headTeacherComment)
{
    QJsonObject body { { u"teacherFeedback"_s, teacherFeedback.trimmed() } };
    // No value leaves the key out of the body, so a user without the right to that comment sends
    // nothing about it. An empty string is still sent, as an emptied comment.
    if (headTeacherComment)
        body.insert(u"headTeacherComment"_s, headTeacherComment->trimmed());
    return { u"results"_s, u"UPDATE"_s, "PATCH", u"/result/%1/primary-details"_s.arg(resultId), body };
}

// The catalogue entry for what commentsWrite builds, with * where the result id goes. The method,
// path and "results" name repeat the ones there, so a change to either place has to be made in
// both.
QList<WriteKind> writeKinds()
{
    return { { u"reportcard.comments"_s, "PATCH", u"/result/*/primary-details"_s, u"results"_s,
               WaitingAction::Change, [](const QJsonObject &) { return u"Report card comments"_s; } } };
}

} // namespace ReportCardRules
