#pragma once

#include "people/students/studentsrules.h"

struct WriteOutcome;
class SchoolStore;
class SignInDetailsDialog;

// What follows an enrolment the form sent or kept, wherever it was made (the directory, an
// accepted application): the dashboard counts the new student at once, and the new sign-in
// details are handed over, or the notice (queuedText, given to the write) says they will be
// once the enrolment is sent.
namespace EnrolmentOutcome {

inline const QString loginLabel = QStringLiteral("Reg. number");
inline const QString queuedText = QStringLiteral(
    "Saved on this computer. The student is enrolled when you are back online; the sign-in details "
    "will then be shown here, once.");

void show(const WriteOutcome &outcome, const StudentsRules::Enrolment &values, SchoolStore &school,
          SignInDetailsDialog &handOver);

} // namespace EnrolmentOutcome
