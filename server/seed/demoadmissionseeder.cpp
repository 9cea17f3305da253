/*
 * Inserts each admission cycle of a demo school, then one application for each status listed with
 * that cycle. The status decides the review note, the reviewer and review date, and whether the
 * payment may still be open, while the child, parent and address are drawn at random. One
 * generator, made in seed() from the school's id, is passed down through both helpers, so the
 * order of cycles, statuses and draws decides what each row gets.
 */
#include "seed/demoadmissionseeder.h"

#include "seed/demodates.h"
#include "seed/demonames.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

using namespace Qt::Literals::StringLiterals;

namespace DemoAdmissionSeeder {

namespace {

// Its own sequence, so the other demo records stay the same whatever is seeded here; each school's
// own, so that two schools' records never share an id.
constexpr quint64 Seed = 0xAD415510u;

// Ordered from youngest to oldest, because addApplication() turns the position into an age.
const QStringList ClassesApplied
    = { u"Nursery 1"_s, u"Primary 1"_s, u"Primary 4"_s, u"JSS 1"_s, u"JSS 2"_s, u"SSS 1"_s };
const QStringList PreviousSchools
    = { u"Bright Stars Nursery School"_s, u"Corona Primary School"_s, u"Government Primary School, Ikeja"_s,
        u"Little Angels Academy"_s, QString() };

struct Cycle
{
    QString title;
    QString description;
    int session; // index into the school's sessions
    double fee;
    QString start;
    QString end;
    int cap; // 0 for none
    QString status;
    QStringList statuses; // one application per entry
};

// Returns the new id, which the cycle's applications store as cycle_id. A cap of 0 is written as
// NULL.
QString addCycle(Database &database, SeedRandom &random, const DemoSchool &school, const Cycle &cycle)
{
    const QString id = random.recordId();
    database.execute(
        "INSERT INTO admission_cycles (id, school_id, title, description, session_id, application_fee, "
        "start_date, end_date, max_applications, status, created_by, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { id, school.id, cycle.title, cycle.description, school.sessionIds.at(cycle.session), cycle.fee,
          dateTime(cycle.start, 0), dateTime(cycle.end, 0),
          cycle.cap > 0 ? SqlValue(qint64(cycle.cap)) : SqlValue(nullptr), cycle.status, school.principalId,
          dateTime(cycle.start, 8) });
    return id;
}

void addApplication(Database &database, SeedRandom &random, const DemoSchool &school, const QString &cycleId,
                    const Cycle &cycle, int number, const QString &status)
{
    // The flags for the child and the parent each choose both the name list and the gender or
    // title, so the two agree; the surname is drawn once and shared.
    const bool female = random.chance(0.5);
    const QString surname = random.pick(DemoNames::Surnames);
    const QString child
        = random.pick(female ? DemoNames::FemaleFirstNames : DemoNames::MaleFirstNames) + u' ' + surname;
    const bool mother = random.chance(0.6);
    const QString parent = (mother ? u"Mrs "_s : u"Mr "_s)
        + random.pick(mother ? DemoNames::FemaleFirstNames : DemoNames::MaleFirstNames) + u' ' + surname;
    const QString classApplied = random.pick(ClassesApplied);
    // Three years for position 0 and two more for each step: JSS 1 is at position 3, so the age is
    // 9 and the birth year 2016. Days stop at 28 so that the date is valid in every month.
    const int age = 3 + ClassesApplied.indexOf(classApplied) * 2;
    const QString born = u"%1-%2-%3"_s.arg(2025 - age)
                             .arg(random.between(1, 12), 2, 10, QLatin1Char('0'))
                             .arg(random.between(1, 28), 2, 10, QLatin1Char('0'));
    // An empty note also leaves reviewed_by and reviewed_at NULL in the insert, so giving a note
    // to another status would mark it as reviewed too.
    const QString notes = status == u"approved"_s ? u"Application approved after review"_s
        : status == u"rejected"_s   ? u"The entrance assessment score was below the class's mark."_s
        : status == u"waitlisted"_s ? u"Qualified; waiting for a place in the class."_s
                                    : QString();
    // Applications come three days apart and wrap after 40 days: number 13 in the cycle starting
    // 2026-01-12 lands on day 39, 2026-02-20, and number 14 would fall back to day 2.
    const QString submitted = dayAfter(cycle.start, number * 3 % 40);
    // The payment draw is made only for submitted applications, so changing a status in a cycle's
    // list can shift the draws of the applications after it. The other statuses are stored as
    // paid.
    database.execute(
        "INSERT INTO applications (id, school_id, cycle_id, tracking_id, child_full_name, gender, "
        "class_to_be_enrolled, date_of_birth, previous_school, address, parent_full_name, parent_phone, "
        "parent_email, "
        "payment_status, application_status, review_notes, reviewed_by, reviewed_at, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { random.recordId(), school.id, cycleId,
          u"APP-%1-%2"_s.arg(cycle.start.left(4)).arg(random.hexDigits(6).toUpper()), child,
          female ? u"Female"_s : u"Male"_s, classApplied, dateTime(born, 0), random.pick(PreviousSchools),
          u"%1 %2"_s.arg(random.between(1, 120)).arg(random.pick(DemoNames::Streets)), parent,
          u"080%1"_s.arg(random.between(10000000, 99999999)),
          random.chance(0.8) ? (parent.section(u' ', 1, 1) + u'.' + surname).toLower() + u"@example.com"_s
                             : QString(),
          status == u"submitted"_s && random.chance(0.5) ? u"unpaid"_s : u"paid"_s, status, notes,
          notes.isEmpty() ? SqlValue(nullptr) : SqlValue(school.principalId),
          notes.isEmpty() ? SqlValue(nullptr) : SqlValue(dateTime(dayAfter(submitted, 5), 11)),
          dateTime(submitted, 10) });
}

} // namespace

