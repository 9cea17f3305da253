/*
 * Reads one school's row and renames its columns to the keys that clients use.
 */
#include "routes/schoolrecord.h"

#include "storage/database.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace SchoolRecord {

QJsonObject load(Database &database, const QString &schoolId)
{
    Statement row = database.query("SELECT id, name, email, address, phone, motto, state, lga, logo, "
                                   "subscription_plan_period, features FROM schools WHERE id = ?",
                                   { schoolId });
    // An unknown id gives an empty object, not an error, so callers must allow for missing keys.
    if (!row.next())
        return {};
    // Values are taken by column number, in SELECT order. The logo goes out under two keys, and
    // feature text that is not a JSON array becomes an empty list.
    return {
        { u"_id"_s, row.text(0) },
        { u"schoolName"_s, row.text(1) },
        { u"email"_s, row.text(2) },
        { u"address"_s, row.text(3) },
        { u"phoneNumber"_s, row.text(4) },
        { u"motto"_s, row.text(5) },
        { u"state"_s, row.text(6) },
        { u"lga"_s, row.text(7) },
        { u"logo"_s, row.text(8) },
        { u"schoolLogo"_s, row.text(8) },
        { u"subscriptionPlanPeriod"_s, row.text(9) },
        { u"features"_s, QJsonDocument::fromJson(row.text(10).toUtf8()).array() },
    };
}

} // namespace SchoolRecord
