#pragma once

#include "seed/demoschool.h"

class Database;
class SeedRandom;

// Writes a term and a half of school life onto a seeded frame: portal settings,
// first-term results, notices, complaints, calendar events and a week of registers.
class DemoActivitySeeder final
{
public:
    DemoActivitySeeder(Database &database, SeedRandom &random, const DemoSchool &school);

    void seed();

private:
    void addExamSettings();
    void addResults();
    void addNotices();
    void addComplaints();
    void addCalendar();
    void addAttendance();

    Database &m_database;
    SeedRandom &m_random;
    const DemoSchool &m_school;
};
