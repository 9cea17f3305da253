#pragma once

#include "kit/recordcolumn.h"

#include <functional>

// The columns of the events table: date, event, type and the row's actions.
namespace CalendarCells {

using RowAction = std::function<void(const QJsonObject &event)>;

QList<RecordColumn> columns(const RowAction &edit, const RowAction &remove);

} // namespace CalendarCells
