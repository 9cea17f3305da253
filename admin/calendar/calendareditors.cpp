/*
 * Registers how a refused calendar write is opened again in the event form and sent anew. For both
 * kinds, the refused body is turned back into form fields, the dialog is filled, and a fresh write
 * is built from what the user leaves in it.
 */
#include "admin/calendar/calendareditors.h"

#include "admin/calendar/calendarrules.h"
#include "admin/calendar/eventdialog.h"
#include "kit/writeeditors.h"

using namespace Qt::StringLiterals;

namespace {

// The reverse of building the body. A start day that can't be read becomes a null date, while the
// end day stays optional, so an event without one remains so.
CalendarRules::EventFields eventSent(const QJsonObject &sent)
{
    return { sent.value("title"_L1).toString(), sent.value("description"_L1).toString(),
             sent.value("category"_L1).toString(),
             CalendarRules::calendarDay(sent.value("startDate"_L1)).value_or(QDate()),
             CalendarRules::calendarDay(sent.value("endDate"_L1)) };
}

} // namespace

namespace CalendarEditors {

void addTo(WriteEditors &editors)
{
    const auto make = [](QWidget *host) { return new EventDialog(host); };
    editors.add<EventDialog>(
        u"calendar.add"_s, make,
        [](EventDialog &dialog, const WriteEditors::Refused &refused) {
            dialog.fill({}, eventSent(refused.payload));
        },
        [](const EventDialog &dialog, const WriteEditors::Refused &) {
            return CalendarRules::addWrite(dialog.values());
        });
    editors.add<EventDialog>(
        u"calendar.edit"_s, make,
        [](EventDialog &dialog, const WriteEditors::Refused &refused) {
            // The record id goes into the dialog here because the step below reads it back through
            // eventId() to address the same event.
            dialog.fill(refused.recordId, eventSent(refused.payload));
        },
        [](const EventDialog &dialog, const WriteEditors::Refused &) {
            return CalendarRules::editWrite(dialog.eventId(), dialog.values());
        });
}

} // namespace CalendarEditors
