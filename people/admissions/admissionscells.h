#pragma once

#include "kit/recordcolumn.h"

#include <functional>

// The columns of the two tables of the admissions screen.
namespace AdmissionsCells {

using RowAction = std::function<void(const QJsonObject &record)>;

struct CycleActions
{
    RowAction viewApplicants;
    RowAction toggleStatus;
};
QList<RecordColumn> cycleColumns(const CycleActions &actions);

struct ApplicantActions
{
    RowAction viewDossier;
    RowAction printLetter;
};
QList<RecordColumn> applicantColumns(const ApplicantActions &actions);

} // namespace AdmissionsCells
