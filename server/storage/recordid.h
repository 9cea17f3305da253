#pragma once

#include <QString>

// Record identifiers: 24 lower-case hex digits, the shape the client's records carry in `_id`.
namespace RecordId {

QString make();

} // namespace RecordId
