#pragma once

class Database;
class SeedRandom;
struct DemoSchool;

// The demo school's registers of the last two school weeks before the day it is seeded, for
// every class, so the attendance summary's default range (the last thirty days) shows figures.
// Today's registers stay untaken, for the demo user to take.
namespace DemoAttendanceSeeder {

void seed(Database &database, SeedRandom &random, const DemoSchool &school);

} // namespace DemoAttendanceSeeder
