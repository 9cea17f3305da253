#pragma once

#include "seed/demoschool.h"

class Database;

// Admission cycles of the demo school with the applications parents sent into them: one
// cycle taking applications for the rest of the session, with candidates at every stage, last
// year's closed cycle, and a draft.
namespace DemoAdmissionSeeder {

void seed(Database &database, const DemoSchool &school);

} // namespace DemoAdmissionSeeder
