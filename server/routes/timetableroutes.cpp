/*
 * Reads and replaces the weekly timetable of a class arm, found by school, session, term, class
 * and section together. A read hands out a version number, and a save must send it back. The save
 * checks the ids and how they belong together, then the version, then every slot, and only after
 * that deletes the old slots and inserts the new ones. The version check and the writes share one
 * transaction, so a refused save leaves the stored week as it was.
 */
#include "routes/timetableroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxIdLength = 100;
// The limit is for the whole list of a week, not for one day.
constexpr int MaxSlots = 200;
// Compared exactly, so "monday" is refused.
const QStringList SchoolDays = { u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s, u"Thursday"_s, u"Friday"_s };

// The four ids that name one timetable.
struct TimetableKey
{
    QString session;
    QString term;
    QString schoolClass;
    QString section;
};

// Returns the slots in the order they were sent when the week was saved, not by day or time. The
// position column holds that order.
QJsonArray slotsOf(Database &database, const QString &timetableId)
{
    QJsonArray slots;
    Statement row = database.query(
        "SELECT t.id, t.day_of_week, t.start_time, t.end_time, s.id, s.name FROM timetable_slots t "
        "JOIN subjects s ON s.id = t.subject_id WHERE t.timetable_id = ? ORDER BY t.position",
        { timetableId });
    while (row.next()) {
        slots.append(QJsonObject {
            { u"_id"_s, row.text(0) },
            { u"dayOfWeek"_s, row.text(1) },
            { u"startTime"_s, row.text(2) },
            { u"endTime"_s, row.text(3) },
            { u"subject"_s, QJsonObject { { u"_id"_s, row.text(4) }, { u"subjectName"_s, row.text(5) } } } });
    }
    return slots;
}

// The timetable's id and version; none while the class has none for that session and term.
std::optional<std::pair<QString, qint64>> findTimetable(Database &database, const QString &schoolId,
                                                        const TimetableKey &key)
{
    // All five columns must match. An id belonging to another school, or a class paired with the
    // wrong section, simply finds nothing.
    Statement row = database.query("SELECT id, version FROM timetables WHERE school_id = ? AND class_id = ? "
                                   "AND session_id = ? AND term_id = ? AND section_id = ?",
                                   { schoolId, key.schoolClass, key.session, key.term, key.section });
    if (!row.next())
        return std::nullopt;
    return std::pair(row.text(0), row.integer(1));
}

// "None yet" is an empty list, not a 404, so that the client's offline cache keeps it for this class.
Reply timetable(RequestContext &context)
{
    // The ids are not checked here: an unknown or missing one finds no timetable and gives the
    // same empty list as a class without one.
    const TimetableKey key { context.parameter("session"), context.parameter("term"),
                             context.parameter("class"), context.parameter("section") };
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    QJsonArray data;
    if (const auto found = findTimetable(database, schoolId, key)) {
        RecordLookup lookup(database, schoolId);
        data.append(QJsonObject { { u"_id"_s, found->first },
                                  { u"session"_s, lookup.session(key.session) },
                                  { u"term"_s, lookup.term(key.term) },
                                  { u"class"_s, lookup.schoolClass(key.schoolClass) },
                                  { u"section"_s, lookup.section(key.section) },
                                  { u"version"_s, found->second },
                                  { u"timeSlots"_s, slotsOf(database, found->first) } });
    }
    return Reply::ok({ { u"data"_s, data } });
}

// Checks first that each id exists for the school (404) and then that they fit together (422), so
// the caller can tell a missing record from a wrong combination. It runs before manageTimetable
// begins its transaction and writes nothing.
TimetableKey checkedKey(RequestContext &context, const JsonBody &body)
{
    const TimetableKey key { body.requiredText(u"session"_s, MaxIdLength),
                             body.requiredText(u"term"_s, MaxIdLength),
                             body.requiredText(u"class"_s, MaxIdLength),
                             body.requiredText(u"section"_s, MaxIdLength) };
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    if (!lookup.session(key.session).isObject())
        throw HttpError(404, u"There is no such session."_s);
    if (!lookup.term(key.term).isObject())
        throw HttpError(404, u"There is no such term."_s);
    if (!lookup.section(key.section).isObject())
        throw HttpError(404, u"There is no such section."_s);
    // Kept in a variable because the section inside it is compared with the chosen one further
    // down.
    const QJsonValue schoolClass = lookup.schoolClass(key.schoolClass);
    if (!schoolClass.isObject())
        throw HttpError(404, u"There is no such class arm."_s);
    // The session and the term can each exist and still not match, as when last year's term is
    // sent with this year's session. The query needs no school condition because both ids have
    // already passed the lookup made for this school.
    if (database.scalar("SELECT COUNT(*) FROM terms WHERE id = ? AND session_id = ?",
                        { key.term, key.session })
        == 0)
        throw HttpError(422, u"The term chosen does not belong to the session chosen."_s);
    if (schoolClass[u"section"_s][u"_id"_s].toString() != key.section)
        throw HttpError(422, u"The class arm chosen is not in the section chosen."_s);
    return key;
}

