/*
 * Writes an attendance mark and a row naming who took it for each active student on the ten
 * weekdays before the current date. These dates move with the day the seeder runs, unlike those
 * built from the fixed school calendar.
 */
#include "seed/demoattendanceseeder.h"

#include "seed/demodates.h"
#include "seed/demoschool.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

#include <QDate>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace DemoAttendanceSeeder {

void seed(Database &database, SeedRandom &random, const DemoSchool &school)
{
    const QStringList statuses = { u"present"_s, u"late"_s, u"absent"_s, u"excused"_s };
    QStringList days;
    // Prepending while walking back leaves the list oldest first. Run on a Wednesday, it covers
    // the Wednesday two weeks earlier up to Tuesday.
    for (QDate day = QDate::currentDate().addDays(-1); days.size() < 10; day = day.addDays(-1)) {
        if (day.dayOfWeek() <= 5)
            days.prepend(day.toString(Qt::ISODate));
    }
    for (const QString &day : std::as_const(days)) {
        for (int c = 0; c < school.classes.size(); ++c) {
            const DemoSchool::SchoolClass &schoolClass = school.classes.at(c);
            const QString takenBy
                = schoolClass.formMasterId.isEmpty() ? school.principalId : schoolClass.formMasterId;
            const QString takenAt = dateTime(day, 8);
            for (const DemoSchool::Student &student : school.students) {
                if (!student.active || student.schoolClass != c)
                    continue;
                // Rolls 0 to 84 give present, 85 to 91 late, 92 to 96 absent and 97 to 99 excused:
                // 85, 7, 5 and 3 percent.
                const int roll = random.between(0, 99);
                const QString &status = statuses.at(roll < 85 ? 0 : roll < 92 ? 1 : roll < 97 ? 2 : 3);
                // OR IGNORE skips a row that would break a uniqueness rule, so a mark already
                // stored is kept.
                database.execute(
                    "INSERT OR IGNORE INTO attendance_marks (school_id, class_id, student_id, date, status) "
                    "VALUES (?, ?, ?, ?, ?)",
                    { school.id, schoolClass.id, student.id, day, status });
                database.execute(
                    "INSERT OR IGNORE INTO attendance_mark_authors (class_id, date, student_id, taken_by, "
                    "updated_at) VALUES (?, ?, ?, ?, ?)",
                    { schoolClass.id, day, student.id, takenBy, takenAt });
            }
        }
    }
}

} // namespace DemoAttendanceSeeder
