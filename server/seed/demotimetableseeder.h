#pragma once

#include "seed/demoschool.h"

class Database;
class SeedRandom;

// Writes the current term's weekly timetable of the junior secondary arms: six periods a
// day around a break, the section's subjects in turn, each arm starting the turn elsewhere.
class DemoTimetableSeeder final
{
public:
    DemoTimetableSeeder(Database &database, SeedRandom &random, const DemoSchool &school);

    void seed();

private:
    void addTimetable(const DemoSchool::SchoolClass &schoolClass, int turn);

    Database &m_database;
    SeedRandom &m_random;
    const DemoSchool &m_school;
};
