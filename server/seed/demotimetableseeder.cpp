/*
 * Fills timetables and timetable_slots for the first few junior secondary classes of a demo school
 * that is already built. seed() picks the classes in list order and numbers them with a turn;
 * addTimetable() writes one parent row and then its slots, using the turn to shift the subjects.
 * The school's sessions, current term, sections and subjects must be in place first, because the
 * rows refer to their ids.
 */
#include "seed/demotimetableseeder.h"

#include "seed/seedrandom.h"
#include "storage/database.h"
#include "storage/timestamps.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int JuniorSecondary = 2;
constexpr int ArmsWithTimetables = 3;

struct Period
{
    const char *start;
    const char *end;
};

// Three periods, a break from 10:00 to 10:30, then three more.
constexpr Period Periods[] = { { "08:00", "08:40" }, { "08:40", "09:20" }, { "09:20", "10:00" },
                               { "10:30", "11:10" }, { "11:10", "11:50" }, { "11:50", "12:30" } };
constexpr const char *Days[] = { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday" };

} // namespace

DemoTimetableSeeder::DemoTimetableSeeder(Database &database, SeedRandom &random, const DemoSchool &school)
    : m_database(database)
    , m_random(random)
    , m_school(school)
{ }

void DemoTimetableSeeder::seed()
{
    int turn = 0;
    for (const DemoSchool::SchoolClass &schoolClass : m_school.classes) {
        // Only classes that get a timetable raise the turn, so it runs 0, 1, 2 and later junior
        // classes are passed over.
        if (schoolClass.section != JuniorSecondary || turn == ArmsWithTimetables)
            continue;
        addTimetable(schoolClass, turn++);
    }
}

void DemoTimetableSeeder::addTimetable(const DemoSchool::SchoolClass &schoolClass, int turn)
{
    const QList<QString> &subjects = m_school.subjectIds.at(JuniorSecondary);
    const QString id = m_random.recordId();
    // The parent row goes in first, since each slot's timetable_id refers to it and foreign keys
    // are enforced.
    m_database.execute("INSERT INTO timetables (id, school_id, session_id, term_id, class_id, section_id, "
                       "version, updated_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
                       { id, m_school.id, m_school.sessionIds.last(), m_school.currentTermId, schoolClass.id,
                         m_school.sectionIds.at(JuniorSecondary), isoNow() });
    // Runs on across the days, 0 to 29, so sorting by position gives the whole week in order.
    qint64 position = 0;
    for (int day = 0; day < int(std::size(Days)); ++day) {
        for (int period = 0; period < int(std::size(Periods)); ++period) {
            // With five subjects, turn 1 on Tuesday (day 1) in the third period (2) gives 2 + 3 +
            // 2 = 7, and 7 % 5 picks subject 2. The list must not be empty, as its size is the
            // divisor.
            const QString subject = subjects.at((turn * 2 + day * 3 + period) % subjects.size());
            m_database.execute(
                "INSERT INTO timetable_slots (id, timetable_id, day_of_week, start_time, end_time, "
                "subject_id, position) VALUES (?, ?, ?, ?, ?, ?, ?)",
                { m_random.recordId(), id, QString::fromLatin1(Days[day]),
                  QString::fromLatin1(Periods[period].start), QString::fromLatin1(Periods[period].end),
                  subject, position++ });
        }
    }
}
