/*
 * Turns the saved scores of one class and term into stored results with totals, averages and
 * positions. run reads the school's rules and the scores, has ResultRules::generate do the
 * calculation, then writes the outcome in one transaction: it updates rows that exist, inserts new
 * ones and deletes those of students who no longer qualify. A temporary table holds the ids of the
 * students just generated and decides what that last step removes.
 */
#include "routes/resultgeneration.h"

#include "http/httperror.h"
#include "routes/resultrules.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QHash>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

struct SchoolRules
{
    int caCount = 2;
    QList<ResultRules::Band> bands;
};

SchoolRules schoolRules(Database &database, const QString &schoolId)
{
    // A school without a settings row gets two CAs and the bands for an empty list. Missing or
    // unreadable grade_bands also end up as an empty array, so bandsInForce must cope with one.
    Statement row = database.query("SELECT no_of_ca, COALESCE(grade_bands, '') FROM school_settings "
                                   "WHERE school_id = ?",
                                   { schoolId });
    if (!row.next())
        return { 2, ResultRules::bandsInForce({}) };
    return { int(row.integer(0)),
             ResultRules::bandsInForce(QJsonDocument::fromJson(row.text(1).toUtf8()).array()) };
}

// Every saved score of the class's allocations for the term, per student in the order of the
// class list, subjects in the order they were allocated.
QList<ResultRules::StudentScores> savedScores(Database &database, const QString &schoolId,
                                              const ResultGeneration::Period &period)
{
    QList<ResultRules::StudentScores> students;
    // Position of each student in the list, so that rows are grouped by student while the list
    // keeps the order of the query.
    QHash<QString, qsizetype> indexOf;
    // Scores count only while the student is active and still in the class of the allocation, so
    // someone moved to another class drops out. A score that was never filled in counts as 0.
    Statement row = database.query(
        "SELECT e.student_id, sub.name, COALESCE(e.first_ca, 0), COALESCE(e.second_ca, 0), "
        "COALESCE(e.third_ca, 0), COALESCE(e.exam, 0) FROM score_entries e "
        "JOIN subject_classes sc ON sc.id = e.subject_class_id JOIN subjects sub ON sub.id = sc.subject_id "
        "JOIN students st ON st.id = e.student_id "
        "WHERE sc.school_id = ? AND sc.class_id = ? AND sc.session_id = ? AND sc.term_id = ? "
        "AND sc.status = 'active' AND st.class_id = sc.class_id AND st.status = 'active' "
        "ORDER BY st.last_name, st.first_name, st.registration_number, sc.created_at, sc.rowid",
        { schoolId, period.classId, period.sessionId, period.termId });
    while (row.next()) {
        const QString studentId = row.text(0);
        if (!indexOf.contains(studentId)) {
            // The size before the append is the index the new student will have.
            indexOf.insert(studentId, students.size());
            students.append({ studentId, {} });
        }
        students[indexOf.value(studentId)].subjects.append(
            { row.text(1), row.real(2), row.real(3), row.real(4), row.real(5) });
    }
    return students;
}

// A term "First" of session "A" gives "RES/A/FIRST", to which run adds a slash and eight
// characters of the result's id. Without a matching term the prefix is plain "RES".
QString referencePrefix(Database &database, const ResultGeneration::Period &period)
{
    Statement row
        = database.query("SELECT s.name, t.term FROM terms t JOIN sessions s ON s.id = t.session_id "
                         "WHERE t.id = ?",
                         { period.termId });
    if (!row.next())
        return u"RES"_s;
    return u"RES/%1/%2"_s.arg(row.text(0), row.text(1).toUpper());
}

} // namespace

namespace ResultGeneration {

int run(Database &database, const QString &schoolId, const Period &period)
{
    const SchoolRules rules = schoolRules(database, schoolId);
    const QList<ResultRules::StudentScores> scores = savedScores(database, schoolId, period);
    // Thrown before any write, so results generated earlier remain when there is nothing to rank.
    if (scores.isEmpty())
        throw HttpError(422, u"No saved score sheets for this class, session and term."_s);
    const QList<ResultRules::StudentResult> results
        = ResultRules::generate(scores, rules.caCount, rules.bands);
    const QString prefix = referencePrefix(database, period);
    const QString now = isoNow();

    // The updates, inserts and the final delete belong together: a partial run would leave
    // positions and class sizes of two different calculations side by side.
    Transaction transaction(database);
    // Results of students who no longer have a score in this class would carry a stale class size.
    database.execute("CREATE TEMP TABLE IF NOT EXISTS generated_students (id TEXT PRIMARY KEY)");
    // A temporary table lasts as long as its connection, so ids from an earlier run may still be
    // in it and would keep outdated results from being deleted.
    database.execute("DELETE FROM generated_students");
    for (const ResultRules::StudentResult &result : results) {
        const QString subjects
            = QString::fromUtf8(QJsonDocument(result.subjects).toJson(QJsonDocument::Compact));
        // The id is the primary key, which holds because savedScores makes one entry per student.
        database.execute("INSERT INTO generated_students (id) VALUES (?)", { result.studentId });
        Statement existing
            = database.query("SELECT id FROM results WHERE school_id = ? AND student_id = ? "
                             "AND class_id = ? AND session_id = ? AND term_id = ?",
                             { schoolId, result.studentId, period.classId, period.sessionId, period.termId });
        if (existing.next()) {
            // class_size is the number of results generated, not the length of the class list:
            // with 30 students in the class and 28 results, it is 28. Reference, comments and
            // created_at are not named and so keep their values.
            database.execute("UPDATE results SET total_marks = ?, average = ?, position = ?, class_size = ?, "
                             "subjects = ? WHERE id = ?",
                             { result.totalMarks, result.average, qint64(result.position),
                               qint64(results.size()), subjects, existing.text(0) });
            continue;
        }
        const QString id = RecordId::make();
        database.execute("INSERT INTO results (id, school_id, student_id, class_id, session_id, term_id, "
                         "reference, total_marks, average, position, class_size, subjects, created_at) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         { id, schoolId, result.studentId, period.classId, period.sessionId, period.termId,
                           u"%1/%2"_s.arg(prefix, id.right(8).toUpper()), result.totalMarks, result.average,
                           qint64(result.position), qint64(results.size()), subjects, now });
    }
    // This must follow the loop, because a student not yet entered in the temporary table would
    // lose the result. Comments on a deleted row go with it.
    database.execute("DELETE FROM results WHERE school_id = ? AND class_id = ? AND session_id = ? "
                     "AND term_id = ? AND student_id NOT IN (SELECT id FROM generated_students)",
                     { schoolId, period.classId, period.sessionId, period.termId });
    transaction.commit();
    return int(results.size());
}

} // namespace ResultGeneration
