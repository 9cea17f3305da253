// Score sheets and results end to end: a sheet is saved whole or not at all, with every score
// in its range and against the version it was opened at; generation ranks a class with
// competition ranking, and re-generation keeps each result's id, reference and comments;
// comments are written only by those who may.
#include "demoserver.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Serialises a request body without whitespace. An empty object still gives `{}`, a JSON document,
// which is not the same request as the empty QByteArray that commentsNeedTheirRights() also sends.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Turns the grouped lists of a reply into one list, keeping the order of the groups and of the
// records within them. A group that lacks the key adds nothing, because toArray() on an undefined
// value is an empty array.
QJsonArray flattened(const QJsonArray &groups, const QString &key = u"classes"_s)
{
    QJsonArray records;
    for (const QJsonValue &group : groups) {
        for (const QJsonValue &record : group[key].toArray())
            records.append(record);
    }
    return records;
}

// Results sit two levels down: each group holds classes, and each class holds its own `results`.
// Grouping is lost here, so a caller that needs one class has to ask the server for that class
// alone.
QJsonArray resultsOf(const ServerReply &reply)
{
    QJsonArray results;
    for (const QJsonValue &schoolClass : flattened(reply.at(u"data"_s).toArray())) {
        for (const QJsonValue &result : schoolClass[u"results"_s].toArray())
            results.append(result);
    }
    return results;
}

// One score row as a save sends it. The term and session are wrong on purpose: a save built from
// this helper can only reach the right sheet if the period comes from the allocation. The subject
// total is the plain sum, so 10, 10 and 50 make 70.
QJsonObject row(const QString &registration, double firstCa, double secondCa, double exam)
{
    return { { u"registrationNumber"_s, registration },
             { u"firstCA"_s, firstCa },
             { u"secondCA"_s, secondCa },
             { u"exam"_s, exam },
             { u"term"_s, u"a term label that is not used"_s },
             { u"session"_s, u"1999/2000"_s } };
}

// Has the shape of a real id but belongs to no record, so a request carrying it gets as far as the
// lookup. The usual answer is 404; as the session of a generation request it is 422, because the
// term then does not belong to it.
const QString UnknownId = u"0123456789abcdef01234567"_s;

} // namespace

// Qt Test runs the slots in the order they are declared, all against the one server started in
// initTestCase(). Scores saved by one test are still there for the next, so a test reads the sheet
// and its version afresh instead of assuming what they hold.
class ServerResultsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void sheetCarriesTheAllocationsOwnPeriod();
    void badSavesAreRefusedNamingTheRow_data();
    void badSavesAreRefusedNamingTheRow();
    void staleWholeSheetSaveIsRefused();
    void sheetIsKeptByItsTeacherAndTheExamRoles();
    void generationRanksTheClassAndKeepsCommentsAcrossRuns();
    void commentsNeedTheirRights();
    void generationIsRefusedWithoutScoresOrChoices_data();
    void generationIsRefusedWithoutScoresOrChoices();

private:
    QJsonObject sheet(const QString &allocationId, const QString &token);
    QJsonArray allocationsOf(const QString &code, const QString &subclass);
    ServerReply saveSheet(const QString &allocationId, const QJsonArray &rows, const QString &token,
                          const QJsonValue &version = QJsonValue());
    QJsonArray classResults(const QString &token);

    // Started in initTestCase() and stopped in cleanupTestCase(); a restart in between would
    // affect the tests that follow.
    DemoServer m_server;
    QString m_director;
    QString m_teacher;
    QString m_examOfficer;
    // Staff record id, compared with the teacher of each allocation to tell the teacher's own
    // subject from the others.
    QString m_teacherId;
    QJsonArray m_ownClass; // allocations of JSS 1 A, whose form master is the demo teacher
    QString m_teacherAllocation; // the demo teacher's subject in JSS 1 A
    // A JSS 1 A subject taught by somebody else. The demo teacher is form master of that class, so
    // a refusal here shows that being form master does not open a colleague's score sheet.
    QString m_otherTeachersAllocation;
    QString m_classId;
    QString m_sessionId;
    // The readable name of the session, kept beside its id because the term list refers to a
    // session by this label.
    QString m_sessionLabel;
    QString m_termId;
    QString m_otherClassId; // JSS 1 B
};

