// The timetable screen's rules without widgets: chooser defaults, the classes of a section,
// day sorting, removal by position, the week as read and the save.
#include "academic/timetable/timetablerules.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Needs an array at the top level: malformed text or an object gives an empty array without an
// error, so a slip in a fixture shows up as missing records.
QJsonArray parse(const char *text)
{
    return QJsonDocument::fromJson(text).array();
}

// Turns positions into texts such as "08:00 English". The subject is included because the start
// time alone could not tell two periods of a tie apart.
QStringList startTimes(const QJsonArray &slots, const QList<qsizetype> &positions)
{
    QStringList times;
    for (const qsizetype position : positions)
        times.append(slots.at(position)[u"startTime"_s].toString() + u' '
                     + TimetableRules::subjectName(slots.at(position).toObject()));
    return times;
}

// The active session stands second, so taking the first one and taking the active one give
// different results.
const QJsonArray sessions = parse(R"([{"_id":"s1","session":"2024/2025","status":"inactive"},
    {"_id":"s2","session":"2025/2026","status":"active"}])");
// Terms name their session by its text, not its id, and "1st" occurs in both sessions. The active
// t3 is neither the first nor the last term of its session, so a fallback to either end would be
// noticed.
const QJsonArray terms = parse(R"([{"_id":"t1","term":"1st","session":"2024/2025","status":"inactive"},
    {"_id":"t2","term":"1st","session":"2025/2026","status":"inactive"},
    {"_id":"t3","term":"2nd","session":"2025/2026","status":"active"},
    {"_id":"t4","term":"3rd","session":"2025/2026","status":"inactive"}])");

} // namespace

class TestTimetableRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultSession_data();
    void defaultSession();
    void defaultTermComparesTheShownAndTheStoredName_data();
    void defaultTermComparesTheShownAndTheStoredName();
    void classesOfASectionNeedItsRecord();
    void dayIsSortedByStartKeepingTies();
    void removalIsByPosition();
    void weekAsReadCarriesItsVersion();
    void saveNamesTheVersionItWasReadAt();
    void printedWeekEscapesItsTexts();
};

// A current session counts only when a record bears its name. With none given, or one such as
// 1999/2000 that is not in the list, the active session s2 is chosen.
void TestTimetableRules::defaultSession_data()
{
    QTest::addColumn<std::optional<QString>>("current");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the school's current") << std::optional(u"2024/2025"_s) << u"s1"_s;
    QTest::newRow("no current: the active") << std::optional<QString>() << u"s2"_s;
    QTest::newRow("an unknown current: the active") << std::optional(u"1999/2000"_s) << u"s2"_s;
}

void TestTimetableRules::defaultSession()
{
    QFETCH(std::optional<QString>, current);
    QFETCH(QString, chosen);
    QCOMPARE(TimetableRules::defaultSession(sessions, current), chosen);
}

void TestTimetableRules::defaultTermComparesTheShownAndTheStoredName_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<std::optional<QString>>("current");
    QTest::addColumn<QString>("chosen");
    // "Third Term" has to find the stored "3rd", while the next row passes the stored form itself.
    // Both must win over t3, which is the active one.
    QTest::newRow("shown name") << u"s2"_s << std::optional(u"Third Term"_s) << u"t4"_s;
    QTest::newRow("stored value") << u"s2"_s << std::optional(u"1st"_s) << u"t2"_s;
    QTest::newRow("none: the active") << u"s2"_s << std::optional<QString>() << u"t3"_s;
    // Session s1 has only t1. "Second Term" matches nothing there and t1 is not active, so the
    // last resort is the first term of the session, never the matching t3 of another one.
    QTest::newRow("another session's terms only") << u"s1"_s << std::optional(u"Second Term"_s) << u"t1"_s;
}

// The choice holds a session's id but the terms hold its name, so termsOfSession() needs the
// sessions as well: s2 leads to "2025/2026" and that to t2, t3 and t4.
void TestTimetableRules::defaultTermComparesTheShownAndTheStoredName()
{
    QFETCH(QString, session);
    QFETCH(std::optional<QString>, current);
    QFETCH(QString, chosen);
    QCOMPARE(TimetableRules::defaultTerm(TimetableRules::termsOfSession(terms, sessions, session), current),
             chosen);
}

// Class b gives its section as a bare text and so matches no id, even though the text is the name
// of x1. An empty section id means no filter, and then b is counted too.
void TestTimetableRules::classesOfASectionNeedItsRecord()
{
    const QJsonArray classes = parse(R"([{"_id":"a","section":{"_id":"x1","name":"JSS"}},
        {"_id":"b","section":"JSS"},{"_id":"c","section":{"_id":"x2"}}])");
    QCOMPARE(TimetableRules::classesOfSection(classes, u"x1"_s).size(), 1);
    QCOMPARE(TimetableRules::classesOfSection(classes, u"x1"_s).first()[u"_id"_s].toString(), u"a"_s);
    QCOMPARE(TimetableRules::classesOfSection(classes, {}).size(), 3);
}