// One period of the week after checking. checkedSlots fills it, and manageTimetable writes it
// without testing it again.
struct Slot
{
    QString id; // empty for a slot added since the timetable was read
    QString day;
    QString start;
    QString end;
    QString subjectId;
};

// Returns the time as sent once it fits the pattern. A missing field becomes an empty text and
// fails like a badly written one: "08:05" passes, while "8:05" and "24:00" are refused. The number
// is the slot's place in the list counted from 1, used in the message.
QString clockTime(const JsonBody &slot, const QString &field, int number)
{
    static const QRegularExpression pattern(u"^([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
    const QString time = slot.optionalText(field, 5).value_or(QString());
    if (!pattern.match(time).hasMatch())
        throw HttpError(422, u"Slot %1: '%2' must be a time written as HH:MM."_s.arg(number).arg(field));
    return time;
}

// A slot's subject by its id, else by its name among the section's subjects and those of every section.
QString subjectOf(Database &database, const QString &schoolId, const TimetableKey &key,
                  const QJsonObject &subject, int number)
{
    // An id takes precedence and any name sent with it is ignored. It must belong to the school,
    // but its section is not compared with the timetable's.
    const QString id = subject.value(u"_id"_s).toString();
    if (!id.isEmpty()) {
        if (database.scalar("SELECT COUNT(*) FROM subjects WHERE id = ? AND school_id = ?", { id, schoolId })
            == 0)
            throw HttpError(404, u"Slot %1: there is no such subject."_s.arg(number));
        return id;
    }
    const QString name = subject.value(u"subjectName"_s).toString().trimmed();
    if (name.isEmpty())
        throw HttpError(422, u"Slot %1: choose its subject."_s.arg(number));
    QStringList ids;
    // The case of ASCII letters is ignored, so "mathematics" finds "Mathematics". A subject whose
    // section_id is NULL belongs to every section.
    Statement row = database.query("SELECT id FROM subjects WHERE school_id = ? AND name = ? COLLATE NOCASE "
                                   "AND (section_id = ? OR section_id IS NULL)",
                                   { schoolId, name, key.section });
    while (row.next())
        ids.append(row.text(0));
    if (ids.isEmpty())
        throw HttpError(422, u"Slot %1: this section has no subject named %2."_s.arg(number).arg(name));
    // A section's own subject and a school-wide one can share a name. The save is refused then,
    // rather than picking whichever row came first.
    if (ids.size() > 1)
        throw HttpError(422, u"Slot %1: more than one subject is named %2."_s.arg(number).arg(name));
    return ids.first();
}

// Ends before starts and overlaps are the school's own business and are kept as sent.
QList<Slot> checkedSlots(Database &database, const QString &schoolId, const TimetableKey &key,
                         const QJsonValue &list, const QSet<QString> &existingIds)
{
    // A missing 'timeSlots' fails here as well, so leaving the field out cannot empty the week. An
    // empty list is accepted and does empty it.
    if (!list.isArray())
        throw HttpError(400, u"The field 'timeSlots' must be a list."_s);
    if (list.toArray().size() > MaxSlots)
        throw HttpError(422, u"A week holds at most %1 periods."_s.arg(MaxSlots));
    QList<Slot> slots;
    QSet<QString> seenIds;
    int number = 0;
    for (const QJsonValue &entry : list.toArray()) {
        ++number;
        if (!entry.isObject())
            throw HttpError(400, u"Each entry of 'timeSlots' must be a JSON object."_s);
        const JsonBody slot(entry.toObject());
        Slot checked;
        checked.id = slot.optionalText(u"_id"_s, MaxIdLength).value_or(QString());
        // A slot may keep an id only if this timetable already has it, and only once, since the
        // ids are inserted again as they stand. For a new timetable the set of existing ids is
        // empty, so any id sent is refused.
        if (!checked.id.isEmpty() && (!existingIds.contains(checked.id) || seenIds.contains(checked.id)))
            throw HttpError(422, u"Slot %1 does not belong to this timetable."_s.arg(number));
        // The empty id of a new slot goes in too, but the test above skips empty ids, so a week
        // can have several new slots.
        seenIds.insert(checked.id);
        checked.day = slot.optionalText(u"dayOfWeek"_s, MaxIdLength).value_or(QString());
        if (!SchoolDays.contains(checked.day))
            throw HttpError(
                422, u"Slot %1: the day must be one of %2."_s.arg(number).arg(SchoolDays.join(u", "_s)));
        checked.start = clockTime(slot, u"startTime"_s, number);
        checked.end = clockTime(slot, u"endTime"_s, number);
        // A subject that is missing or is not an object turns into an empty object here, and
        // subjectOf then answers that a subject must be chosen.
        checked.subjectId = subjectOf(database, schoolId, key, entry[u"subject"_s].toObject(), number);
        slots.append(checked);
    }
    return slots;
}

// Replaces the whole week. The version says which week the client edited: 0 for none yet.
// A replace based on an older version would silently undo somebody else's changes, so it is refused.
Reply manageTimetable(RequestContext &context)
{
    const JsonBody body = context.body();
    const TimetableKey key = checkedKey(context, body);
    const QJsonValue version = body.object().value(u"version"_s);
    // JSON numbers arrive as doubles, so whole numbers are checked by hand: 0 and 3 pass, -1 and
    // 2.5 do not. A missing version is refused too, not taken as 0.
    if (!version.isDouble() || version.toDouble() < 0 || version.toDouble() != std::floor(version.toDouble()))
        throw HttpError(422, u"The field 'version' must be the version of the timetable that was edited."_s);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    Transaction transaction(database);
    const auto found = findTimetable(database, schoolId, key);
    const qint64 current = found ? found->second : 0;
    // If two people open version 3, the first save makes it 4; the second still sends 3 and gets
    // the 409. Sending 0 for a timetable that somebody has created meanwhile fails in the same
    // way.
    if (qint64(version.toDouble()) != current)
        throw HttpError(409,
                        u"Someone else saved this timetable after you opened it. Reload it to see their "
                        u"changes, then make yours again."_s);
    // Collected before the old slots are deleted, because checkedSlots needs them to recognise the
    // ids being kept.
    QSet<QString> existingIds;
    if (found) {
        Statement row
            = database.query("SELECT id FROM timetable_slots WHERE timetable_id = ?", { found->first });
        while (row.next())
            existingIds.insert(row.text(0));
    }
    // Every slot is checked before the first write, so one bad entry refuses the whole week.
    const QList<Slot> slots
        = checkedSlots(database, schoolId, key, body.object().value(u"timeSlots"_s), existingIds);
    QString timetableId;
    if (found) {
        timetableId = found->first;
        database.execute("UPDATE timetables SET version = version + 1, updated_at = ? WHERE id = ?",
                         { isoNow(), timetableId });
        // The delete has to come before the inserts, because kept slots are written again under
        // the ids they had.
        database.execute("DELETE FROM timetable_slots WHERE timetable_id = ?", { timetableId });
    } else {
        timetableId = RecordId::make();
        database.execute(
            "INSERT INTO timetables (id, school_id, session_id, term_id, class_id, section_id, "
            "version, updated_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
            { timetableId, schoolId, key.session, key.term, key.schoolClass, key.section, isoNow() });
    }
    qint64 position = 0;
    for (const Slot &slot : slots) {
        // A slot that was there before keeps its id across saves, and a new one gets its id here.
        // The position counts from 0 in the order sent, which slotsOf gives back.
        database.execute("INSERT INTO timetable_slots (id, timetable_id, day_of_week, start_time, end_time, "
                         "subject_id, position) VALUES (?, ?, ?, ?, ?, ?, ?)",
                         { slot.id.isEmpty() ? RecordId::make() : slot.id, timetableId, slot.day, slot.start,
                           slot.end, slot.subjectId, position++ });
    }
    transaction.commit();
    // The new version is right for both branches: an update adds one to the current version, and a
    // first save goes from 0 to the 1 inserted above. The client can save again with it without
    // reloading.
    return Reply::ok({ { u"message"_s, u"Timetable saved."_s }, { u"version"_s, current + 1 } });
}

} // namespace

void registerTimetableRoutes(Router &router)
{
    // timetable takes nothing from the principal but the school, so everyone in the school gets
    // the same reply for the same four ids.
    router.get("/timetable/get", Access::signedIn().sameReplyForTheSchool(), timetable);
    router.post("/timetable/manage", Access::onlyRoles(Roles::administrators()), manageTimetable);
}
