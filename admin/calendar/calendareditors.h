#pragma once

class WriteEditors;

// The calendar's event form, opened again for writes the server refused.
namespace CalendarEditors {
void addTo(WriteEditors &editors);
} // namespace CalendarEditors
