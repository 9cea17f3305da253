#pragma once

#include "seed/demoschool.h"

class Database;
class SeedRandom;

// The school's campuses, with its students and staff spread over them, and a month of
// its activity log: the sign-ins and writes of its staff, a few of them refused.
class DemoAdminSeeder final
{
public:
    DemoAdminSeeder(Database &database, SeedRandom &random, const DemoSchool &school);

    void seed();

private:
    void addBranches();
    void addActivity();

    Database &m_database;
    SeedRandom &m_random;
    const DemoSchool &m_school;
};
