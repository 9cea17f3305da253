#pragma once

#include "core/apitypes.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the dashboard of a staff member without the school overview shows: their own
// teaching, today's registers and the newest notices, read from the lists the sync
// down prefetches. Plain functions, so the tests need no widgets.
namespace StaffDashboardRules {

// The lower-case staff type, as the sync down compares it with its role lists.
QString role(const QJsonObject &user);
// Whether the role may read the school overview; the others get their own dashboard.
bool readsSchoolOverview(const QJsonObject &user);
bool isTeacher(const QJsonObject &user);

// The query the sync down prefetches `path` with for this role, so that the offline
// cache answers the dashboard's read exactly; none when the role's prefetch leaves it out.
std::optional<QueryParams> prefetchedParams(const QJsonObject &user, const QString &path);

struct ClassTeaching
{
    QString className;
    QStringList subjects;
};

// The user's own subject allocations from a subject-class reply (section groups with
// `classes`, or bare allocations), one entry per class with its subjects, in the server's
// order. Records that name their teacher are kept only when that teacher is the user.
QList<ClassTeaching> ownTeaching(const QJsonValue &payload, const QString &staffId);
// "2 subjects in 5 classes", or empty for no teaching.
QString teachingSummary(const QList<ClassTeaching> &teaching);
qsizetype subjectCount(const QList<ClassTeaching> &teaching);

// "JSS 1 A" for each class the user takes the register of.
QStringList registerClasses(const QJsonValue &payload);
// "Monday, 14 December 2026"
QString dayLine(QDate day);

struct NoticeLine
{
    QString title;
    QString meta; // "12 Dec 2026 · School Admin"
};

// The newest `count` notices of a notification reply (`notifications` in the payload, or
// a bare list), newest first.
QList<NoticeLine> recentNotices(const QJsonValue &payload, int count);
// How many notices there are: the reply's `total` when it gives one, else those it holds.
qsizetype noticeCount(const QJsonValue &payload);

// "2025/2026", the term, or "No academic session yet" and "No active term" when unset.
QString sessionText(const std::optional<QString> &session);
QString termText(const std::optional<QString> &term);

} // namespace StaffDashboardRules