// Looks up every id the tests need from the running server, so none is fixed in the code. A failed
// check here makes Qt Test skip the test functions, which could not work with empty ids.
void ServerResultsTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
    m_teacher = m_server.tokenFor(u"teacher"_s);
    m_examOfficer = m_server.tokenFor(u"exam-officer"_s);
    // A second sign-in, since tokenFor() returns a token only and the staff id is in the sign-in
    // reply.
    m_teacherId = m_server.signIn(m_server.emailFor(u"teacher"_s))[u"staffMember"_s][u"_id"_s].toString();
    // Must come after m_director is set, because allocationsOf() sends that token.
    m_ownClass = allocationsOf(u"JSS 1"_s, u"A"_s);
    QVERIFY(m_ownClass.size() > 2);
    // The conditional picks which of the two members is assigned, so each allocation overwrites
    // one of them and the last of each kind is kept. Which one it is does not matter to the tests,
    // only that both kinds exist.
    for (const QJsonValue &allocation : std::as_const(m_ownClass)) {
        const bool own = allocation[u"teacher"_s][u"_id"_s].toString() == m_teacherId;
        (own ? m_teacherAllocation : m_otherTeachersAllocation) = allocation[u"_id"_s].toString();
    }
    QVERIFY(!m_teacherAllocation.isEmpty() && !m_otherTeachersAllocation.isEmpty());
    // The first allocation stands for the class: its class, session and term ids are used for all
    // later result queries and generation requests.
    const QJsonObject first = m_ownClass.at(0).toObject();
    m_classId = first[u"class"_s][u"_id"_s].toString();
    m_sessionId = first[u"session"_s][u"_id"_s].toString();
    m_sessionLabel = first[u"session"_s][u"session"_s].toString();
    m_termId = first[u"term"_s][u"_id"_s].toString();
    // at(0) on an empty array is an undefined value whose string is empty, so the check below also
    // catches demo data without a JSS 1 B.
    m_otherClassId = allocationsOf(u"JSS 1"_s, u"B"_s).at(0)[u"class"_s][u"_id"_s].toString();
    QVERIFY(!m_otherClassId.isEmpty());
}

// An exit code of 0 is a check of its own: the server has to shut down normally after all the
// saves and refusals above.
void ServerResultsTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

// Returns only the `data` object and drops the status, so tests that expect a refusal call the API
// themselves.
QJsonObject ServerResultsTest::sheet(const QString &allocationId, const QString &token)
{
    return m_server.api()
        .get(u"/result/get-assignment?subjectClass="_s + allocationId, token)
        .at(u"data"_s)
        .toObject();
}

// Fetches the allocations of the school in one large page and filters them here by class code and
// subclass. The director's token is used so that the list is not limited to one teacher's
// subjects.
QJsonArray ServerResultsTest::allocationsOf(const QString &code, const QString &subclass)
{
    QJsonArray found;
    const QJsonArray all = flattened(
        m_server.api().get(u"/subject-class/get?limit=500"_s, m_director).at(u"data"_s).toArray());
    for (const QJsonValue &allocation : all) {
        if (allocation[u"class"_s][u"code"_s] == code && allocation[u"class"_s][u"subclass"_s] == subclass)
            found.append(allocation);
    }
    return found;
}

// Without a version the save is sent unconditionally; with one it is accepted only if the sheet is
// still at that version. The default null value means the key is left out of the body, not sent as
// null.
ServerReply ServerResultsTest::saveSheet(const QString &allocationId, const QJsonArray &rows,
                                         const QString &token, const QJsonValue &version)
{
    QJsonObject body { { u"assignments"_s, rows } };
    if (!version.isNull())
        body.insert(u"version"_s, version);
    return m_server.api().post(u"/result/add-assignment/"_s + allocationId, json(body), token);
}

