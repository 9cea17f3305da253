#pragma once

#include <QString>

class Database;

// Works out and stores the results of one class for one session and term from the saved score
// sheets of that class's allocations. A student with at least one saved score is ranked; results
// made before are updated in place, keeping their id, reference and comments, so that comments
// already written and comment saves still waiting on a teacher's computer stay attached.
namespace ResultGeneration {

struct Period
{
    QString classId;
    QString sessionId;
    QString termId;
};

// The number of results written. Throws HttpError 422 when no score sheet holds a score.
int run(Database &database, const QString &schoolId, const Period &period);

} // namespace ResultGeneration
