#pragma once

#include <QStringList>

// Names and words the demo school is made of: Nigerian given names and surnames
// from several languages, school names, streets, subjects, stock items.
namespace DemoNames {

extern const QStringList MaleFirstNames;
extern const QStringList FemaleFirstNames;
extern const QStringList Surnames;
extern const QStringList SchoolNames;
extern const QStringList Mottos;
extern const QStringList Streets;
extern const QStringList Relationships;

struct Town
{
    const char *city;
    const char *state;
    const char *lga;
};
extern const QList<Town> Towns;

} // namespace DemoNames
