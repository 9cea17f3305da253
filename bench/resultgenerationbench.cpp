/*
 * Times result generation on a made-up school in a database of its own, first for one class and
 * then for all 25 classes in turn. The database is migrated and seeded once, outside the timing,
 * and every run then works on that same data. The medians are judged against fixed targets, with
 * no floor to compare them to. An exception at any of these steps ends the benchmark with a single
 * failed row.
 */
#include "bench/benches.h"

#include "routes/resultgeneration.h"
#include "storage/database.h"
#include "storage/migrations.h"
#include "storage/transaction.h"

#include <QElapsedTimer>

using namespace BenchRules;
using namespace Qt::StringLiterals;

namespace {

constexpr int classCount = 25;
constexpr int classSize = 60;
constexpr int subjectCount = 14;
constexpr double classTargetMs = 200;
// Over 25 classes this allows 120 ms each, which is stricter than the target for a single class.
constexpr double schoolTargetMs = 3000;

QString id(const QString &kind, int number)
{
    // Pads the number with zeros so that the whole id is 24 characters long: "class" leaves 19
    // places, so class 3 becomes "class" followed by eighteen zeros and a 3. The same kind and
    // number give the same id again, which is how later rows refer to earlier ones.
    return u"%1%2"_s.arg(kind).arg(number, 24 - kind.size(), 10, QChar(u'0'));
}

// A school of 25 classes of 60 students, each with 14 subjects' score sheets filled in.
void seedSchool(Database &database)
{
    const QString now = u"2026-01-01T00:00:00.000Z"_s;
    // One transaction holds all the inserts, among them 25 × 60 × 14 = 21,000 score entries;
    // committing each by itself would make seeding far slower. Rows go in parents first, so an id
    // is stored before another row names it.
    Transaction transaction(database);
    database.execute("INSERT INTO schools (id, name, created_at) VALUES ('school', 'Bench School', ?)",
                     { now });
    database.execute("INSERT INTO sessions (id, school_id, name, status, created_at) "
                     "VALUES ('session', 'school', '2025/2026', 'active', ?)",
                     { now });
    database.execute("INSERT INTO terms (id, school_id, session_id, term, status, created_at) "
                     "VALUES ('term', 'school', 'session', '1st', 'active', ?)",
                     { now });
    database.execute("INSERT INTO sections (id, school_id, name, status, created_at) "
                     "VALUES ('section', 'school', 'Secondary', 'active', ?)",
                     { now });
    for (int s = 0; s < subjectCount; ++s)
        database.execute("INSERT INTO subjects (id, school_id, section_id, name, created_at) "
                         "VALUES (?, 'school', 'section', ?, ?)",
                         { id(u"subject"_s, s), u"Subject %1"_s.arg(s), now });
    int entry = 0;
    for (int c = 0; c < classCount; ++c) {
        database.execute("INSERT INTO classes (id, school_id, section_id, code, position, created_at) "
                         "VALUES (?, 'school', 'section', ?, ?, ?)",
                         { id(u"class"_s, c), u"SS %1"_s.arg(c), qint64(c), now });
        for (int s = 0; s < subjectCount; ++s)
            database.execute(
                "INSERT INTO subject_classes (id, school_id, subject_id, class_id, session_id, "
                "term_id, created_at) VALUES (?, 'school', ?, ?, 'session', 'term', ?)",
                { id(u"alloc"_s, c * subjectCount + s), id(u"subject"_s, s), id(u"class"_s, c), now });
        for (int n = 0; n < classSize; ++n) {
            // Numbered across the school, so class 2 holds students 120 to 179. Allocations are
            // numbered likewise: subject 3 of class 2 is 2 × 14 + 3 = 31, and the score entries
            // below must use the same sum to find their sheet.
            const int student = c * classSize + n;
            database.execute(
                "INSERT INTO students (id, school_id, first_name, last_name, registration_number, "
                "class_id, created_at) VALUES (?, 'school', ?, ?, ?, ?, ?)",
                { id(u"student"_s, student), u"First%1"_s.arg(student), u"Last%1"_s.arg(student),
                  u"REG/%1"_s.arg(student), id(u"class"_s, c), now });
            // The remainders give fixed but varied marks in half points: up to 20 for each CA and
            // up to 60 for the exam, 100 in all. Student 125 in subject 3 gets 2.5, 8.5 and 7.5.
            for (int s = 0; s < subjectCount; ++s)
                database.execute("INSERT INTO score_entries (id, school_id, subject_class_id, student_id, "
                                 "first_ca, second_ca, exam) VALUES (?, 'school', ?, ?, ?, ?, ?)",
                                 { id(u"entry"_s, entry++), id(u"alloc"_s, c * subjectCount + s),
                                   id(u"student"_s, student), double((student + s) % 41) / 2,
                                   double((student * 7 + s) % 41) / 2, double((student * 3 + s) % 121) / 2 });
        }
    }
    transaction.commit();
}

} // namespace

QList<Row> Benches::resultGeneration(const BenchOptions &options)
{
    const QString metric = u"generate results: a class of 60 × 14 subjects; a school of 1,500"_s;
    try {
        Database database(options.workFolder + u"/results-bench.sqlite"_s);
        Migrations::apply(database);
        seedSchool(database);
        QList<double> classes;
        QList<double> schools;
        // At least one run is made, since the median of no values is 0 and would pass as meeting
        // the target.
        for (int run = 0; run < std::max(options.runs, 1); ++run) {
            QElapsedTimer clock;
            clock.start();
            ResultGeneration::run(database, u"school"_s, { id(u"class"_s, 0), u"session"_s, u"term"_s });
            classes.append(double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            // Class 0 is generated again here although it was just timed alone, so the school
            // figure covers all 25 classes.
            for (int c = 0; c < classCount; ++c)
                ResultGeneration::run(database, u"school"_s, { id(u"class"_s, c), u"session"_s, u"term"_s });
            schools.append(double(clock.nsecsElapsed()) / 1e6);
        }
        const double perClass = median(classes);
        const double perSchool = median(schools);
        return { { u"generate results for a class of 60 × 14 subjects (median)"_s, durationText(perClass),
                   u"—"_s, u"—"_s, u"< 200 ms"_s, perClass < classTargetMs },
                 { u"generate results for a school of 1,500 students (median)"_s, durationText(perSchool),
                   u"—"_s, u"—"_s, u"< 3 s"_s, perSchool < schoolTargetMs } };
    } catch (const std::exception &error) {
        return { failedRow(metric, QString::fromUtf8(error.what())) };
    }
}