// Asks for exactly one class in one session and term, so the flattened list holds a single class's
// results. The token is a parameter because both the exam roles and the form master read them.
QJsonArray ServerResultsTest::classResults(const QString &token)
{
    return resultsOf(m_server.api().get(
        u"/result/results?limit=500&classId=%1&session=%2&term=%3"_s.arg(m_classId, m_sessionId, m_termId),
        token));
}

// Opens the teacher's sheet, checks that it describes its own allocation, then saves one row and
// reads the sheet back to see where the scores went and how the version moved.
void ServerResultsTest::sheetCarriesTheAllocationsOwnPeriod()
{
    const QJsonObject data = sheet(m_teacherAllocation, m_teacher);
    QCOMPARE(data[u"subjectClass"_s][u"_id"_s].toString(), m_teacherAllocation);
    QCOMPARE(data[u"subjectClass"_s][u"term"_s][u"_id"_s].toString(), m_termId);
    QCOMPARE(data[u"subjectClass"_s][u"class"_s][u"code"_s].toString(), u"JSS 1"_s);
    QVERIFY(!data[u"subjectClass"_s][u"subject"_s][u"subjectName"_s].toString().isEmpty());
    const QJsonArray students = data[u"students"_s].toArray();
    // Later tests pick students by index, and the ranking test needs more than four of them to
    // reach its group of equal last places.
    QVERIFY(students.size() >= 10);
    QCOMPARE(data[u"assignments"_s].toArray().size(), students.size()); // the demo sheets are filled in
    // The student in an assignment is an object with its own `_id`, not a bare id string.
    QVERIFY(data[u"assignments"_s][0][u"studentId"_s][u"_id"_s].isString());
    QVERIFY(data[u"version"_s].isDouble());

    // The labels sent are not used: the scores land on the allocation whatever they say.
    const QString registration = students.at(0)[u"registrationNumber"_s].toString();
    // 12.5 is a valid half step. Reading it back unchanged shows that halves are stored and not
    // rounded.
    QCOMPARE(saveSheet(m_teacherAllocation, { row(registration, 11, 12.5, 41) }, m_teacher).status, 200);
    const QJsonObject saved = sheet(m_teacherAllocation, m_teacher);
    QCOMPARE(saved[u"assignments"_s][0][u"secondCA"_s].toDouble(), 12.5);
    // One accepted save raises the version by exactly one. That step is what makes a copy opened
    // earlier recognisable as stale.
    QCOMPARE(saved[u"version"_s].toInteger(), data[u"version"_s].toInteger() + 1);
}

// The rows with an empty registration number get a real one in the test itself, since it has to
// come from the sheet. Expected text is the row number as a person counts it, so the second
// element is "Row 2".
void ServerResultsTest::badSavesAreRefusedNamingTheRow_data()
{
    QTest::addColumn<QJsonObject>("second"); // the second row's scores; the first row is valid
    QTest::addColumn<QString>("named");

    // A CA runs from 0 to 20, and this row and the next fall outside at either end. The first CA
    // is wrong in one and the second in the other, so both fields are covered.
    QTest::newRow("CA above 20") << row({}, 35, 10, 40) << u"Row 2"_s;
    QTest::newRow("negative CA") << row({}, 10, -2, 40) << u"Row 2"_s;
    // Scores go in steps of 0.5: 10.3 is in range, but twice 10.3 is 20.6, not a whole number.
    QTest::newRow("CA off the half step") << row({}, 10.3, 10, 40) << u"Row 2"_s;
    QTest::newRow("exam above 60") << row({}, 10, 10, 61) << u"Row 2"_s;
    // The digits are a valid score, but a JSON string is not accepted in place of a number.
    QTest::newRow("score as text") << QJsonObject { { u"exam"_s, u"40"_s } } << u"Row 2"_s;
    // An unknown student is named by the number that was sent, which says more than a row number
    // when the sheet belongs to another class.
    QTest::newRow("unknown registration number")
        << QJsonObject { { u"registrationNumber"_s, u"NOT-IN-CLASS"_s } } << u"NOT-IN-CLASS"_s;
}

