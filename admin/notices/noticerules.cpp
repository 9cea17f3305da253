/*
 * Turns notice records, kept as plain JSON, into what the board shows, what a user may do with
 * them, and the requests that change them. The functions keep no changing state, so a result
 * depends on the arguments and, for dates, on the computer's locale and time zone. A record passes
 * matches() to be listed and canManage() before its actions are offered; a write function then
 * packs method, path, body and display values into a WriteDescriptor. writeKinds() describes the
 * same four requests by method and path, so a method or path changed in a write function must be
 * changed there too.
 */
#include "admin/notices/noticerules.h"

#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace NoticeRules {

namespace {

// A missing field, a null or a value that is not a string gives an empty string, so callers test
// isEmpty() and need no separate check for absence.
QString text(const QJsonObject &record, const char *field)
{
    return record.value(QLatin1String(field)).toString();
}

// Lower case here lets the callers compare with lower-case literals: "Director" and "DIRECTOR"
// both count as "director".
QString role(const QJsonObject &user)
{
    return text(user, "staffType").toLower();
}

// Converted to local time before a date is taken from it: a notice of 23:30 UTC belongs to the
// next day for a reader one hour ahead. Text that does not parse gives an invalid QDateTime, which
// dateText() and dateTimeText() turn into an empty string.
QDateTime createdAt(const QJsonObject &notice)
{
    return QDateTime::fromString(text(notice, "createdAt"), Qt::ISODateWithMs).toLocalTime();
}

// The headline (and a new status) travel beside the write only for the user's eyes while it waits.
QJsonObject snapshot(const QJsonObject &notice, const QString &status = {})
{
    QJsonObject shown { { u"header"_s, text(notice, "header") } };
    // A deletion passes no status, and the key is then left out rather than stored empty.
    if (!status.isEmpty())
        shown.insert(u"status"_s, status);
    return shown;
}

} // namespace

ListRequest noticesList()
{
    return {
        u"/notification"_s, { { u"limit"_s, 100 } }, u"notifications"_s, u"Failed to load notifications."_s
    };
}

QList<Audience> filterAudiences()
{
    return { { u"ALL"_s, u"All Audiences"_s },
             { u"school-to-both"_s, u"Whole School"_s },
             { u"school-to-students"_s, u"Students Only"_s },
             { u"school-to-teachers"_s, u"Teachers Only"_s },
             { classBroadcast, u"Class Broadcast"_s } };
}

bool isManager(const QJsonObject &user)
{
    static const QStringList heads { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s };
    // The flag makes a manager of a user whatever the staff type says. Only a JSON true counts;
    // toBool() turns a missing value, a number or the string "true" into false.
    return heads.contains(role(user)) || user.value("isUniversalDirector"_L1).toBool();
}

bool canPublish(const QJsonObject &user)
{
    return isManager(user) || role(user) == u"teacher"_s;
}

QList<Audience> publishAudiences(const QJsonObject &user)
{
    QList<Audience> audiences;
    // An empty user object, as the page passes when nobody is signed in, is no manager and gets
    // the class broadcast alone. canPublish() is the check that keeps the publish button from such
    // a user.
    if (isManager(user)) {
        audiences = { { u"school-to-both"_s, u"Whole School (Students & Staff)"_s },
                      { u"school-to-students"_s, u"Students Only"_s },
                      { u"school-to-teachers"_s, u"Teachers & Staff Only"_s } };
    }
    audiences.append({ classBroadcast, u"Class Specific Broadcast"_s });
    return audiences;
}

// Must return a value that publishAudiences() lists for the same user, because the publish dialog
// looks it up there to preselect it.
QString defaultAudience(const QJsonObject &user)
{
    return isManager(user) ? u"school-to-both"_s : classBroadcast;
}