// The expected positions are 2, 4, 3, 0. English and Games both start at 08:00 and keep their list
// order.
void TestTimetableRules::dayIsSortedByStartKeepingTies()
{
    QJsonArray slots;
    slots.append(TimetableRules::newSlot(u"Tuesday"_s, u"10:00"_s, u"10:40"_s, u"Maths"_s));
    slots.append(TimetableRules::newSlot(u"Monday"_s, u"07:00"_s, u"07:40"_s, u"Music"_s));
    slots.append(TimetableRules::newSlot(u"Tuesday"_s, u"08:00"_s, u"08:40"_s, u"English"_s));
    // Ends before it starts, so sorting by end time would put it first. It comes third, which
    // shows that only the start counts.
    slots.append(TimetableRules::newSlot(u"Tuesday"_s, u"09:15"_s, u"08:00"_s, u"Art"_s));
    slots.append(TimetableRules::newSlot(u"Tuesday"_s, u"08:00"_s, u"09:00"_s, u"Games"_s));
    QCOMPARE(startTimes(slots, TimetableRules::dayPositions(slots, u"Tuesday"_s)),
             (QStringList { u"08:00 English"_s, u"08:00 Games"_s, u"09:15 Art"_s, u"10:00 Maths"_s }));
    QVERIFY(TimetableRules::dayPositions(slots, u"Friday"_s).isEmpty());
}

// The slots at 0 and 2 are equal and have no id, so only the position can say which period is
// meant.
void TestTimetableRules::removalIsByPosition()
{
    QJsonArray slots;
    for (int index = 0; index < 3; ++index)
        slots.append(TimetableRules::newSlot(u"Monday"_s, u"08:00"_s, u"08:40"_s, u"Maths"_s));
    slots[1] = TimetableRules::newSlot(u"Monday"_s, u"08:00"_s, u"08:40"_s, u"Maths II"_s);
    const QJsonArray kept = TimetableRules::withoutSlot(slots, 1);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(TimetableRules::subjectName(kept.at(0).toObject()), u"Maths"_s);
    QCOMPARE(TimetableRules::subjectName(kept.at(1).toObject()), u"Maths"_s);
    // A position beyond the end leaves the list as it was.
    QCOMPARE(TimetableRules::withoutSlot(slots, 7), slots);
}

// The week is the first record of the list. An empty list stands for a week not saved yet and
// gives version 0 with no periods, so a first save has a version to name as well.
void TestTimetableRules::weekAsReadCarriesItsVersion()
{
    const TimetableRules::Week week = TimetableRules::weekFrom(
        parse(R"([{"version":4,"timeSlots":[{"_id":"p","dayOfWeek":"Friday"}]}])"));
    QCOMPARE(week.version, 4);
    QCOMPARE(week.slots.size(), 1);
    const TimetableRules::Week none = TimetableRules::weekFrom({});
    QCOMPARE(none.version, 0);
    QVERIFY(none.slots.isEmpty());
}

void TestTimetableRules::saveNamesTheVersionItWasReadAt()
{
    const TimetableRules::Choice choice { u"s2"_s, u"t3"_s, u"c1"_s, u"x1"_s };
    const QJsonArray slots { TimetableRules::newSlot(u"Monday"_s, u"08:00"_s, u"08:45"_s, u"Maths"_s) };
    // The last argument is the class's readable name. It does not appear in the payload, which is
    // compared as a whole below, so an additional key would fail.
    const WriteDescriptor write = TimetableRules::saveWrite(choice, 3, slots, u"JSS 1 A"_s);
    QCOMPARE(write.method, QByteArray("POST"));
    QCOMPARE(write.path, u"/timetable/manage"_s);
    QCOMPARE(write.feature, u"general"_s);
    QCOMPARE(write.operation, u"UPDATE"_s);
    QCOMPARE(write.entityId, std::optional(u"c1"_s));
    // The new period has no _id key at all, not an empty one.
    QCOMPARE(write.payload.toObject(),
             QJsonDocument::fromJson(R"({"session":"s2","term":"t3","class":"c1","section":"x1","version":3,
                 "timeSlots":[{"dayOfWeek":"Monday","startTime":"08:00","endTime":"08:45",
                 "subject":{"subjectName":"Maths"}}]})")
                 .object());
    // A section is required for a complete choice, even when session, term and class are set.
    const TimetableRules::Choice withoutSection { u"s2"_s, u"t3"_s, u"c1"_s, {} };
    QVERIFY(!withoutSection.isComplete());
    // The order of the parameters is fixed from session to section; the page's test compares the
    // same order in the query it sends.
    QCOMPARE(TimetableRules::timetableList(choice).params.at(0).first, u"session"_s);
    QCOMPARE(TimetableRules::timetableList(choice).params.at(3).first, u"section"_s);
}

// The subject and the class name are free texts placed in HTML, where an unescaped "<b>" would be
// read as markup and vanish from the print.
void TestTimetableRules::printedWeekEscapesItsTexts()
{
    const QJsonArray slots { TimetableRules::newSlot(u"Monday"_s, u"08:00"_s, u"08:45"_s,
                                                     u"<b>Maths</b>"_s) };
    const QString html = TimetableRules::printHtml(u"JSS 1 & 2"_s, u"2025/2026"_s, slots);
    QVERIFY(html.contains(u"&lt;b&gt;Maths&lt;/b&gt;"_s));
    QVERIFY(html.contains(u"JSS 1 &amp; 2"_s));
    // Monday has a period, so the text appears once for each of the other four days.
    QCOMPARE(html.count(u"No periods"_s), 4);
}

// Only a QCoreApplication is created, so nothing called from these tests may make a widget.
QTEST_GUILESS_MAIN(TestTimetableRules)
#include "tst_timetablerules.moc"
