#pragma once

#include "core/apitypes.h"
#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the attendance screen shows and sends, as plain functions the tests call without widgets.
namespace AttendanceRules {

// A mark of the register: the value the server keeps, the button's label, its colour when chosen.
struct Status
{
    QString value;
    QString label;
    QColor colour;
};
// Present, late, absent, excused: the order of the buttons.
const QList<Status> &statuses();

// The computer's calendar day at `now`: a register is filed under the day the class sits, which
// west or east of UTC is not always the UTC day.
QDate today(const QDateTime &now = QDateTime::currentDateTime());
// The summary proposed on opening: today and the 29 days before it.
std::pair<QDate, QDate> defaultRange(const QDate &today);
QString isoDate(const QDate &date);

// Heads, the admin officer and the universal director keep every class's register.
bool seesAllClasses(const QJsonObject &user);
// The classes offered: the school's for those who see them all, else the caller's own.
ListRequest classesList(bool allClasses);
// The classes of a reply: groups' classes in order, and classes sent bare.
QJsonArray classesOf(const QJsonArray &records);
QString classLabel(const QJsonObject &schoolClass);

// The register as the screen holds it.
struct Register
{
    QJsonArray lines; // studentId, name, registrationNumber, status
    bool taken = false;
    // The latest save of the register the copy shows; what a save from it builds on.
    std::optional<QString> updatedAt;
    // Served from the offline cache, or built from the cached students.
    bool fromOfflineCache = false;
    bool builtOffline = false;
    std::optional<QDateTime> cachedAt;
};

QueryParams registerParams(const QString &classId, const QDate &date);
// The server's register when it is for this class and day; none when the reply is another's.
std::optional<Register> registerFrom(const ApiReply &reply, const QString &classId, const QDate &date);
// The register of a class built from the cached students: those with an active enrolment in it,
// in the list's order, none marked.
Register offlineRegister(const QJsonArray &students, const QString &classId);
// The cached student list the offline register is built from, with the sync down's parameters.
ListRequest studentsList();

// The marks a register came with, by student id.
QHash<QString, QString> marksOf(const QJsonArray &lines);
// "Register not taken yet for this day. · 3 present · 0 late · 1 absent · 0 excused"
QString statusLine(bool taken, const QHash<QString, QString> &marks);
// Lines without a mark.
int unmarked(const QJsonArray &lines, const QHash<QString, QString> &marks);
// The problem that keeps the register from being saved; empty when it may be.
QString saveProblem(const QJsonArray &lines, const QHash<QString, QString> &marks);

// The save, carrying the copy it was made from so the server can refuse it when somebody else
// took or changed the register since.
WriteDescriptor saveWrite(const QString &classId, const QString &classLabel, const QDate &date,
                          const QJsonArray &lines, const QHash<QString, QString> &marks, bool baseTaken,
                          const std::optional<QString> &baseUpdatedAt);
// The marks a save sent, by student id.
QHash<QString, QString> sentMarks(const QJsonObject &payload);

// How the register's save looks while it waits.
QList<WriteKind> writeKinds();
inline const QString registerKindName = QStringLiteral("attendance.register");
inline const QString registersListName = QStringLiteral("attendance registers");

QueryParams summaryParams(const QString &classId, const QDate &from, const QDate &to);
// The summary's lines when the reply is this class's over this range; none when it is another's.
std::optional<QJsonArray> summaryFrom(const ApiReply &reply, const QString &classId, const QDate &from,
                                      const QDate &to);
// "66.7%", one decimal, half away from zero; "—" when there is nothing to rate.
QString rateText(const QJsonValue &rate);
QString countText(const QJsonObject &line, const QString &status);

} // namespace AttendanceRules
