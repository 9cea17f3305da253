#pragma once

#include "kit/recordcolumn.h"

#include <QHash>
#include <QList>

#include <functional>

// The columns of the register and of the summary.
namespace AttendanceCells {

// Reads the mark of a student and sets it when one of the four buttons is pressed.
struct Marking
{
    std::function<QString(const QString &studentId)> mark;
    std::function<void(const QString &studentId, const QString &status)> setMark;
};

// Student, Reg. No. and the four status buttons (the one of the student's mark checked).
QList<RecordColumn> registerColumns(const Marking &marking);
// Student (name over registration number), the four counts and the rate.
QList<RecordColumn> summaryColumns();

} // namespace AttendanceCells
