#pragma once

#include "seed/demoschool.h"

class Database;
class SeedRandom;

// Writes the money and stock of a seeded school: the fee schedules of the current session
// with the payments made so far, expenses in every approval state, and the store's items
// with their movements.
class DemoFinanceSeeder final
{
public:
    // extraPayments: fee payments beyond the demo's own (DemoVolume).
    DemoFinanceSeeder(Database &database, SeedRandom &random, const DemoSchool &school,
                      int extraPayments = 0);

    void seed();

private:
    void addFees();
    void addPayment(const QString &studentId, const QString &scheduleId, qint64 amount, const QString &status,
                    const QString &createdAt);
    void addExpenses();
    void addInventory();

    Database &m_database;
    SeedRandom &m_random;
    const DemoSchool &m_school;
    int m_extraPayments;
};