QString audienceBadge(const QString &type)
{
    if (type == u"school-to-both"_s || type == u"school-to-all"_s)
        return u"Whole School"_s;
    if (type == u"school-to-students"_s)
        return u"Students"_s;
    if (type == u"school-to-teachers"_s)
        return u"Teachers"_s;
    if (type == classBroadcast)
        return u"Class Broadcast"_s;
    // Types without a badge of their own end here, "admin-to-schools" among them.
    return u"General"_s;
}

bool canManage(const QJsonObject &user, const QJsonObject &notice)
{
    const QString type = text(notice, "notificationType");
    // Tested before the role, so that even a manager gets no actions on a notice that came from
    // above the school.
    if (type == u"admin-to-schools"_s)
        return false;
    // Managers may change the remaining types; a teacher only class broadcasts. A teacher looking
    // at a "school-to-students" notice gets false.
    return isManager(user) || (role(user) == u"teacher"_s && type == classBroadcast);
}

QString issuer(const QJsonObject &notice)
{
    const QString from = text(notice, "from");
    return from.isEmpty() ? u"School Admin"_s : from;
}

QString className(const QJsonObject &notice)
{
    // Each step falls back to an empty value, so a targetClass that is missing or holds just an id
    // string instead of an object gives an empty name.
    return notice.value("targetClass"_L1).toObject().value("className"_L1).toString();
}

QString dateText(const QJsonObject &notice)
{
    const QDateTime when = createdAt(notice);
    return when.isValid() ? QLocale().toString(when.date(), QLocale::ShortFormat) : QString();
}

QString dateTimeText(const QJsonObject &notice)
{
    const QDateTime when = createdAt(notice);
    return when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : QString();
}

bool isActive(const QJsonObject &notice)
{
    return text(notice, "status") == u"active"_s;
}

// The three conditions must all hold; an empty search or the audience "ALL" switches its condition
// off. With the search "fee" and the audience "school-to-students", a students' notice headed
// "School FEES" matches, while the same notice sent to teachers does not.
bool matches(const QJsonObject &notice, const Filter &filter, bool isRead)
{
    if (filter.unreadOnly && isRead)
        return false;
    if (filter.audience != u"ALL"_s && text(notice, "notificationType") != filter.audience)
        return false;
    // Both sides are put in lower case, which makes the search ignore case. The text is not
    // trimmed, so a space typed at the end is searched for too.
    const QString wanted = filter.search.toLower();
    return wanted.isEmpty() || text(notice, "header").toLower().contains(wanted)
        || text(notice, "message").toLower().contains(wanted);
}

bool mayOpen(const QUrl &address, const QUrl &apiBaseUrl)
{
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    if (address.scheme() == u"https"_s)
        return true;
    // Past the https test, scheme, host and port must all equal the API's. A port left out counts
    // as the scheme's default: with an http API on port 3000, an http address on the same host
    // without a port counts as 80 and is refused.
    return address.scheme() == apiBaseUrl.scheme() && address.host() == apiBaseUrl.host()
        && address.port(address.scheme() == u"https"_s ? 443 : 80)
        == apiBaseUrl.port(apiBaseUrl.scheme() == u"https"_s ? 443 : 80);
}

// Returns the first problem found, or an empty string when the notice may go out. Being offline
// stops only a notice with a file, since the file has to be uploaded before the write exists; a
// notice of text alone can wait in the queue.
QString publishProblem(const QString &audience, const QString &classId, bool fileChosen, bool offline)
{
    if (audience == classBroadcast && classId.isEmpty())
        return u"A target class is required for class-specific broadcasts."_s;
    if (fileChosen && offline)
        return u"Attachments need an internet connection. Remove the file or try again when online."_s;
    return {};
}

