/*
 * Publishes, lists, edits, switches on or off and deletes a school's notices. What a caller may
 * see is decided in SQL, by the filter in notifications(). What they may change is decided by
 * manageableNotice(), which edit(), setStatus() and deleteNotice() call before they write.
 * publish() stores the notice and, in a second table, its author; that row later lets a teacher
 * find their switched-off broadcast and change it.
 */
#include "routes/noticeroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "routes/issueduploads.h"
#include "routes/recordlookup.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxHeaderLength = 200;
constexpr int MaxMessageLength = 10000;
constexpr int MaxAddressLength = 500;
// The filter in notifications() spells this type out in its SQL, so the two have to change
// together.
const QString ClassBroadcast = u"teacher-to-students"_s;
// The audiences publish() accepts from heads. The list filter also knows school-to-all and
// admin-to-schools, which cannot be published through this route.
const QStringList SchoolWide = { u"school-to-both"_s, u"school-to-students"_s, u"school-to-teachers"_s };
const QStringList Publishers = Roles::heads() + QStringList { u"teacher"_s };

// The classes a teacher teaches: those they are form master of and those they teach a subject in.
// `staff` is the placeholder the teacher's id is bound to.
std::string taughtClasses(const char *staff)
{
    // The placeholder is numbered, so one bound id serves both halves, and UNION drops a class
    // found in both. The argument becomes part of the SQL text, so pass only a fixed placeholder
    // such as "?3", not a value.
    return std::string("SELECT class_id FROM form_masters WHERE teacher_id = ") + staff
        + " UNION SELECT class_id FROM subject_classes WHERE teacher_id = " + staff;
}

Reply notifications(RequestContext &context)
{
    const ListQuery query = context.list(100);
    const Principal &principal = context.principal();
    // Heads see every notice, also those turned off. Other staff see the live notices meant
    // for staff, and class broadcasts to the classes they teach; a teacher also sees their
    // own broadcasts when turned off, so as to turn them back on.
    const qint64 manager = principal.hasAnyRole(Roles::heads()) ? 1 : 0;
    // Shared by the page query and the count, so that the total matches what the caller can page
    // through. ?1 is the school, ?2 the flag for heads and ?3 the staff member; with ?2 at 1 the
    // remaining conditions no longer matter. A school-to-students notice is in neither of the
    // other branches, so only heads see it here.
    const std::string filter
        = std::string("WHERE school_id = ?1 AND (?2 = 1 "
                      "OR (status = 'active' AND notification_type IN "
                      "('school-to-both', 'school-to-all', 'school-to-teachers', 'admin-to-schools')) "
                      "OR (notification_type = 'teacher-to-students' AND (id IN "
                      "(SELECT notice_id FROM notice_authors WHERE staff_id = ?3) "
                      "OR (status = 'active' AND target_class_id IN (")
        + taughtClasses("?3") + ")))))";
    const auto [limitSlot, offsetSlot] = std::pair { qint64(query.limit), qint64(query.offset()) };
    Database &database = context.database();
    RecordLookup lookup(database, principal.schoolId());
    QJsonArray items;
    // The paging values take ?4 and ?5 because the filter already uses the first three. The id in
    // the ordering keeps notices with the same creation time in a fixed order across pages.
    Statement row = database.query(
        "SELECT id, header, message, notification_type, target_class_id, status, sender, file_url, "
        "created_at FROM notifications "
            + filter + " ORDER BY created_at DESC, id LIMIT ?4 OFFSET ?5",
        { principal.schoolId(), manager, principal.staffId(), limitSlot, offsetSlot });
    while (row.next()) {
        QJsonObject notice { { u"_id"_s, row.text(0) },      { u"header"_s, row.text(1) },
                             { u"message"_s, row.text(2) },  { u"notificationType"_s, row.text(3) },
                             { u"status"_s, row.text(5) },   { u"from"_s, row.text(6) },
                             { u"createdAt"_s, row.text(8) } };
        if (!row.isNull(4)) {
            // If the lookup finds no such class, toObject() turns its null into an empty object,
            // and the notice is still listed.
            QJsonObject target = lookup.schoolClass(row.text(4)).toObject();
            target.insert(u"className"_s, RecordLookup::classLabel(target));
            notice.insert(u"targetClass"_s, target);
        }
        // A notice without an attachment has no fileUrl field at all, rather than an empty one.
        if (!row.isNull(7))
            notice.insert(u"fileUrl"_s, row.text(7));
        items.append(notice);
    }
    const qint64 total = database.scalar("SELECT COUNT(*) FROM notifications " + filter,
                                         { principal.schoolId(), manager, principal.staffId() });
    return Reply::ok({ { u"data"_s,
                         QJsonObject { { u"notifications"_s, items },
                                       { u"total"_s, total },
                                       { u"page"_s, query.page },
                                       { u"limit"_s, query.limit } } } });
}