void ServerResultsTest::badSavesAreRefusedNamingTheRow()
{
    QFETCH(QJsonObject, second);
    QFETCH(QString, named);
    const QJsonObject before = sheet(m_teacherAllocation, m_teacher);
    const QJsonArray students = before[u"students"_s].toArray();
    // A missing number and an empty one are treated alike, so only the row with an unknown number
    // keeps what its data gave.
    if (!second.contains(u"registrationNumber"_s) || second[u"registrationNumber"_s].toString().isEmpty())
        second.insert(u"registrationNumber"_s, students.at(1)[u"registrationNumber"_s]);
    // The valid row comes first and differs from the stored scores. If the server wrote rows as it
    // checked them, this one would be saved before the second was refused.
    const QJsonArray rows { row(students.at(0)[u"registrationNumber"_s].toString(), 1, 1, 1), second };
    const ServerReply reply = saveSheet(m_teacherAllocation, rows, m_teacher);
    QCOMPARE(reply.status, 422);
    QVERIFY2(reply.message().contains(named), qPrintable(reply.message()));
    // The whole reply is compared, version included, so a refused save must not raise the version
    // either.
    QCOMPARE(sheet(m_teacherAllocation, m_teacher), before); // nothing of the save was kept
}

// Two saves start from the same version v. The director's is accepted and moves the sheet to v +
// 1, so the teacher's, still carrying v, gets 409 and must not overwrite it.
void ServerResultsTest::staleWholeSheetSaveIsRefused()
{
    const QJsonObject opened = sheet(m_teacherAllocation, m_teacher);
    const QString registration = opened[u"students"_s][0][u"registrationNumber"_s].toString();
    const QJsonValue version = opened[u"version"_s];
    // A head corrects a mark online while the teacher's offline save waits on their computer.
    QCOMPARE(saveSheet(m_teacherAllocation, { row(registration, 20, 20, 60) }, m_director, version).status,
             200);
    // The scores are valid and the teacher owns the sheet, so the version is the only ground for
    // refusal.
    const ServerReply stale
        = saveSheet(m_teacherAllocation, { row(registration, 1, 1, 1) }, m_teacher, version);
    QCOMPARE(stale.status, 409);
    QVERIFY(!stale.message().isEmpty());
    // 60 is the director's mark; a 1 here would mean that the stale save had been written.
    QCOMPARE(sheet(m_teacherAllocation, m_teacher)[u"assignments"_s][0][u"exam"_s].toDouble(), 60.0);
}

// Goes through the roles: another subject's teacher and the finance officer are refused, the exam
// officer may open any of these sheets. Reading and saving are checked separately, since each is a
// request of its own.
void ServerResultsTest::sheetIsKeptByItsTeacherAndTheExamRoles()
{
    QCOMPARE(m_server.api()
                 .get(u"/result/get-assignment?subjectClass="_s + m_otherTeachersAllocation, m_teacher)
                 .status,
             403);
    // An empty row list is enough, because the right to the sheet decides the answer and not the
    // rows.
    QCOMPARE(saveSheet(m_otherTeachersAllocation, {}, m_teacher).status, 403);
    // Asked as director, whose role is no obstacle, so the answer is 404 and not 403.
    QCOMPARE(m_server.api().get(u"/result/get-assignment?subjectClass="_s + UnknownId, m_director).status,
             404);
    QCOMPARE(m_server.api()
                 .get(u"/result/get-assignment?subjectClass="_s + m_otherTeachersAllocation, m_examOfficer)
                 .status,
             200);
    QCOMPARE(m_server.api()
                 .get(u"/result/get-assignment?subjectClass="_s + m_teacherAllocation,
                      m_server.tokenFor(u"finance-officer"_s))
                 .status,
             403);
}