WriteDescriptor publishWrite(const QString &header, const QString &message, const QString &audience,
                             const QString &classId, const QString &fileAddress)
{
    QJsonObject payload { { u"header"_s, header.trimmed() },
                          { u"message"_s, message.trimmed() },
                          { u"notificationType"_s, audience } };
    // The dialog keeps its class choice while the chooser is hidden, so classId may be filled for
    // a school-wide notice as well. It goes into the body for a class broadcast only.
    if (audience == classBroadcast)
        payload.insert(u"targetClass"_s, classId);
    // This is the address the upload returned, not a path on this computer. Without a file the key
    // is absent.
    if (!fileAddress.isEmpty())
        payload.insert(u"file"_s, fileAddress);
    return { u"general"_s, u"CREATE"_s, "POST", u"/notification"_s, payload, std::nullopt, {} };
}

// The body already carries the new headline, so no snapshot is added for display, unlike in
// statusWrite() and deleteWrite().
WriteDescriptor editWrite(const QString &noticeId, const QString &header, const QString &message)
{
    return { u"general"_s,
             u"UPDATE"_s,
             "PUT",
             u"/notification/"_s + noticeId,
             QJsonObject { { u"header"_s, header.trimmed() }, { u"message"_s, message.trimmed() } },
             noticeId,
             {} };
}

QString toggledStatus(const QJsonObject &notice)
{
    // A status other than "active", a missing one included, counts as off, so toggling such a
    // notice turns it on.
    return isActive(notice) ? u"inactive"_s : u"active"_s;
}

// Expects the notice as it was before the change, because the new status is worked out from the
// old one. An active notice gives a path ending in "?status=inactive" and a snapshot with the same
// status.
WriteDescriptor statusWrite(const QJsonObject &notice)
{
    const QString id = text(notice, "_id");
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/notification/%1?status=%2"_s.arg(id, toggledStatus(notice)),
             QJsonValue::Undefined,
             id,
             snapshot(notice, toggledStatus(notice)) };
}

WriteDescriptor deleteWrite(const QJsonObject &notice)
{
    const QString id = text(notice, "_id");
    return { u"general"_s,          u"DELETE"_s, "DELETE",        u"/notification/"_s + id,
             QJsonValue::Undefined, id,          snapshot(notice) };
}

QList<WriteKind> writeKinds()
{
    // Has no captures and is copied into the lambdas below, which live on in the returned list
    // after this function ends.
    const auto header
        = [](const QJsonObject &values) { return values.value("header"_L1).toString().trimmed(); };
    const QHash<QString, QString> labels { { u"header"_s, u"Headline"_s },
                                           { u"message"_s, u"Message"_s },
                                           { u"notificationType"_s, u"Target Audience"_s },
                                           { u"targetClass"_s, u"Target Class"_s },
                                           { u"file"_s, u"Attachment"_s } };
    // Edit and status change share a path pattern and differ only by method, PUT against PATCH, so
    // the method is what tells them apart.
    return {
        { u"notice.publish"_s, "POST", u"/notification"_s, noticesListName, WaitingAction::Create,
          [header](const QJsonObject &v) -> QString { return u"Publish "_s + header(v); },
          [header](const QJsonObject &v) -> QString { return header(v); }, labels },
        { u"notice.edit"_s, "PUT", u"/notification/*"_s, noticesListName, WaitingAction::Change,
          [header](const QJsonObject &v) -> QString { return u"Change notice "_s + header(v); }, nullptr,
          labels },
        { u"notice.status"_s, "PATCH", u"/notification/*"_s, noticesListName, WaitingAction::Change,
          [header](const QJsonObject &v) -> QString {
              // The status read here is the new one that statusWrite() put into the snapshot.
              // Turning off the active notice "Sports Day" stores "inactive" and reads "Turn off
              // notice Sports Day".
              return (v.value("status"_L1).toString() == u"inactive"_s ? u"Turn off notice "_s
                                                                       : u"Turn on notice "_s)
                  + header(v);
          } },
        { u"notice.delete"_s, "DELETE", u"/notification/*"_s, noticesListName, WaitingAction::Delete,
          [header](const QJsonObject &v) -> QString { return u"Delete notice "_s + header(v); } },
    };
}

} // namespace NoticeRules
