#pragma once

#include "people/students/studentsrules.h"

struct WriteOutcome;
class SchoolStore;
class SignInDetailsDialog;
class WriteNotice;

// What follows an enrolment the form sent or kept, wherever it was made (the directory, an
// accepted application): the dashboard counts the new student at once, and the new sign-in
// details are handed over, or the notice says they will be once the enrolment is sent.
namespace EnrolmentOutcome {

inline const QString loginLabel = QStringLiteral("Reg. number");

void show(const WriteOutcome &outcome, const StudentsRules::Enrolment &values, SchoolStore &school,
          WriteNotice &notice, SignInDetailsDialog &handOver);

} // namespace EnrolmentOutcome
