#pragma once

#include <QJsonObject>

class RecordLookup;
class Statement;

// The subject record as the client reads it (the subject list and the replies of its writes).
namespace SubjectRecord {

// The columns fromRow() reads, in order; select them from `subjects`.
extern const char *const Columns;

QJsonObject fromRow(const Statement &row, RecordLookup &lookup);

} // namespace SubjectRecord
