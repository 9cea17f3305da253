#pragma once

#include "seed/demoschool.h"

#include <QSet>
#include <QStringList>

class Database;
class SeedRandom;

// Writes the frame of a demo school: the school and its settings, staff of every
// role, the sessions and terms, sections, classes with form masters, subjects with
// their teachers, and the students on roll.
class DemoStructureSeeder final
{
public:
    DemoStructureSeeder(Database &database, SeedRandom &random, int schoolNumber);

    DemoSchool seed(const QString &password);

private:
    void addSchool();
    QString addStaff(const QString &email, const QString &staffType, const QStringList &permissions = {},
                     bool passwordUpdateRequired = false);
    void addStaffOfEveryRole();
    void addCalendarYears();
    void addClasses();
    void addSubjects();
    void addStudents();
    QString personEmail(const QString &firstName, const QString &surname) const;

    Database &m_database;
    SeedRandom &m_random;
    int m_schoolNumber;
    DemoSchool m_school;
    QList<QString> m_teachers;
    QSet<QString> m_usedEmails;
    QString m_passwordHash;
};
