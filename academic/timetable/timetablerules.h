#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// What the timetable screen shows and sends, as plain functions the tests call without widgets.
namespace TimetableRules {

// The school week, in order; Saturday and Sunday are never shown or offered.
const QStringList &schoolDays();

// The four ids that name one class's week.
struct Choice
{
    QString session;
    QString term;
    QString schoolClass;
    QString section;

    bool isComplete() const;
    bool operator==(const Choice &) const = default;
};

ListRequest subjectsList(const QString &sectionId);
// The parameters in the order the offline cache keys them.
ListRequest timetableList(const Choice &choice);

// The classes offered for a section: those whose section is a record with its id; every
// class while no section is chosen.
QJsonArray classesOfSection(const QJsonArray &classes, const QString &sectionId);
// The session whose name is the school's current one, else the active one, else the first.
QString defaultSession(const QJsonArray &sessions, const std::optional<QString> &currentSession);
// The terms of one session, given by id.
QJsonArray termsOfSession(const QJsonArray &terms, const QJsonArray &sessions, const QString &sessionId);
// Among the session's terms: the school's current one, whether it holds the shown name
// ("Second Term") or the stored value ("2nd"), else the active one, else the first.
QString defaultTerm(const QJsonArray &sessionTerms, const std::optional<QString> &currentTerm);

// The week as read: its slots and the version a save must name.
struct Week
{
    QJsonArray slots;
    qint64 version = 0;
};
Week weekFrom(const QJsonArray &records);

// The positions in slots of one day's periods, by start time compared as text; periods that
// start together keep their order of addition.
QList<qsizetype> dayPositions(const QJsonArray &slots, const QString &day);
QJsonArray withoutSlot(const QJsonArray &slots, qsizetype position);
QJsonObject newSlot(const QString &day, const QString &start, const QString &end, const QString &subjectName);
QString subjectName(const QJsonObject &slot);
QString periodCountText(int count);
QString noPeriodsText(const QString &day);

// Replaces the whole week, naming the version it was read at so the server can refuse a
// save that would undo somebody else's.
WriteDescriptor saveWrite(const Choice &choice, qint64 version, const QJsonArray &slots,
                          const QString &label);
inline const QString timetablesListName = QStringLiteral("timetables");
QList<WriteKind> writeKinds();

// The week of one class as a printable page: a heading and a table of the five days.
QString printHtml(const QString &title, const QString &period, const QJsonArray &slots);

} // namespace TimetableRules
