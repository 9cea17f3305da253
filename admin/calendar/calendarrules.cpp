/*
 * Turns stored calendar events into display text and form input into write requests for the
 * /calendar endpoint, keeping no state of its own. On the reading side, dateText passes both ends
 * of an event through calendarDay and then displayDate. On the writing side, formProblem is the
 * check that comes first, and payload builds the body that addWrite and editWrite share.
 * writeKinds describes the same three writes by method and path, so a changed path or field key
 * has to be changed there too.
 */
#include "admin/calendar/calendarrules.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace CalendarRules {

ListRequest eventsList()
{
    return { u"/calendar"_s, {}, u"data"_s, u"Could not load the calendar."_s };
}

QList<Category> categories()
{
    return { { u"holiday"_s, u"Holiday / break"_s },
             { u"exam"_s, u"Exams / tests"_s },
             { u"meeting"_s, u"Meeting (PTA, staff)"_s },
             { u"event"_s, u"School event"_s },
             { u"other"_s, u"Other"_s } };
}

QString categoryLabel(const QString &category)
{
    // The match is exact and case-sensitive: "exam" gives "Exams / tests", while "Exam" falls
    // through and is returned unchanged.
    for (const Category &known : categories()) {
        if (known.value == category)
            return known.label;
    }
    return category;
}

std::optional<QDate> calendarDay(const QJsonValue &stored)
{
    const QString text = stored.toString();
    // The text must be exactly ten characters long or have a T right after the tenth. "2026-01-05"
    // and "2026-01-05T23:30:00Z" both name 5 January, while "2026-01-05 10:00" gives none. A JSON
    // value that is not a string reads as empty and fails the length test, which also keeps at(10)
    // in range.
    if (text.size() < 10 || (text.size() > 10 && text.at(10) != u'T'))
        return std::nullopt;
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    // Text of the right shape can still name no real day, such as "2026-02-30".
    return day.isValid() ? std::optional(day) : std::nullopt;
}

QString displayDate(const QDate &day)
{
    return QLocale().toString(day, u"ddd, d MMM yyyy"_s);
}

QString dateText(const QJsonObject &event)
{
    // Without a readable start the end is not looked at, and the stored text is shown raw, so the
    // cell still tells the user what is there.
    const std::optional<QDate> start = calendarDay(event.value("startDate"_L1));
    if (!start)
        return event.value("startDate"_L1).toString();
    const std::optional<QDate> end = calendarDay(event.value("endDate"_L1));
    if (!end || *end == *start)
        return displayDate(*start);
    return displayDate(*start) + u" – "_s + displayDate(*end);
}

QString formProblem(const QString &title, const std::optional<QDate> &start, const std::optional<QDate> &end)
{
    if (title.trimmed().isEmpty() || !start)
        return u"Title and start date are required."_s;
    // Equal dates pass, so a one-day event may carry an end date; dateText then shows that day
    // once.
    if (end && *end < *start)
        return u"The end date must be on or after the start date."_s;
    return {};
}

QJsonObject payload(const EventFields &fields)
{
    // Expects fields that passed formProblem, since an invalid start would be written as an empty
    // string. An event without an end sends endDate as an explicit null instead of leaving the key
    // out.
    return { { u"title"_s, fields.title.trimmed() },
             { u"description"_s, fields.description.trimmed() },
             { u"category"_s, fields.category },
             { u"startDate"_s, fields.start.toString(Qt::ISODate) },
             { u"endDate"_s, fields.end ? QJsonValue(fields.end->toString(Qt::ISODate)) : QJsonValue() } };
}

WriteDescriptor addWrite(const EventFields &fields)
{
    return { u"general"_s, u"CREATE"_s, "POST", u"/calendar"_s, payload(fields), std::nullopt, {} };
}

WriteDescriptor editWrite(const QString &eventId, const EventFields &fields)
{
    return { u"general"_s, u"UPDATE"_s, "PUT", u"/calendar/"_s + eventId, payload(fields), std::nullopt, {} };
}

WriteDescriptor deleteWrite(const QString &eventId, const QString &title)
{
    // The title travels beside the write only for the user's eyes while it waits.
    return { u"general"_s,
             u"DELETE"_s,
             "DELETE",
             u"/calendar/"_s + eventId,
             QJsonValue::Undefined,
             std::nullopt,
             QJsonObject { { u"title"_s, title } } };
}

QList<WriteKind> writeKinds()
{
    // Each describer below holds its own copy of this helper, so it stays valid after the function
    // returns.
    const auto title
        = [](const QJsonObject &values) { return values.value("title"_L1).toString().trimmed(); };
    const QHash<QString, QString> labels { { u"title"_s, u"Title"_s },
                                           { u"category"_s, u"Type"_s },
                                           { u"startDate"_s, u"Start date"_s },
                                           { u"endDate"_s, u"End date"_s },
                                           { u"description"_s, u"Details"_s } };
    // The * stands where editWrite and deleteWrite append the event id.
    return {
        { u"calendar.add"_s, "POST", u"/calendar"_s, eventsListName, WaitingAction::Create,
          [title](const QJsonObject &v) -> QString { return u"New event "_s + title(v); },
          [title](const QJsonObject &v) -> QString { return title(v); }, labels },
        { u"calendar.edit"_s, "PUT", u"/calendar/*"_s, eventsListName, WaitingAction::Change,
          [title](const QJsonObject &v) -> QString { return u"Change event "_s + title(v); }, nullptr,
          labels },
        { u"calendar.delete"_s, "DELETE", u"/calendar/*"_s, eventsListName, WaitingAction::Delete,
          [title](const QJsonObject &v) -> QString { return u"Delete event "_s + title(v); } },
    };
}

} // namespace CalendarRules
