// The attendance screen's rules without widgets: the day a register is filed under, the
// status line, the offline register, the checks of a reply against what was asked, the
// save's base, and the rate's rounding.
#include "assessment/attendance/attendancerules.h"

#include <QJsonDocument>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Text that is malformed or not an array gives an empty array, without an error, so a slip in a
// literal shows up only as a failed comparison.
QJsonArray array(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

// Wraps a whole response body, its outer "data" member included, the way the rules receive it. The
// two flags are separate: one says the reply came from the offline cache, the other that it was
// kept for a different request.
ApiReply reply(const char *json, bool fromCache = false, bool approximate = false)
{
    ApiReply answer;
    answer.data = QJsonDocument::fromJson(json).object();
    answer.fromOfflineCache = fromCache;
    answer.offlineApproximate = approximate;
    return answer;
}

// Changes the zone of the whole process. tzset makes the C library read TZ again; cleanup has to
// undo the change.
void setTimeZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

// Calls the rules directly with JSON literals and fixed dates. The one state shared between cases
// is the process's time zone.
class TestAttendanceRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void todayIsTheComputersCalendarDay_data();
    void todayIsTheComputersCalendarDay();
    void defaultRangeIsTodayAndTheTwentyNineDaysBefore();
    void allClassesRoles_data();
    void allClassesRoles();
    void statusLineCountsTheMarks_data();
    void statusLineCountsTheMarks();
    void saveNeedsEveryStudentMarked();
    void offlineRegisterListsOnlyActiveEnrolmentsInTheClass();
    void registerReplyMustBeForTheClassAndDay_data();
    void registerReplyMustBeForTheClassAndDay();
    void summaryReplyMustBeForTheClassAndRange_data();
    void summaryReplyMustBeForTheClassAndRange();
    void saveCarriesTheRegisterItWasMadeFrom();
    void rateHasOneDecimal_data();
    void rateHasOneDecimal();
    void classesOfGroupsAndBareClasses();
};

// Runs after every case and data row, also when one fails, so a zone set for one case does not
// carry over into the next.
void TestAttendanceRules::cleanup()
{
    qunsetenv("TZ");
    tzset();
}

// Each row pairs a zone with an instant in UTC and the calendar day that clocks in the zone show
// then. Most of the instants lie near a midnight, where the local day and the UTC day part.
void TestAttendanceRules::todayIsTheComputersCalendarDay_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QDate>("expected");
    const QDateTime lateUtc(QDate(2026, 3, 2), QTime(23, 30), Qt::UTC);
    const QDateTime earlyUtc(QDate(2026, 3, 3), QTime(0, 30), Qt::UTC);
    // Lagos at 00:30 on the 3rd is 23:30 UTC on the 2nd: the register is the 3rd's.
    QTest::newRow("Lagos just after midnight") << QByteArray("Africa/Lagos") << lateUtc << QDate(2026, 3, 3);
    // An hour before the row above: 22:30 UTC is 23:30 in Lagos, still the 2nd. The two rows
    // together hold the change of day to local midnight.
    QTest::newRow("Lagos just before midnight")
        << QByteArray("Africa/Lagos") << QDateTime(QDate(2026, 3, 2), QTime(22, 30), Qt::UTC)
        << QDate(2026, 3, 2);
    // Singapore's morning register at 07:00 is the UTC day before.
    QTest::newRow("Singapore morning")
        << QByteArray("Asia/Singapore") << QDateTime(QDate(2026, 3, 2), QTime(23, 0), Qt::UTC)
        << QDate(2026, 3, 3);
    // New York at 19:30 on the 2nd is already the 3rd in UTC.
    QTest::newRow("New York evening") << QByteArray("America/New_York") << earlyUtc << QDate(2026, 3, 2);
    // The same instant as the New York row but a day later in the result, so the zone alone makes
    // the difference.
    QTest::newRow("UTC") << QByteArray("UTC") << earlyUtc << QDate(2026, 3, 3);
    // 10:00 UTC plus fourteen hours is exactly 00:00 on the 3rd, so midnight itself already
    // belongs to the new day.
    QTest::newRow("Kiritimati, fourteen hours ahead")
        << QByteArray("Pacific/Kiritimati") << QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)
        << QDate(2026, 3, 3);
}

void TestAttendanceRules::todayIsTheComputersCalendarDay()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, instant);
    QFETCH(QDate, expected);
    // The zone has to be in place before today is called, because the instant is given in UTC and
    // turned into a local day there.
    setTimeZone(zone);
    QCOMPARE(AttendanceRules::today(instant), expected);
}

