#pragma once

#include "seed/demoschool.h"

class Database;
class SeedRandom;

// The current term's score sheets of the secondary classes, filled in, and the results
// generated from them, so that the score sheet, the results list and the report cards look full.
namespace DemoScoreSeeder {

void seed(Database &database, SeedRandom &random, const DemoSchool &school);

} // namespace DemoScoreSeeder
