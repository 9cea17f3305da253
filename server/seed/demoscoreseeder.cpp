/*
 * Fills the current term's score sheets for the secondary classes and then generates their
 * results. It needs the classes, students and subject_classes rows of DemoStructureSeeder, and
 * works class by class so that results are computed from a complete sheet.
 */
#include "seed/demoscoreseeder.h"

#include "routes/resultgeneration.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

#include <algorithm>

namespace {

// Index into DemoSchool::sectionIds: 2 and 3 are the junior and senior secondary sections.
constexpr int FirstSecondarySection = 2;

// A score on the 0.5 step between the two bounds, shifted by the student's ability.
double score(SeedRandom &random, int lowest, int highest, int ability, int maximum)
{
    // Works in whole half-points, so the final division gives steps of 0.5. With bounds 8 and 18,
    // a draw of 25 and ability 3 give 28, hence 14.0; the clamp keeps results within 0 and
    // maximum.
    return std::clamp(random.between(lowest * 2, highest * 2) + ability, 0, maximum * 2) / 2.0;
}

} // namespace

namespace DemoScoreSeeder {

void seed(Database &database, SeedRandom &random, const DemoSchool &school)
{
    const QString sessionId = school.sessionIds.last();
    for (int c = 0; c < school.classes.size(); ++c) {
        const DemoSchool::SchoolClass &schoolClass = school.classes.at(c);
        if (schoolClass.section < FirstSecondarySection)
            continue;
        QList<QString> allocations;
        Statement row = database.query("SELECT id FROM subject_classes WHERE class_id = ? AND term_id = ? "
                                       "ORDER BY rowid",
                                       { schoolClass.id, school.currentTermId });
        while (row.next())
            allocations.append(row.text(0));
        for (const DemoSchool::Student &student : school.students) {
            if (student.schoolClass != c || !student.active)
                continue;
            // One draw per student, in half-points, makes a pupil consistently strong or weak
            // across subjects. The tests use a quarter of it, since they count 20 marks against
            // the exam's 60.
            const int ability = random.between(-16, 16);
            for (const QString &allocation : allocations) {
                database.execute("INSERT INTO score_entries (id, school_id, subject_class_id, student_id, "
                                 "first_ca, second_ca, third_ca, exam) VALUES (?, ?, ?, ?, ?, ?, NULL, ?)",
                                 { random.recordId(), school.id, allocation, student.id,
                                   score(random, 8, 18, ability / 4, 20),
                                   score(random, 8, 18, ability / 4, 20),
                                   score(random, 22, 50, ability, 60) });
            }
        }
        // Must follow the student loop, or the results would miss scores.
        ResultGeneration::run(database, school.id, { schoolClass.id, sessionId, school.currentTermId });
    }
}

} // namespace DemoScoreSeeder