void TestAttendanceRules::defaultRangeIsTodayAndTheTwentyNineDaysBefore()
{
    const auto [from, to] = AttendanceRules::defaultRange(QDate(2026, 3, 1));
    // February 2026 has 28 days, so 28 days back from 1 March is 1 February and the 29th day back
    // is 31 January: the range crosses two month ends.
    QCOMPARE(from, QDate(2026, 1, 31));
    QCOMPARE(to, QDate(2026, 3, 1));
    // Both ends belong to the range. daysTo gives 29, and the added one makes the thirty days.
    QCOMPARE(from.daysTo(to) + 1, 30);
}

// The staff type is compared without regard to case. An exam officer is held to their own classes
// like a teacher, while the universal director's flag opens all classes whatever the staff type.
void TestAttendanceRules::allClassesRoles_data()
{
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<bool>("all");
    QTest::newRow("teacher") << QJsonObject { { u"staffType"_s, u"teacher"_s } } << false;
    QTest::newRow("head-mistress, any case")
        << QJsonObject { { u"staffType"_s, u"Head-Mistress"_s } } << true;
    QTest::newRow("admin officer") << QJsonObject { { u"staffType"_s, u"admin-officer"_s } } << true;
    QTest::newRow("exam officer") << QJsonObject { { u"staffType"_s, u"exam-officer"_s } } << false;
    QTest::newRow("universal director who teaches")
        << QJsonObject { { u"staffType"_s, u"teacher"_s }, { u"isUniversalDirector"_s, true } } << true;
}

void TestAttendanceRules::allClassesRoles()
{
    QFETCH(QJsonObject, user);
    QFETCH(bool, all);
    QCOMPARE(AttendanceRules::seesAllClasses(user), all);
    // The same answer decides which list is fetched, so the role rule and the path are checked
    // together.
    QCOMPARE(AttendanceRules::classesList(all).path, all ? u"/class"_s : u"/attendance/my-classes"_s);
}

void TestAttendanceRules::statusLineCountsTheMarks_data()
{
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("expected");
    // An empty set of marks still names all four statuses with a zero; none is dropped from the
    // line.
    QTest::newRow("nothing marked")
        << false << QStringList()
        << u"Register not taken yet for this day. · 0 present · 0 late · 0 absent · "
           u"0 excused"_s;
    QTest::newRow("taken, every status")
        << true
        << QStringList { u"present"_s, u"present"_s, u"late"_s, u"absent"_s, u"excused"_s, u"present"_s }
        << u"Register already taken for this day. · 3 present · 1 late · 1 absent · 1 excused"_s;
}

void TestAttendanceRules::statusLineCountsTheMarks()
{
    QFETCH(bool, taken);
    QFETCH(QStringList, marks);
    QFETCH(QString, expected);
    QHash<QString, QString> byStudent;
    // The marks are keyed by student, so each gets its own index as an id. Keyed by status, the
    // three presents would fall together into one.
    for (int index = 0; index < marks.size(); ++index)
        byStudent.insert(QString::number(index), marks.at(index));
    QCOMPARE(AttendanceRules::statusLine(taken, byStudent), expected);
}

void TestAttendanceRules::saveNeedsEveryStudentMarked()
{
    QJsonArray lines;
    QHash<QString, QString> marks;
    // Thirty lines but marks for ids 0 to 27 only, which leaves 28 and 29 and so the "2 left"
    // below.
    for (int index = 0; index < 30; ++index) {
        lines.append(QJsonObject { { u"studentId"_s, QString::number(index) } });
        if (index < 28)
            marks.insert(QString::number(index), u"present"_s);
    }
    QCOMPARE(AttendanceRules::saveProblem(lines, marks), u"Mark every student first (2 left)."_s);
    marks.insert(u"28"_s, u"late"_s);
    marks.insert(u"29"_s, u"absent"_s);
    // An empty string means there is nothing against saving. Late and absent count as marked just
    // as present does.
    QCOMPARE(AttendanceRules::saveProblem(lines, marks), QString());
}