// Gives every subject the same scores, generates, checks the ranking, then adds comments, changes
// one subject and generates again. The second half compares with results captured in the first, so
// the order of the steps matters.
void ServerResultsTest::generationRanksTheClassAndKeepsCommentsAcrossRuns()
{
    // Every subject the same, student by student in sheet order: 70, 60, 60, 50.5, then 20 each.
    const QJsonArray students = sheet(m_teacherAllocation, m_teacher)[u"students"_s].toArray();
    // Only the first four students have an exam score. value(i, 0) gives 0 beyond the list, so
    // from the fifth on the total is 10 + 10 + 0 = 20.
    const QList<double> exams { 50, 40, 40, 30.5 };
    QJsonArray rows;
    for (qsizetype i = 0; i < students.size(); ++i)
        rows.append(row(students.at(i)[u"registrationNumber"_s].toString(), 10, 10, exams.value(i, 0)));
    // Saved as director, since the class's subjects belong to several teachers. With equal totals
    // in every subject, a student's average equals the total of any one subject.
    for (const QJsonValue &allocation : std::as_const(m_ownClass))
        QCOMPARE(saveSheet(allocation[u"_id"_s].toString(), rows, m_director).status, 200);
    const QByteArray choice
        = json({ { u"session"_s, m_sessionId }, { u"term"_s, m_termId }, { u"classId"_s, m_classId } });
    QCOMPARE(m_server.api().post(u"/result/generate-result"_s, choice, m_examOfficer).status, 200);

    const QJsonArray results = classResults(m_examOfficer);
    QCOMPARE(results.size(), students.size());
    // The results are looked up by registration number, so the test does not depend on the order
    // in which the server lists them.
    QHash<QString, QJsonObject> byRegistration;
    for (const QJsonValue &result : results)
        byRegistration.insert(result[u"studentInfo"_s][u"registrationNumber"_s].toString(),
                              result.toObject());
    // Equal averages share a place and the places they use up are skipped: two students at 60 are
    // both 2nd and the next is 4th. All the students at 20 are 5th, however many there are.
    const QList<int> positions { 1, 2, 2, 4, 5 };
    const QList<double> averages { 70, 60, 60, 50.5, 20 };
    const QStringList grades { u"A"_s, u"B"_s, u"B"_s, u"C"_s, u"F"_s };
    for (qsizetype i = 0; i < students.size(); ++i) {
        const QJsonObject result = byRegistration.value(students.at(i)[u"registrationNumber"_s].toString());
        // The expected lists have five entries, the last of which serves the rest of the class:
        // the student at index 7 uses entry 4, place 5 with average 20.
        const qsizetype expected = std::min<qsizetype>(i, 4);
        QCOMPARE(result[u"academicInfo"_s][u"position"_s].toInt(), positions.at(expected));
        QCOMPARE(result[u"academicInfo"_s][u"average"_s].toDouble(), averages.at(expected));
        // The total is the sum over all subjects, so with 10 subjects an average of 70 means 700.
        QCOMPARE(result[u"academicInfo"_s][u"totalMarks"_s].toDouble(),
                 averages.at(expected) * m_ownClass.size());
        QCOMPARE(result[u"classInfo"_s][u"totalStudents"_s].toInt(), students.size());
        QCOMPARE(result[u"subjects"_s].toArray().size(), m_ownClass.size());
        QCOMPARE(result[u"subjects"_s][0][u"grade"_s].toString(), grades.at(expected));
        // isNull() is false for an absent key, so the field must be present and hold null.
        QVERIFY(result[u"subjects"_s][0][u"thirdCA"_s].isNull()); // a two-CA school
    }

    // Comments written, then the fourth student's marks rise: ids, references and comments stay.
    const QJsonObject fourth = byRegistration.value(students.at(3)[u"registrationNumber"_s].toString());
    const QString resultPath = u"/result/%1/primary-details"_s.arg(fourth[u"resultId"_s].toString());
    // The spaces around the text are there to be removed: it is read back below as "Steady.".
    QCOMPARE(m_server.api()
                 .patch(resultPath, json({ { u"headTeacherComment"_s, u"  Steady.  "_s } }), m_examOfficer)
                 .status,
             200);
    // The form master writes the other comment on the same result, so each of the two saves has to
    // leave the other's text alone.
    QCOMPARE(m_server.api()
                 .patch(resultPath, json({ { u"teacherFeedback"_s, u"Works hard."_s } }), m_teacher)
                 .status,
             200);
    // Changed in the first subject only. The student has 100 there and keeps 50.5 in the others,
    // so the average has to be worked out again.
    rows.replace(3, row(students.at(3)[u"registrationNumber"_s].toString(), 20, 20, 60));
    QCOMPARE(saveSheet(m_ownClass.at(0)[u"_id"_s].toString(), rows, m_director).status, 200);
    QCOMPARE(m_server.api().post(u"/result/generate-result"_s, choice, m_director).status, 200);
    const QJsonArray again = classResults(m_director);
    // Generating again updates the existing results; a second set would double this count.
    QCOMPARE(again.size(), results.size());
    // Finding the earlier result id again is already the proof that the id was kept.
    const auto kept = std::find_if(again.begin(), again.end(), [&](const QJsonValue &result) {
        return result[u"resultId"_s] == fourth[u"resultId"_s];
    });
    QVERIFY(kept != again.end());
    {
        const QJsonValue result = *kept;
        QCOMPARE(result[u"resultReference"_s], fourth[u"resultReference"_s]);
        QCOMPARE(result[u"headTeacherComment"_s].toString(), u"Steady."_s);
        QCOMPARE(result[u"teacherFeedback"_s].toString(), u"Works hard."_s);
        // (50.5 * (n - 1) + 100) / n, above the 70 of the first student once n is small enough.
        const double n = m_ownClass.size();
        // The average is rounded to two decimals: with 7 subjects, (50.5 * 6 + 100) / 7 is
        // 57.571..., reported as 57.57.
        QCOMPARE(result[u"academicInfo"_s][u"average"_s].toDouble(),
                 std::round((50.5 * (n - 1) + 100) / n * 100) / 100);
    }
}

