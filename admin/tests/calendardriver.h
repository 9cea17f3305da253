#pragma once

#include <QDate>
#include <QString>

#include <optional>

class CalendarPage;

// Drives the school calendar as a user would: fills and saves the event dialog, finds
// rows and deletes them.
namespace CalendarDriver {

// Waits until the list is not being read; false after the time-out.
bool settle(const CalendarPage &page);
// Fills the open event dialog; an empty end date is left empty.
void fill(CalendarPage &page, const QString &title, const QString &category, const QDate &start,
          const std::optional<QDate> &end, const QString &details = {});
void save(CalendarPage &page);
// The row whose event column shows this title, or -1.
int rowWith(const CalendarPage &page, const QString &title);
// Presses the row's bin button and answers the question with Delete.
void remove(CalendarPage &page, int row);
void edit(CalendarPage &page, int row);
// Waits until the open form closed, or shows a problem; false after the time-out.
bool saveDone(const CalendarPage &page);

} // namespace CalendarDriver
