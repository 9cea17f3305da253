/*
 * Holds the timetable's rules without widgets or state: which defaults to choose, how to read,
 * order and edit slots, and what to send or print. A week is a flat JSON array of slots in order
 * of addition, and a slot is known by its position there. dayPositions derives each day's ordered
 * view from that array, so editing and saving work on the same unsorted data. Missing JSON fields
 * read as empty values instead of failing.
 */
#include "academic/timetable/timetablerules.h"

#include "academic/classes/classesrules.h"
#include "academic/period/academicperiodrules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace TimetableRules {

namespace {

QString idOf(const QJsonValue &record)
{
    return record.toObject().value("_id"_L1).toString();
}

// With statuses "closed", "active", "active" the second record wins; with no active one the first
// does. An empty list gives an empty id, meaning nothing chosen.
QString activeOrFirst(const QJsonArray &records)
{
    for (const QJsonValue &record : records) {
        if (record.toObject().value("status"_L1).toString() == "active"_L1)
            return idOf(record);
    }
    return records.isEmpty() ? QString() : idOf(records.first());
}

} // namespace

// These names are also the values compared with a slot's "dayOfWeek", so changing the spelling
// here would hide stored periods.
const QStringList &schoolDays()
{
    static const QStringList days { u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s, u"Thursday"_s, u"Friday"_s };
    return days;
}

bool Choice::isComplete() const
{
    return !session.isEmpty() && !term.isEmpty() && !schoolClass.isEmpty() && !section.isEmpty();
}

ListRequest subjectsList(const QString &sectionId)
{
    return { u"/subject"_s,
             { { u"section"_s, sectionId }, { u"limit"_s, 200 } },
             u"data"_s,
             u"Failed to load subjects."_s };
}

ListRequest timetableList(const Choice &choice)
{
    return { u"/timetable/get"_s,
             { { u"session"_s, choice.session },
               { u"term"_s, choice.term },
               { u"class"_s, choice.schoolClass },
               { u"section"_s, choice.section } },
             u"data"_s,
             u"Failed to load timetable."_s,
             true };
}

QJsonArray classesOfSection(const QJsonArray &classes, const QString &sectionId)
{
    if (sectionId.isEmpty())
        return classes;
    QJsonArray offered;
    for (const QJsonValue &schoolClass : classes) {
        const QJsonValue section = schoolClass.toObject().value("section"_L1);
        if (section.isObject() && idOf(section) == sectionId)
            offered.append(schoolClass);
    }
    return offered;
}

// Without a current session no name can match, and the choice falls through to the active or first
// one.
QString defaultSession(const QJsonArray &sessions, const std::optional<QString> &currentSession)
{
    for (const QJsonValue &session : sessions) {
        if (currentSession && session.toObject().value("session"_L1).toString() == *currentSession)
            return idOf(session);
    }
    return activeOrFirst(sessions);
}

QJsonArray termsOfSession(const QJsonArray &terms, const QJsonArray &sessions, const QString &sessionId)
{
    return ClassesRules::termsOfSession(terms, sessions, sessionId);
}

QString defaultTerm(const QJsonArray &sessionTerms, const std::optional<QString> &currentTerm)
{
    for (const QJsonValue &term : sessionTerms) {
        const QString value = term.toObject().value("term"_L1).toString();
        // A current term of "Second Term" matches a record storing "2nd" through its display name,
        // while "2nd" itself matches directly.
        if (currentTerm
            && (value == *currentTerm || AcademicPeriodRules::termDisplayName(value) == *currentTerm))
            return idOf(term);
    }
    return activeOrFirst(sessionTerms);
}

// Only the first record counts. No record means a week never saved: no slots and version 0.
Week weekFrom(const QJsonArray &records)
{
    const QJsonObject timetable = records.isEmpty() ? QJsonObject() : records.first().toObject();
    return { timetable.value("timeSlots"_L1).toArray(), timetable.value("version"_L1).toInteger() };
}

