#pragma once

#include "seed/demoschool.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// Fills a data directory with a believable demo school. The same school number
// always gives the same school (names, classes, figures); only the password hashes
// and the signing key differ between runs.
namespace DemoSeeder {

constexpr int DefaultSchoolNumber = 1;

// Adds one school to an open database, all of it or nothing.
QList<DemoAccount> seedSchool(Database &database, int schoolNumber, const QString &password,
                              const DemoVolume &volume = {});

// Seeds a fresh directory and writes demo-accounts.json; returns why it refused or failed.
std::optional<QString> seedDirectory(const QString &dataDir, const QString &password,
                                     const DemoVolume &volume = {});

// A password for the demo accounts when the caller gave none: 16 characters from an
// alphabet without look-alike letters.
QString generatePassword();

QString accountsFilePath(const QString &dataDir);

} // namespace DemoSeeder
