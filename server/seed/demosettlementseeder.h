#pragma once

class Database;
class SeedRandom;
struct DemoSchool;

// The demo school's settlement bank accounts, registered by its director.
namespace DemoSettlementSeeder {

void seed(Database &database, SeedRandom &random, const DemoSchool &school);

} // namespace DemoSettlementSeeder
