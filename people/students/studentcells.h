#pragma once

#include "kit/recordcolumn.h"

#include <QList>

#include <functional>

// The directory's columns: the student, registration number, class, gender, guardian,
// status pill and row actions.
namespace StudentCells {

struct RowActions
{
    std::function<void(const QJsonObject &)> profile;
    std::function<void(const QJsonObject &)> edit;
    std::function<void(const QJsonObject &)> resetPassword;
    std::function<void(const QJsonObject &)> toggleStatus;
};

QList<RecordColumn> columns(const RowActions &actions);

} // namespace StudentCells
