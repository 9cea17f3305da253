/*
 * Appends one row to the audit trail under a fresh id, for the principal's own school and staff
 * id. The status is written as 'success' unconditionally, so call it after the action has worked.
 */
#include "routes/activityrecord.h"

#include "auth/principal.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"

using namespace Qt::Literals::StringLiterals;

namespace ActivityRecord {

void add(Database &database, const Principal &principal, const QString &module, const QString &action,
         const QString &details)
{
    database.execute(
        "INSERT INTO activity_log (id, school_id, staff_id, module, action, details, status, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, 'success', ?)",
        { RecordId::make(), principal.schoolId(), principal.staffId(), module, action, details, isoNow() });
}

} // namespace ActivityRecord
