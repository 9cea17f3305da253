#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

// What the notice board shows and sends, as plain functions the tests call without widgets.
namespace NoticeRules {

inline const QString noticesListName = QStringLiteral("notifications");
inline const QString classBroadcast = QStringLiteral("teacher-to-students");

// GET /notification with limit 100, as the sync down prefetches it; under data.notifications.
ListRequest noticesList();

struct Audience
{
    QString value;
    QString label;
};
// The chooser of the list's filter: "All Audiences" (ALL) first.
QList<Audience> filterAudiences();
// What a user may publish to: managers the school-wide audiences, everybody the class broadcast.
QList<Audience> publishAudiences(const QJsonObject &user);
// The audience preselected in the publish form.
QString defaultAudience(const QJsonObject &user);
// "Whole School", "Students", "Teachers", "Class Broadcast" or "General".
QString audienceBadge(const QString &type);

bool isManager(const QJsonObject &user);
bool canPublish(const QJsonObject &user);
// Whether the client offers edit, turn off or on, and delete; the server decides again.
bool canManage(const QJsonObject &user, const QJsonObject &notice);

// Who issued it, "School Admin" when nobody is named.
QString issuer(const QJsonObject &notice);
// The class of a class broadcast when the server named it; empty otherwise.
QString className(const QJsonObject &notice);
QString dateText(const QJsonObject &notice);
QString dateTimeText(const QJsonObject &notice);
bool isActive(const QJsonObject &notice);

struct Filter
{
    bool unreadOnly = false;
    QString search;
    QString audience = QStringLiteral("ALL");
};
// isRead tells whether the signed-in user opened a notice.
bool matches(const QJsonObject &notice, const Filter &filter, bool isRead);

// An attachment opens only from the API's own origin or over https; nothing else is handed
// to the operating system.
bool mayOpen(const QUrl &address, const QUrl &apiBaseUrl);

// The publish form's checks after the form's own (headline, message, class), in order.
QString publishProblem(const QString &audience, const QString &classId, bool fileChosen, bool offline);

WriteDescriptor publishWrite(const QString &header, const QString &message, const QString &audience,
                             const QString &classId, const QString &fileAddress);
WriteDescriptor editWrite(const QString &noticeId, const QString &header, const QString &message);
// "inactive" for an active notice, else "active".
QString toggledStatus(const QJsonObject &notice);
WriteDescriptor statusWrite(const QJsonObject &notice);
WriteDescriptor deleteWrite(const QJsonObject &notice);

QList<WriteKind> writeKinds();

} // namespace NoticeRules