// Uses a result of the demo teacher's own class for what a form master may and may not write, and
// one of JSS 1 B for a class that is not theirs.
void ServerResultsTest::commentsNeedTheirRights()
{
    const QJsonArray own = classResults(m_teacher);
    QVERIFY(!own.isEmpty());
    const QString ownPath = u"/result/%1/primary-details"_s.arg(own.at(0)[u"resultId"_s].toString());
    QCOMPARE(
        m_server.api().patch(ownPath, json({ { u"headTeacherComment"_s, u"Mine."_s } }), m_teacher).status,
        403);
    // This text has to outlive the two teacher saves below, which do not mention it.
    QCOMPARE(
        m_server.api().patch(ownPath, json({ { u"headTeacherComment"_s, u"Kept."_s } }), m_director).status,
        200);
    // A save of the class teacher's comment alone, and an empty one, leave the head's comment.
    QCOMPARE(
        m_server.api().patch(ownPath, json({ { u"teacherFeedback"_s, u"Good term."_s } }), m_teacher).status,
        200);
    // No body at all counts as nothing to change and is accepted, unlike an empty calendar body,
    // which is refused as not being JSON.
    QCOMPARE(m_server.api().patch(ownPath, QByteArray(), m_teacher).status, 200);
    const QJsonArray after = classResults(m_teacher);
    // Fetched again and matched by id, so the check is on what was stored and not on what a save
    // answered.
    const auto saved = std::find_if(after.begin(), after.end(), [&](const QJsonValue &result) {
        return result[u"resultId"_s] == own.at(0)[u"resultId"_s];
    });
    QVERIFY(saved != after.end());
    QCOMPARE((*saved)[u"headTeacherComment"_s].toString(), u"Kept."_s);
    QCOMPARE((*saved)[u"teacherFeedback"_s].toString(), u"Good term."_s);
    // JSS 1 B has another form master; the demo teacher teaches there but writes no class comment.
    const QJsonArray other
        = resultsOf(m_server.api().get(u"/result/results?limit=500&classId=%1&session=%2&term=%3"_s.arg(
                                           m_otherClassId, m_sessionId, m_termId),
                                       m_director));
    // This class is never generated by these tests; its results come with the demo data.
    QVERIFY(!other.isEmpty());
    const QString otherPath = u"/result/%1/primary-details"_s.arg(other.at(0)[u"resultId"_s].toString());
    QCOMPARE(m_server.api().patch(otherPath, json({ { u"teacherFeedback"_s, u"No."_s } }), m_teacher).status,
             403);
    // The body is an empty object, so the unknown id is the only thing to refuse.
    QCOMPARE(
        m_server.api().patch(u"/result/%1/primary-details"_s.arg(UnknownId), json({}), m_director).status,
        404);
    // 501 characters are too many. The answer is 422 and not 403, so the length is refused and not
    // the director's right to write this comment.
    QCOMPARE(m_server.api()
                 .patch(ownPath, json({ { u"teacherFeedback"_s, QString(501, u'x') } }), m_director)
                 .status,
             422);
}