// Uses the same subquery as the list filter, so a teacher can send broadcasts to exactly those
// classes whose active broadcasts they can read.
bool teaches(Database &database, const QString &staffId, const QString &classId)
{
    return database.scalar("SELECT COUNT(*) FROM (" + taughtClasses("?1") + ") WHERE class_id = ?2",
                           { staffId, classId })
        > 0;
}

// publish() copies this name into the notice, so a later change of the staff record does not alter
// the sender shown. An unknown id gives an empty name.
QString fullNameOf(Database &database, const QString &staffId)
{
    Statement row = database.query("SELECT first_name, surname FROM staff WHERE id = ?", { staffId });
    return row.next() ? row.text(0) + u' ' + row.text(1) : QString();
}

struct Notice
{
    QString type;
    QString createdBy;
};

Notice loadNotice(Database &database, const QString &schoolId, const QString &id)
{
    // The LEFT JOIN keeps a notice that has no author row. With an inner join it would be answered
    // as not found, even to the heads.
    Statement row = database.query(
        "SELECT n.notification_type, a.staff_id FROM notifications n LEFT JOIN notice_authors a "
        "ON a.notice_id = n.id WHERE n.id = ? AND n.school_id = ?",
        { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such notice."_s);
    return { row.text(0), row.text(1) };
}

// Heads manage every notice of the school; a teacher only the class broadcasts they published.
// Notices from the platform are nobody's to change here.
Notice manageableNotice(RequestContext &context)
{
    const Principal &principal = context.principal();
    const Notice notice = loadNotice(context.database(), principal.schoolId(), context.pathPart(1));
    // This has to come before the test for heads, which would otherwise let them change a notice
    // from the platform.
    if (notice.type == u"admin-to-schools"_s)
        throw HttpError(403, u"Notices from the service cannot be changed by the school."_s);
    if (principal.hasAnyRole(Roles::heads()))
        return notice;
    // Being the author is not enough: a school-wide notice stays closed to its author once they
    // are no longer one of the heads.
    if (notice.type == ClassBroadcast && notice.createdBy == principal.staffId())
        return notice;
    throw HttpError(403, u"Only the heads, or the teacher who published it, may change this notice."_s);
}

// Used for publishing and editing alike, so an edit cannot blank a notice. A text of nothing but
// spaces is empty after trimming and is refused.
std::pair<QString, QString> readText(const JsonBody &body)
{
    const QString header = body.optionalText(u"header"_s, MaxHeaderLength).value_or(QString()).trimmed();
    const QString message = body.optionalText(u"message"_s, MaxMessageLength).value_or(QString()).trimmed();
    if (header.isEmpty() || message.isEmpty())
        throw HttpError(422, u"A headline and a message are required."_s);
    return { header, message };
}

Reply publish(RequestContext &context)
{
    const JsonBody body = context.body();
    const auto [header, message] = readText(body);
    const Principal &principal = context.principal();
    Database &database = context.database();
    const QString type = body.optionalText(u"notificationType"_s, MaxHeaderLength).value_or(QString());
    // Stays null for the school-wide audiences, and the list then leaves out targetClass.
    SqlValue targetClass = nullptr;
    if (SchoolWide.contains(type)) {
        if (!principal.hasAnyRole(Roles::heads()))
            throw HttpError(403, u"Only the heads may publish notices to the whole school."_s);
    } else if (type == ClassBroadcast) {
        const QString classId = body.optionalText(u"targetClass"_s, MaxHeaderLength).value_or(QString());
        if (classId.isEmpty())
            throw HttpError(422, u"A target class is required for class-specific broadcasts."_s);
        // The lookup is bound to the caller's school, so a class of another school counts as
        // missing. It also covers heads, who skip the teaching test below.
        if (RecordLookup(database, principal.schoolId()).schoolClass(classId).isNull())
            throw HttpError(404, u"There is no such class."_s);
        if (!principal.hasAnyRole(Roles::heads()) && !teaches(database, principal.staffId(), classId))
            throw HttpError(403, u"You can only send a class broadcast to a class you teach."_s);
        targetClass = classId;
    } else {
        throw HttpError(422,
                        u"The audience must be one of: %1."_s.arg(
                            (SchoolWide + QStringList { ClassBroadcast }).join(u", "_s)));
    }
    SqlValue file = nullptr;
    if (const QString address = body.optionalText(u"file"_s, MaxAddressLength).value_or(QString());
        !address.isEmpty()) {
        // Any accepted upload will do here, including a PDF, which is why the check is issuedTo()
        // and not the one for pictures.
        if (!IssuedUploads::issuedTo(database, principal.schoolId(), address))
            throw HttpError(422, u"The attachment must be a file uploaded to this school."_s);
        file = address;
    }
    const QString id = RecordId::make();
    database.execute("INSERT INTO notifications (id, school_id, header, message, notification_type, "
                     "target_class_id, status, sender, file_url, created_at) "
                     "VALUES (?, ?, ?, ?, ?, ?, 'active', ?, ?, ?)",
                     { id, principal.schoolId(), header, message, type, targetClass,
                       fullNameOf(database, principal.staffId()), file, isoNow() });
    database.execute("INSERT INTO notice_authors (notice_id, staff_id) VALUES (?, ?)",
                     { id, principal.staffId() });
    return Reply::created(
        { { u"message"_s, u"Notice published."_s }, { u"data"_s, QJsonObject { { u"_id"_s, id } } } });
}

Reply edit(RequestContext &context)
{
    // Called for the exceptions it throws; the notice it returns is not needed. Only the headline
    // and the message are replaced below, while audience, class, attachment and sender stay as
    // published.
    manageableNotice(context);
    const auto [header, message] = readText(context.body());
    context.database().execute(
        "UPDATE notifications SET header = ?, message = ? WHERE id = ? AND school_id = ?",
        { header, message, context.pathPart(1), context.principal().schoolId() });
    return Reply::ok({ { u"message"_s, u"Notice updated."_s } });
}

Reply setStatus(RequestContext &context)
{
    manageableNotice(context);
    // The status travels in the query string; a queued repeat sends no body at all.
    const QString status = context.parameter("status");
    // The list filter compares with the exact text 'active', so any other spelling stored here
    // would hide the notice from staff it is meant for.
    if (status != u"active"_s && status != u"inactive"_s)
        throw HttpError(422, u"The status must be active or inactive."_s);
    context.database().execute("UPDATE notifications SET status = ? WHERE id = ? AND school_id = ?",
                               { status, context.pathPart(1), context.principal().schoolId() });
    return Reply::ok(
        { { u"message"_s, status == u"active"_s ? u"Notice turned on."_s : u"Notice turned off."_s } });
}

Reply deleteNotice(RequestContext &context)
{
    // Has to run before the DELETE, which itself checks only the id and the school, not who is
    // asking.
    manageableNotice(context);
    context.database().execute("DELETE FROM notifications WHERE id = ? AND school_id = ?",
                               { context.pathPart(1), context.principal().schoolId() });
    return Reply::ok({ { u"message"_s, u"Notice deleted."_s } });
}

} // namespace

void registerNoticeRoutes(Router &router)
{
    // Open to everyone signed in, because the filter in notifications() narrows the list for each
    // caller.
    router.get("/notification", Access::signedIn(), notifications);
    router.post("/notification", Access::onlyRoles(Publishers), publish);
    // The role only lets a caller reach the handler. Whether a teacher may change this particular
    // notice is settled by manageableNotice().
    router.put(R"(/notification/([^/]+))", Access::onlyRoles(Publishers), edit);
    router.patch(R"(/notification/([^/]+))", Access::onlyRoles(Publishers), setStatus);
    router.remove(R"(/notification/([^/]+))", Access::onlyRoles(Publishers), deleteNotice);
}
