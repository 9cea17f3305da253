#pragma once

#include "kit/recordcolumn.h"

#include <QList>

#include <functional>

class QWidget;

// The columns of the subjects screen's tables and the cards of a teacher's allocations.
namespace SubjectsCells {

using RowAction = std::function<void(const QJsonObject &record)>;

QList<RecordColumn> subjectColumns(const RowAction &edit, const RowAction &toggleStatus);
QList<RecordColumn> allocationColumns(const RowAction &enterMarks);
QWidget *teachingCard(const QJsonObject &allocation, const RowAction &openSheet, QWidget *parent);

} // namespace SubjectsCells