// The enrolment decides, not the student's own fields. Ada and Bola have an active enrolment in
// c1, and Bola is kept although the student status is inactive. Chi's enrolment in c1 is promoted
// and the active one is in c2, and Dayo names c1 only in the class field, so both are left out.
void TestAttendanceRules::offlineRegisterListsOnlyActiveEnrolmentsInTheClass()
{
    const QJsonArray students = array(R"([
        {"_id":"a","firstName":"Ada","lastName":"Obi","registrationNumber":"R1","status":"active",
         "enrollments":[{"class":"c1","status":"active"}]},
        {"_id":"b","firstName":"Bola","middleName":"T","lastName":"Ade","registrationNumber":"R2","status":"inactive",
         "enrollments":[{"class":{"_id":"c1"},"status":"active"}]},
        {"_id":"c","firstName":"Chi","lastName":"Eze","registrationNumber":"R3","status":"active",
         "enrollments":[{"class":"c1","status":"promoted"},{"class":"c2","status":"active"}]},
        {"_id":"d","firstName":"Dayo","lastName":"Ola","registrationNumber":"R4","status":"active",
         "class":{"_id":"c1"},"enrollments":[]}
    ])");
    const AttendanceRules::Register built = AttendanceRules::offlineRegister(students, u"c1"_s);
    QVERIFY(built.builtOffline);
    QVERIFY(!built.taken);
    // No register was read from the server, so there is no stamp, and a save made from this one
    // has no updatedAt to send as its base.
    QVERIFY(!built.updatedAt);
    QCOMPARE(built.lines.size(), 2);
    QCOMPARE(built.lines.at(0).toObject().value("name"_L1).toString(), u"Ada Obi"_s);
    // The class of this enrolment is an object with an _id where Ada's is a plain id, so both
    // forms have to be read. The middle name goes between the other two when there is one.
    QCOMPARE(built.lines.at(1).toObject().value("name"_L1).toString(), u"Bola T Ade"_s);
    QCOMPARE(built.lines.at(1).toObject().value("registrationNumber"_L1).toString(), u"R2"_s);
    // Nobody is marked beforehand: a line without a status adds no entry to the marks.
    QVERIFY(AttendanceRules::marksOf(built.lines).isEmpty());
}

void TestAttendanceRules::registerReplyMustBeForTheClassAndDay_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("approximate");
    QTest::addColumn<bool>("accepted");
    const QByteArray good = R"({"data":{"class":{"_id":"c1"},"date":"2026-03-02","taken":true,
        "updatedAt":"2026-03-02T08:10:00.000Z","students":[{"studentId":"a","status":"late"}]}})";
    QTest::newRow("this class and day") << good << false << true;
    // The body is the accepted one from the row above. The flag alone is enough to refuse it, even
    // though class and day agree.
    QTest::newRow("kept for another request") << good << true << false;
    QTest::newRow("another class") << QByteArray(R"({"data":{"class":{"_id":"c2"},"date":"2026-03-02"}})")
                                   << false << false;
    QTest::newRow("another day") << QByteArray(R"({"data":{"class":{"_id":"c1"},"date":"2026-03-01"}})")
                                 << false << false;
    // A null in place of the register is refused too, not read as an empty register.
    QTest::newRow("no register") << QByteArray(R"({"data":null})") << false << false;
}

void TestAttendanceRules::registerReplyMustBeForTheClassAndDay()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, approximate);
    QFETCH(bool, accepted);
    // The reply is marked as cached in each row, the accepted one included: coming from the cache
    // is no reason to refuse, and the register carries the flag on.
    const auto read = AttendanceRules::registerFrom(reply(body.constData(), true, approximate), u"c1"_s,
                                                    QDate(2026, 3, 2));
    QCOMPARE(read.has_value(), accepted);
    // A refused reply holds no value, so the checks below would read an empty optional.
    if (!accepted)
        return;
    QVERIFY(read->taken);
    QVERIFY(read->fromOfflineCache);
    QCOMPARE(read->updatedAt, u"2026-03-02T08:10:00.000Z"_s);
    QCOMPARE(AttendanceRules::marksOf(read->lines).value(u"a"_s), u"late"_s);
}

void TestAttendanceRules::summaryReplyMustBeForTheClassAndRange_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("approximate");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("this class and range") << QByteArray(
        R"({"data":{"class":{"_id":"c1"},"from":"2026-02-01","to":"2026-03-02","students":[{}]}})")
                                          << false << true;
    // Besides the flag, this body names neither class nor range, so nothing in it could show whose
    // summary it is.
    QTest::newRow("kept for another request") << QByteArray(R"({"data":{"students":[{}]}})") << true << false;
    QTest::newRow("another class") << QByteArray(
        R"({"data":{"class":{"_id":"c2"},"from":"2026-02-01","to":"2026-03-02","students":[{}]}})")
                                   << false << false;
    // Only the start differs, 1 January against the 1 February asked for; the end agrees. One
    // wrong end is enough to refuse the summary.
    QTest::newRow("another range") << QByteArray(
        R"({"data":{"class":{"_id":"c1"},"from":"2026-01-01","to":"2026-03-02","students":[{}]}})")
                                   << false << false;
}

void TestAttendanceRules::summaryReplyMustBeForTheClassAndRange()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, approximate);
    QFETCH(bool, accepted);
    // Class, start and end are those of the accepted row, and the flag for a cached reply is set
    // throughout, as in the register's test.
    const auto lines = AttendanceRules::summaryFrom(reply(body.constData(), true, approximate), u"c1"_s,
                                                    QDate(2026, 2, 1), QDate(2026, 3, 2));
    QCOMPARE(lines.has_value(), accepted);
}

