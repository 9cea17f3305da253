/*
 * Names the staff columns to select and turns one such row into the JSON record for the client,
 * pairing the two by position alone.
 */
#include "routes/staffrecord.h"

#include "storage/statement.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace StaffRecord {

// fromRow reads these by index, from 0 for id to 15 for created_at, so a column added anywhere but
// at the end shifts the numbers there.
const char *const Columns
    = "id, first_name, other_name, surname, email, phone, gender, staff_type, staff_number, "
      "status, permissions, is_universal_director, password_update_required, image, "
      "school_id, created_at";

// Permissions are stored as JSON text; text that is not a valid list gives an empty array.
QJsonObject fromRow(const Statement &row)
{
    return {
        { u"_id"_s, row.text(0) },
        { u"firstName"_s, row.text(1) },
        { u"otherName"_s, row.text(2) },
        { u"surname"_s, row.text(3) },
        { u"email"_s, row.text(4) },
        { u"phoneNumber"_s, row.text(5) },
        { u"gender"_s, row.text(6) },
        { u"staffType"_s, row.text(7) },
        { u"staffId"_s, row.text(8) },
        { u"status"_s, row.text(9) },
        { u"permissions"_s, QJsonDocument::fromJson(row.text(10).toUtf8()).array() },
        { u"isUniversalDirector"_s, row.integer(11) != 0 },
        { u"passwordUpdateRequired"_s, row.integer(12) != 0 },
        { u"image"_s, row.text(13) },
        { u"school"_s, row.text(14) },
        { u"createdAt"_s, row.text(15) },
    };
}

} // namespace StaffRecord