// Each row starts from a valid choice and changes one thing, so the expected status has a single
// cause. The first row changes nothing but the person asking.
void ServerResultsTest::generationIsRefusedWithoutScoresOrChoices_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QJsonObject>("choice"); // overrides of a valid choice
    QTest::addColumn<int>("status");

    QTest::newRow("a teacher") << u"teacher"_s << QJsonObject() << 403;
    // An empty class is a choice not made, hence 422; the next row names a class that does not
    // exist, hence 404.
    QTest::newRow("no class") << u"director"_s << QJsonObject { { u"classId"_s, QString() } } << 422;
    QTest::newRow("unknown class") << u"director"_s << QJsonObject { { u"classId"_s, UnknownId } } << 404;
    // The term stays valid while the session is replaced, so the two no longer belong together.
    QTest::newRow("term of another session")
        << u"director"_s << QJsonObject { { u"session"_s, UnknownId } } << 422;
    // "other-term" is a marker and not an id; the test replaces it with the id of a real term.
    QTest::newRow("another term, no score sheets")
        << u"director"_s << QJsonObject { { u"term"_s, u"other-term"_s } } << 422;
}

void ServerResultsTest::generationIsRefusedWithoutScoresOrChoices()
{
    QFETCH(QString, who);
    QFETCH(QJsonObject, choice);
    QFETCH(int, status);
    QJsonObject body { { u"session"_s, m_sessionId }, { u"term"_s, m_termId }, { u"classId"_s, m_classId } };
    // insert() overwrites a key that is already there, so an override replaces the valid value and
    // other keys stay as they are.
    for (auto it = choice.begin(); it != choice.end(); ++it)
        body.insert(it.key(), it.value());
    if (body[u"term"_s] == u"other-term"_s) {
        // A term of the current session whose allocations hold no score.
        const QJsonArray terms
            = m_server.api().get(u"/term?limit=100"_s, m_director).at(u"terms"_s).toArray();
        for (const QJsonValue &term : terms) {
            // The term list gives its session as a label, so it is compared with m_sessionLabel
            // and not with the id.
            if (term[u"_id"_s].toString() != m_termId && term[u"session"_s].toString() == m_sessionLabel)
                body.insert(u"term"_s, term[u"_id"_s]);
        }
    }
    const ServerReply reply
        = m_server.api().post(u"/result/generate-result"_s, json(body), m_server.tokenFor(who));
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.message().isEmpty());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ServerResultsTest)
#include "tst_serverresults.moc"