void TestAttendanceRules::saveCarriesTheRegisterItWasMadeFrom()
{
    // The lines run b, then a. The marks sit in a hash, which has no order of its own, so the
    // order of the records can only come from the lines.
    const QJsonArray lines = array(R"([{"studentId":"b","name":"B"},{"studentId":"a","name":"A"}])");
    const QHash<QString, QString> marks { { u"a"_s, u"late"_s }, { u"b"_s, u"present"_s } };
    const WriteDescriptor fresh = AttendanceRules::saveWrite(u"c1"_s, u"JSS 1 Gold"_s, QDate(2026, 3, 2),
                                                             lines, marks, false, std::nullopt);
    QCOMPARE(fresh.method, QByteArray("PUT"));
    QCOMPARE(fresh.path, u"/attendance/register"_s);
    QCOMPARE(fresh.feature, u"attendance"_s);
    QCOMPARE(fresh.operation, u"RECORD"_s);
    const QJsonObject sent = fresh.payload.toObject();
    QCOMPARE(sent.value("date"_L1).toString(), u"2026-03-02"_s);
    QCOMPARE(sent.value("baseTaken"_L1), QJsonValue(false));
    // With no stamp the key is left out altogether, not sent as null, while baseTaken is sent even
    // when false.
    QVERIFY(!sent.contains("baseUpdatedAt"_L1));
    // One record per line, in the register's order.
    QCOMPARE(sent.value("records"_L1).toArray(),
             array(R"([{"studentId":"b","status":"present"},{"studentId":"a","status":"late"}])"));
    // sentMarks undoes the packing: the marks read back from a payload equal those the save was
    // made from.
    QCOMPARE(AttendanceRules::sentMarks(sent), marks);

    // The same lines and marks, now built on a register already taken; only the base differs.
    const WriteDescriptor update = AttendanceRules::saveWrite(
        u"c1"_s, u"JSS 1 Gold"_s, QDate(2026, 3, 2), lines, marks, true, u"2026-03-02T08:10:00.000Z"_s);
    QCOMPARE(update.payload.toObject().value("baseTaken"_L1), QJsonValue(true));
    QCOMPARE(update.payload.toObject().value("baseUpdatedAt"_L1).toString(), u"2026-03-02T08:10:00.000Z"_s);
    // The description is found through the kinds added to the catalog, so they have to be
    // registered before describe is called. It names the class by its label and gives the
    // register's day.
    WriteCatalog catalog;
    for (const WriteKind &kind : AttendanceRules::writeKinds())
        catalog.add(kind);
    QCOMPARE(catalog.describe(queuedWrite(update, u"local"_s)), u"Register of JSS 1 Gold for 2026-03-02"_s);
}

void TestAttendanceRules::rateHasOneDecimal_data()
{
    QTest::addColumn<QJsonValue>("rate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two thirds") << QJsonValue(200.0 / 3.0) << u"66.7%"_s;
    // 66.25 is held exactly in binary, so this is a true tie, which rounding half to even would
    // turn into 66.2.
    QTest::newRow("tie rounds away from zero") << QJsonValue(66.25) << u"66.3%"_s;
    // 12.45 has no exact binary form; the stored value lies slightly below it. Rounding that
    // stored value strictly would give 12.4, so the expected 12.5 holds the rule to the decimal
    // figure as written.
    QTest::newRow("another tie") << QJsonValue(12.45) << u"12.5%"_s;
    QTest::newRow("whole") << QJsonValue(100) << u"100.0%"_s;
    // A null rate shows a dash, which keeps "no rate" apart from a real 0.0%.
    QTest::newRow("nothing to rate") << QJsonValue(QJsonValue::Null) << u"—"_s;
}

void TestAttendanceRules::rateHasOneDecimal()
{
    QFETCH(QJsonValue, rate);
    QFETCH(QString, expected);
    QCOMPARE(AttendanceRules::rateText(rate), expected);
}

// An entry with a classes array is opened up and an entry without one is taken as a class itself,
// both in the order given. The label drops the subclass when there is none, so c2 reads "JSS 2"
// with no trailing space.
void TestAttendanceRules::classesOfGroupsAndBareClasses()
{
    const QJsonArray classes = AttendanceRules::classesOf(array(
        R"([{"classes":[{"_id":"c1","code":"JSS 1","subclass":"Gold"},{"_id":"c2","code":"JSS 2"}]},
            {"_id":"c3","code":"SSS 1"}])"));
    QStringList labels;
    for (const QJsonValue &schoolClass : classes)
        labels.append(AttendanceRules::classLabel(schoolClass.toObject()));
    QCOMPARE(labels, (QStringList { u"JSS 1 Gold"_s, u"JSS 2"_s, u"SSS 1"_s }));
}

// Starts the tests with a QCoreApplication and no GUI, so nothing here may create a widget.
QTEST_GUILESS_MAIN(TestAttendanceRules)
#include "tst_attendancerules.moc"
