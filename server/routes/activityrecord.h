#pragma once

#include <QString>

class Database;
class Principal;

// The school's audit trail: what a staff member did, in which area, and whether it worked.
namespace ActivityRecord {

void add(Database &database, const Principal &principal, const QString &module, const QString &action,
         const QString &details);

} // namespace ActivityRecord
