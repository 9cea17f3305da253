#pragma once

#include <QJsonObject>
#include <QString>

class Database;

// The school record of /schools/director/school, also embedded in the signed-in user.
namespace SchoolRecord {

QJsonObject load(Database &database, const QString &schoolId);

} // namespace SchoolRecord
