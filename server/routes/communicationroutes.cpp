/*
 * Serves a school's notices page by page and keeps its calendar of events. What a notices reader
 * gets depends on role: one filter text feeds both the page query and the count, so the total fits
 * what that reader may see. Calendar bodies are checked by readEvent() before they reach the
 * database, and loadEvent() confirms that an event is the school's before a change and supplies
 * the record to return after an add or edit. The handlers take the school from the principal.
 */
#include "routes/communicationroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "routes/schoollist.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Also the limit for the category and for both date texts of an event.
constexpr int MaxTitleLength = 120;
constexpr int MaxDescriptionLength = 500;
const QStringList EventCategories = { u"holiday"_s, u"exam"_s, u"meeting"_s, u"event"_s, u"other"_s };

Reply notifications(RequestContext &context)
{
    const ListQuery query = context.list(100);
    const Principal &principal = context.principal();
    // Heads see every notice, also those turned off; other staff see the live notices
    // meant for staff, which leaves out those for students only.
    const qint64 manager = principal.hasAnyRole(Roles::heads()) ? 1 : 0;
    // The parameters are numbered because the text is used in two statements; the page query adds
    // ?3 and ?4 after them, the count binds just these two.
    const char *filter = "WHERE school_id = ?1 AND (?2 = 1 OR (status = 'active' "
                         "AND notification_type <> 'school-to-students'))";
    Database &database = context.database();
    RecordLookup lookup(database, principal.schoolId());
    QJsonArray items;
    // The id settles the order of notices created at the same moment. Without it, such notices
    // could change places between two pages, and one be shown twice and another missed.
    Statement row = database.query(
        std::string("SELECT id, header, message, notification_type, target_class_id, status, "
                    "sender, file_url, created_at FROM notifications ")
            + filter + " ORDER BY created_at DESC, id LIMIT ?3 OFFSET ?4",
        { principal.schoolId(), manager, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        QJsonObject notice { { u"_id"_s, row.text(0) },      { u"header"_s, row.text(1) },
                             { u"message"_s, row.text(2) },  { u"notificationType"_s, row.text(3) },
                             { u"status"_s, row.text(5) },   { u"from"_s, row.text(6) },
                             { u"createdAt"_s, row.text(8) } };
        // A notice for no particular class has no targetClass key at all, and one without a file
        // has no fileUrl, whereas an event's missing end date is sent as null.
        if (!row.isNull(4)) {
            // If the lookup finds no class, toObject() gives an empty object, so targetClass is
            // still sent but holds nothing more than className.
            QJsonObject target = lookup.schoolClass(row.text(4)).toObject();
            target.insert(u"className"_s, RecordLookup::classLabel(target));
            notice.insert(u"targetClass"_s, target);
        }
        if (!row.isNull(7))
            notice.insert(u"fileUrl"_s, row.text(7));
        items.append(notice);
    }
    // Counts all notices this reader may see, not those on the page: 45 notices read 20 at a time
    // give a total of 45 on each page.
    const qint64 total = database.scalar(std::string("SELECT COUNT(*) FROM notifications ") + filter,
                                         { principal.schoolId(), manager });
    return Reply::ok({ { u"data"_s,
                         QJsonObject { { u"notifications"_s, items },
                                       { u"total"_s, total },
                                       { u"page"_s, query.page },
                                       { u"limit"_s, query.limit } } } });
}

// Tied to EventColumns by position: a column added in the middle of that list shifts the indexes
// here.
QJsonObject eventRecord(const Statement &row)
{
    return { { u"_id"_s, row.text(0) },
             { u"title"_s, row.text(1) },
             { u"description"_s, row.text(2) },
             { u"category"_s, row.text(3) },
             { u"startDate"_s, row.text(4) },
             { u"endDate"_s, row.isNull(5) ? QJsonValue() : QJsonValue(row.text(5)) } };
}

// Shared by the list and by loadEvent(), so that an event looks the same in the list and in the
// reply to a write.
constexpr const char *EventColumns = "id, title, description, category, start_date, end_date";

// Sorted by the text of the start date, which for YYYY-MM-DD is also the order of time. The row
// reader ignores its RecordLookup because an event names no other record that has to be filled in.
const SchoolList Calendar { u"data"_s, 500, "calendar_events",
                            std::string("SELECT ") + EventColumns
                                + " FROM calendar_events WHERE school_id = ? ORDER BY start_date, rowid",
                            [](const Statement &row, RecordLookup &) { return eventRecord(row); } };

// The part of an event that a request may set. The id, the school, the author and the creation
// time come from the handlers instead.
struct EventFields
{
    QString title;
    QString description;
    QString category;
    QString startDate;
    SqlValue endDate;
};

// Returns fields ready to be bound, or throws a 400 at the first value that fails. Add and edit
// share it, so an edit has to meet the same rules as a new event.
EventFields readEvent(const JsonBody &body)
{
    EventFields fields;
    fields.title = body.requiredText(u"title"_s, MaxTitleLength).trimmed();
    fields.description
        = body.optionalText(u"description"_s, MaxDescriptionLength).value_or(QString()).trimmed();
    // An absent category becomes "event"; a given one must match an entry of the list exactly, so
    // "Exam" is refused.
    fields.category = body.optionalText(u"category"_s, MaxTitleLength).value_or(u"event"_s);
    if (!EventCategories.contains(fields.category))
        throw HttpError(400, u"'category' must be one of: %1."_s.arg(EventCategories.join(u", "_s)));
    fields.startDate = body.requiredText(u"startDate"_s, MaxTitleLength);
    // Kept as a QDate for the comparison with the end date; what gets stored is the text as sent.
    const QDate start = parseCalendarDate(fields.startDate);
    if (!start.isValid())
        throw HttpError(400, u"'startDate' must be a calendar date written as YYYY-MM-DD."_s);
    const QString end = body.optionalText(u"endDate"_s, MaxTitleLength).value_or(QString());
    fields.endDate = nullptr;
    if (!end.isEmpty()) {
        const QDate endDate = parseCalendarDate(end);
        // An end on the start date is accepted: from 2026-03-30 to 2026-03-30 is an event of one
        // day, while an end of 2026-03-29 is refused.
        if (!endDate.isValid() || endDate < start)
            throw HttpError(400,
                            u"'endDate' must be a calendar date (YYYY-MM-DD) on or after 'startDate'."_s);
        fields.endDate = end;
    }
    return fields;
}

QJsonObject loadEvent(Database &database, const QString &schoolId, const QString &id)
{
    Statement row = database.query(std::string("SELECT ") + EventColumns
                                       + " FROM calendar_events WHERE id = ? AND school_id = ?",
                                   { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such calendar event."_s);
    return eventRecord(row);
}

// Nothing is written until readEvent() has returned. The reply is read from the table, so it shows
// the event as stored, trimmed and with its default category.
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

// Replaces all five editable columns, so the caller must send the whole event: leaving out endDate
// removes the stored end date. The creator and creation time are not touched.
Reply editEvent(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    // The UPDATE would pass over an id it does not find without an error, so the 404 has to come
    // from here.
    loadEvent(context.database(), schoolId, id);
    const EventFields fields = readEvent(context.body());
    context.database().execute(
        "UPDATE calendar_events SET title = ?, description = ?, category = ?, start_date = ?, "
        "end_date = ? WHERE id = ? AND school_id = ?",
        { fields.title, fields.description, fields.category, fields.startDate, fields.endDate, id,
          schoolId });
    return Reply::ok({ { u"message"_s, u"Event updated."_s },
                       { u"data"_s, loadEvent(context.database(), schoolId, id) } });
}

// Looks the event up first, so that deleting it a second time is answered with 404 and not with
// another success.
Reply deleteEvent(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    loadEvent(context.database(), schoolId, id);
    context.database().execute("DELETE FROM calendar_events WHERE id = ? AND school_id = ?",
                               { id, schoolId });
    return Reply::ok({ { u"message"_s, u"Event deleted."_s } });
}

} // namespace

void registerCommunicationRoutes(Router &router)
{
    // Not marked sameReplyForTheSchool() as the calendar is, because heads and other staff get
    // different lists.
    router.get("/notification", Access::signedIn(), notifications);
    router.get("/calendar", Access::signedIn().sameReplyForTheSchool(), Calendar);
    router.post("/calendar", Access::onlyRoles(Roles::administrators()), addEvent);
    router.put(R"(/calendar/([^/]+))", Access::onlyRoles(Roles::administrators()), editEvent);
    router.remove(R"(/calendar/([^/]+))", Access::onlyRoles(Roles::administrators()), deleteEvent);
}
