/*
 * Lists, adds, edits and deletes the dated events a school keeps in calendar_events. Reading is
 * done by the SchoolList object Calendar; the three write handlers take the school from the
 * signed-in principal, not from the request. A body to be written passes through readEvent(),
 * which returns checked EventFields or throws an HttpError before anything is stored. loadEvent()
 * has two uses: ahead of an edit or deletion it proves that the event is the school's, and after
 * an add or edit it reads the stored row back for the reply.
 */
#include "routes/calendarroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/schoollist.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxTitleLength = 120;
constexpr int MaxDescriptionLength = 500;
// More than the 10 characters of a bare date, so that a full date-time gets as far as
// calendarDate(), which cuts it down.
constexpr int MaxDateLength = 40;
const QStringList EventCategories = { u"holiday"_s, u"exam"_s, u"meeting"_s, u"event"_s, u"other"_s };

// Columns are read by position, so the indexes must follow the order of EventColumns. An event
// without an end date still has the key endDate, holding JSON null.
QJsonObject eventRecord(const Statement &row)
{
    return { { u"_id"_s, row.text(0) },
             { u"title"_s, row.text(1) },
             { u"description"_s, row.text(2) },
             { u"category"_s, row.text(3) },
             { u"startDate"_s, row.text(4) },
             { u"endDate"_s, row.isNull(5) ? QJsonValue() : QJsonValue(row.text(5)) } };
}

constexpr const char *EventColumns = "id, title, description, category, start_date, end_date";

// Events that start on the same day are listed by rowid, which keeps their order stable. The text
// begins with a std::string because two plain char pointers cannot be joined with +.
const SchoolList Calendar { u"data"_s, 500, "calendar_events",
                            std::string("SELECT ") + EventColumns
                                + " FROM calendar_events WHERE school_id = ? ORDER BY start_date, rowid",
                            [](const Statement &row, RecordLookup &) { return eventRecord(row); } };

struct EventFields
{
    QString title;
    QString description;
    QString category;
    QString startDate;
    // A SqlValue rather than a QString, so that an event without an end date can be stored as
    // NULL.
    SqlValue endDate;
};

// The calendar date a field names, as written: "2026-03-30", or the date part of a date-time,
// never moved to another day by a time zone.
QString calendarDate(const QString &text)
{
    // "2026-03-30T23:30:00-05:00" has a T at index 10 and gives "2026-03-30". "2026-03-30 23:30"
    // has a space there and "2026-3-30" is too short, so both give an empty string, which callers
    // treat as no date.
    const QString date = text.left(10);
    const bool dateTime = text.size() > 10 && text.at(10) == u'T';
    return (text.size() == 10 || dateTime) && parseCalendarDate(date).isValid() ? date : QString();
}

EventFields readEvent(const JsonBody &body)
{
    EventFields fields;
    // Title and start date are read as optional texts, so that a missing one and a blank or
    // malformed one end in the same 422 message.
    fields.title = body.optionalText(u"title"_s, MaxTitleLength).value_or(QString()).trimmed();
    fields.startDate = calendarDate(body.optionalText(u"startDate"_s, MaxDateLength).value_or(QString()));
    if (fields.title.isEmpty() || fields.startDate.isEmpty())
        throw HttpError(422, u"Title and start date are required."_s);
    fields.description
        = body.optionalText(u"description"_s, MaxDescriptionLength).value_or(QString()).trimmed();
    fields.category = body.optionalText(u"category"_s, MaxTitleLength).value_or(u"event"_s);
    if (!EventCategories.contains(fields.category))
        throw HttpError(422, u"The type must be one of: %1."_s.arg(EventCategories.join(u", "_s)));
    const QString endText = body.optionalText(u"endDate"_s, MaxDateLength).value_or(QString());
    // NULL unless a date is given; an empty endDate text counts as none. An event of one day may
    // also name its start date as its end, since just an earlier end is refused.
    fields.endDate = nullptr;
    if (!endText.isEmpty()) {
        const QString end = calendarDate(endText);
        if (end.isEmpty())
            throw HttpError(422, u"The end date must be a calendar date written as YYYY-MM-DD."_s);
        // Dates written as YYYY-MM-DD compare as their texts do.
        if (end < fields.startDate)
            throw HttpError(422, u"The end date must be on or after the start date."_s);
        fields.endDate = end;
    }
    return fields;
}

// The school id is part of the condition, so an event of another school gets the same 404 as one
// that does not exist.
QJsonObject loadEvent(Database &database, const QString &schoolId, const QString &id)
{
    Statement row = database.query(std::string("SELECT ") + EventColumns
                                       + " FROM calendar_events WHERE id = ? AND school_id = ?",
                                   { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such calendar event."_s);
    return eventRecord(row);
}

Reply addEvent(RequestContext &context)
{
    const EventFields fields = readEvent(context.body());
    const Principal &principal = context.principal();
    const QString id = RecordId::make();
    context.database().execute(
        "INSERT INTO calendar_events (id, school_id, title, description, category, start_date, "
        "end_date, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { id, principal.schoolId(), fields.title, fields.description, fields.category, fields.startDate,
          fields.endDate, principal.staffId(), isoNow() });
    return Reply::created({ { u"message"_s, u"Event added."_s },
                            { u"data"_s, loadEvent(context.database(), principal.schoolId(), id) } });
}

Reply editEvent(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    // Called for its 404 alone; the record is dropped. It comes before the body is read, so an
    // unknown event is reported ahead of mistakes in the fields.
    loadEvent(context.database(), schoolId, id);
    // An edit replaces the whole event: a body without a category sets it back to "event", and one
    // without an end date clears the stored one.
    const EventFields fields = readEvent(context.body());
    context.database().execute(
        "UPDATE calendar_events SET title = ?, description = ?, category = ?, start_date = ?, "
        "end_date = ? WHERE id = ? AND school_id = ?",
        { fields.title, fields.description, fields.category, fields.startDate, fields.endDate, id,
          schoolId });
    return Reply::ok({ { u"message"_s, u"Event updated."_s },
                       { u"data"_s, loadEvent(context.database(), schoolId, id) } });
}

Reply deleteEvent(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    // Without this check, deleting an unknown id would match no row and still be answered with
    // "Event deleted."
    loadEvent(context.database(), schoolId, id);
    context.database().execute("DELETE FROM calendar_events WHERE id = ? AND school_id = ?",
                               { id, schoolId });
    return Reply::ok({ { u"message"_s, u"Event deleted."_s } });
}

} // namespace

void registerCalendarRoutes(Router &router)
{
    // The list filters on the school alone, so its reply does not differ between staff members. A
    // filter by person or role would contradict sameReplyForTheSchool().
    router.get("/calendar", Access::signedIn().sameReplyForTheSchool(), Calendar);
    router.post("/calendar", Access::onlyRoles(Roles::administrators()), addEvent);
    // The group in the pattern is the event id that the handlers fetch with pathPart(1).
    router.put(R"(/calendar/([^/]+))", Access::onlyRoles(Roles::administrators()), editEvent);
    router.remove(R"(/calendar/([^/]+))", Access::onlyRoles(Roles::administrators()), deleteEvent);
}
