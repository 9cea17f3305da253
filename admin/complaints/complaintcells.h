#pragma once

#include "kit/recordcolumn.h"

#include <QList>

#include <functional>

// The columns of the tickets table, built from the complaints rules.
namespace ComplaintCells {

using OpenThread = std::function<void(const QJsonObject &ticket)>;
QList<RecordColumn> columns(const OpenThread &openThread);

} // namespace ComplaintCells
