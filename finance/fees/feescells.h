#pragma once

#include "kit/recordcolumn.h"

#include <QJsonObject>
#include <QList>

#include <functional>

// The columns of the transactions and schedules tables.
namespace FeesCells {

using RowAction = std::function<void(const QJsonObject &record)>;

QList<RecordColumn> transactionColumns(const RowAction &openReceipt);
QList<RecordColumn> scheduleColumns(const RowAction &showDetails);

} // namespace FeesCells
