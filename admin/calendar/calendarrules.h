#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the school calendar shows and sends, as plain functions the tests call without widgets.
namespace CalendarRules {

inline constexpr int maxTitleLength = 120;
inline constexpr int maxDetailsLength = 500;
inline const QString eventsListName = QStringLiteral("calendar");

// GET /calendar without parameters, as the sync down prefetches it.
ListRequest eventsList();

struct Category
{
    QString value;
    QString label;
};
// In the order of the chooser; "event" is the default.
QList<Category> categories();
// The label of a stored category; a value outside the list shows as it is.
QString categoryLabel(const QString &category);

// The calendar day a stored date names: the year-month-day written before any time, taken as
// written and never moved by a time zone. None for an empty or unreadable value.
std::optional<QDate> calendarDay(const QJsonValue &stored);
// "Mon, 5 Jan 2026", in the computer's language.
QString displayDate(const QDate &day);
// The "Date" cell: the start, or "start – end" when the event ends on another day.
QString dateText(const QJsonObject &event);

// The dialog's one check: the problem to show, or empty when the event may be sent.
QString formProblem(const QString &title, const std::optional<QDate> &start, const std::optional<QDate> &end);

struct EventFields
{
    QString title;
    QString description;
    QString category;
    QDate start;
    std::optional<QDate> end;
};
QJsonObject payload(const EventFields &fields);
WriteDescriptor addWrite(const EventFields &fields);
WriteDescriptor editWrite(const QString &eventId, const EventFields &fields);
WriteDescriptor deleteWrite(const QString &eventId, const QString &title);

QList<WriteKind> writeKinds();

} // namespace CalendarRules