void seed(Database &database, const DemoSchool &school)
{
    // toULongLong() returns 0 when the text is not plain hex, which would leave the constant alone
    // as the seed, so separate sequences rely on ids whose first 16 characters are hex digits and
    // differ.
    SeedRandom random(Seed ^ school.id.left(16).toULongLong(nullptr, 16));
    // Each cycle here uses session index 1, so the school must have at least two sessions.
    const QList<Cycle> cycles = {
        { u"2025/2026 General Admissions"_s,
          u"Admission into Nursery, Primary, JSS and SSS classes for the 2025/2026 session."_s,
          1,
          10000,
          u"2025-03-01"_s,
          u"2025-07-31"_s,
          0,
          u"closed"_s,
          { u"approved"_s, u"approved"_s, u"rejected"_s, u"approved"_s, u"waitlisted"_s, u"approved"_s } },
        { u"2025/2026 Mid-Session Admissions"_s,
          u"Places in every class with room for the rest of the 2025/2026 session. Entrance assessments hold on Saturdays."_s,
          1,
          15000,
          u"2026-01-12"_s,
          u"2026-07-31"_s,
          50,
          u"open"_s,
          { u"submitted"_s, u"under_review"_s, u"approved"_s, u"submitted"_s, u"rejected"_s, u"waitlisted"_s,
            u"submitted"_s, u"approved"_s, u"under_review"_s, u"submitted"_s, u"submitted"_s, u"approved"_s,
            u"submitted"_s, u"under_review"_s } },
        { u"2025/2026 Scholarship Entrance"_s,
          u"Scholarship places in JSS 1 for pupils with outstanding results."_s,
          1,
          0,
          u"2026-05-04"_s,
          u"2026-06-30"_s,
          20,
          u"draft"_s,
          {} },
    };
    for (const Cycle &cycle : cycles) {
        const QString id = addCycle(database, random, school, cycle);
        for (int i = 0; i < cycle.statuses.size(); ++i)
            addApplication(database, random, school, id, cycle, i, cycle.statuses.at(i));
    }
}

} // namespace DemoAdmissionSeeder