// Sorts positions rather than slots, so a card can name the exact entry to remove. For Monday
// 10:00, Tuesday 08:00, Monday 08:00, Monday collects 0 and 2 and returns 2, 0. Text order matches
// time order as long as hours are zero-padded.
QList<qsizetype> dayPositions(const QJsonArray &slots, const QString &day)
{
    QList<qsizetype> positions;
    for (qsizetype index = 0; index < slots.size(); ++index) {
        if (slots.at(index).toObject().value("dayOfWeek"_L1).toString() == day)
            positions.append(index);
    }
    std::stable_sort(positions.begin(), positions.end(), [&slots](qsizetype left, qsizetype right) {
        return slots.at(left).toObject().value("startTime"_L1).toString()
            < slots.at(right).toObject().value("startTime"_L1).toString();
    });
    return positions;
}

// Works on a copy, and a position out of range returns the slots unchanged, since removeAt() needs
// a valid index.
QJsonArray withoutSlot(const QJsonArray &slots, qsizetype position)
{
    QJsonArray kept = slots;
    if (position >= 0 && position < kept.size())
        kept.removeAt(position);
    return kept;
}

// Nests the name under "subject", the shape subjectName() reads, so added and loaded periods
// display alike.
QJsonObject newSlot(const QString &day, const QString &start, const QString &end, const QString &subjectName)
{
    return { { u"dayOfWeek"_s, day },
             { u"startTime"_s, start },
             { u"endTime"_s, end },
             { u"subject"_s, QJsonObject { { u"subjectName"_s, subjectName } } } };
}

QString subjectName(const QJsonObject &slot)
{
    return slot.value("subject"_L1).toObject().value("subjectName"_L1).toString();
}

QString periodCountText(int count)
{
    return u"%1 Periods"_s.arg(count);
}

QString noPeriodsText(const QString &day)
{
    return u"No periods allocated for "_s + day;
}

// The "label" here and "timeSlots" in the body are read by the description in writeKinds(), so
// renaming either key must be done in both places.
WriteDescriptor saveWrite(const Choice &choice, qint64 version, const QJsonArray &slots, const QString &label)
{
    const QJsonObject body { { u"session"_s, choice.session },   { u"term"_s, choice.term },
                             { u"class"_s, choice.schoolClass }, { u"section"_s, choice.section },
                             { u"version"_s, version },          { u"timeSlots"_s, slots } };
    return { u"general"_s,
             u"UPDATE"_s,
             "POST",
             u"/timetable/manage"_s,
             body,
             choice.schoolClass,
             QJsonObject { { u"label"_s, label } } };
}

// Method and path repeat those of saveWrite() and must change with them. For label "JSS 1A" and
// twelve slots the text is "Timetable of JSS 1A (12 periods)".
QList<WriteKind> writeKinds()
{
    return { { u"timetable.save"_s, "POST", u"/timetable/manage"_s, timetablesListName, WaitingAction::Change,
               [](const QJsonObject &v) -> QString {
                   return u"Timetable of "_s + v.value(u"label"_s).toString() + u" ("_s
                       + QString::number(v.value(u"timeSlots"_s).toArray().size()) + u" periods)"_s;
               } } };
}

// One table row with a cell per school day. Text from outside is escaped so that a subject such as
// "Arts & Crafts" or one containing "<" cannot break the markup; the day names are constants and
// need none.
QString printHtml(const QString &title, const QString &period, const QJsonArray &slots)
{
    QString html = u"<h2>"_s + title.toHtmlEscaped() + u"</h2><p>"_s + period.toHtmlEscaped()
        + u"</p><table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\"><tr>"_s;
    for (const QString &day : schoolDays())
        html += u"<th>"_s + day + u"</th>"_s;
    html += u"</tr><tr>"_s;
    for (const QString &day : schoolDays()) {
        html += u"<td valign=\"top\">"_s;
        const QList<qsizetype> positions = dayPositions(slots, day);
        if (positions.isEmpty())
            html += u"<i>No periods</i>"_s;
        for (const qsizetype position : positions) {
            const QJsonObject slot = slots.at(position).toObject();
            html += u"<p><b>"_s + subjectName(slot).toHtmlEscaped() + u"</b><br/>"_s
                + slot.value("startTime"_L1).toString().toHtmlEscaped() + u" - "_s
                + slot.value("endTime"_L1).toString().toHtmlEscaped() + u"</p>"_s;
        }
        html += u"</td>"_s;
    }
    return html + u"</tr></table>"_s;
}

} // namespace TimetableRules
