#pragma once

#include <QJsonObject>

class Statement;

// The staff record as the client reads it (sign-in, /staff/me, the staff directory).
namespace StaffRecord {

// The columns fromRow() reads, in order; select them from `staff`.
extern const char *const Columns;

QJsonObject fromRow(const Statement &row);

} // namespace StaffRecord
