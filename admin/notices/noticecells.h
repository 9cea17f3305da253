#pragma once

#include "kit/recordcolumn.h"

#include <functional>

// The columns of the notice list: the unread dot, the notice itself and its date.
namespace NoticeCells {

QList<RecordColumn> columns(const std::function<bool(const QJsonObject &notice)> &isRead);

} // namespace NoticeCells
