#pragma once

#include "kit/recordcolumn.h"

#include <functional>

// The columns of the stock register's table.
namespace InventoryCells {

struct RowActions
{
    std::function<void(const QJsonObject &item)> restock;
    std::function<void(const QJsonObject &item)> issue;
    std::function<void(const QJsonObject &item)> edit;
    std::function<void(const QJsonObject &item)> remove;
};

QList<RecordColumn> columns(const RowActions &actions);

} // namespace InventoryCells
