// The academic period screen's rules, without widgets.
#include "academic/period/academicperiodrules.h"
#include "core/waitingrows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace AcademicPeriodRules;

namespace {

// Turns a JSON literal into an object for inputs and expected values alike. fromJson() gives a
// null document for malformed text and object() is then empty, so a typo in a literal shows up as
// a failed comparison and not as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Builds the result that readList() is given in listsReadTheirOwnKeys(). A status from 200 to 299
// yields the reply itself; anything else yields a Failure that still carries the reply, so the
// message in the body stays within reach. For example 404 becomes BadRequest, while 500 and 502
// become BadResponse.
ApiResult replied(int status, const QByteArray &body)
{
    ApiReply reply;
    reply.status = status;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A bare array has to stay an array: object() on an array document returns an empty object,
    // and the row "sections as a bare list" would lose its one record.
    reply.data = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    if (status >= 200 && status < 300)
        return reply;
    return Failure(ApiFailure { u"Request failed with status code %1"_s.arg(status),
                                status >= 500 ? FailureKind::BadResponse : FailureKind::BadRequest, reply });
}

} // namespace

// Most tests here come in pairs: Qt Test runs the _data slot first, then calls the slot of the
// same name once per row. The type given to addColumn() must be exactly the type named in QFETCH,
// and the column names must match too, or the fetch fails at run time and not at compile time.
class TestAcademicPeriodRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionCode_data();
    void sectionCode();
    void displayDate_data();
    void displayDate();
    void createdByName_data();
    void createdByName();
    void termNamesAndSessions();
    void rowTexts();
    void activeBadge_data();
    void activeBadge();
    void paneForTab();
    void sessionTitle_data();
    void sessionTitle();
    void formProblems();
    void writes_data();
    void writes();
    void waitingWritesInTheUsersWords_data();
    void waitingWritesInTheUsersWords();
    void periodAfterSession_data();
    void periodAfterSession();
    void periodAfterTerm();
    void preferredSession();
    void listsReadTheirOwnKeys_data();
    void listsReadTheirOwnKeys();
};

// The code is built from the first letters of the words, in capitals, and stops at four: "one two
// three four five" gives OTTF and the fifth word is ignored. A word that starts with a digit adds
// nothing, so "Nursery 1" is N. Repeated or outer blanks make no empty words.
void TestAcademicPeriodRules::sectionCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("three words") << u"Senior Secondary School"_s << u"SSS"_s;
    QTest::newRow("number dropped") << u"Nursery 1"_s << u"N"_s;
    QTest::newRow("at most four") << u"one two three four five"_s << u"OTTF"_s;
    QTest::newRow("extra blanks") << u"  Junior   Secondary  "_s << u"JS"_s;
    // With no word to take a letter from, the code falls back on the start of the name, so it is
    // not left empty although the name has text.
    QTest::newRow("no letter words") << u"123 456"_s << u"123"_s;
    // É does not count as a usable first letter, and it is not reduced to E either; the word is
    // passed over and "primaire" alone gives P.
    QTest::newRow("non-latin start") << u"École primaire"_s << u"P"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestAcademicPeriodRules::sectionCode()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    // The qualifier is needed here and in the similar tests below: inside the class the plain name
    // finds the test slot first, which hides the function brought in by the using directive.
    QCOMPARE(AcademicPeriodRules::sectionCode(name), code);
}

// Dates are shown as the day in UTC, whatever offset the text carries and whatever zone the
// machine is in. Text that is no date is shown as it came, and an empty or absent value becomes a
// dash.
void TestAcademicPeriodRules::displayDate_data()
{
    // The column holds a QJsonValue and not a string so that a row can pass Undefined, which is
    // what reading an absent key from an object gives.
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("utc midnight") << QJsonValue(u"2025-09-08T00:00:00.000Z"_s) << u"2025-09-08"_s;
    // 23:30 at two hours behind UTC is 01:30 UTC on the following day, so the 8th is shown as the
    // 9th.
    QTest::newRow("offset crosses the day") << QJsonValue(u"2025-09-08T23:30:00-02:00"_s) << u"2025-09-09"_s;
    // The opposite case: 00:30 at one hour ahead of UTC is 23:30 UTC on the day before, so the 8th
    // is shown as the 7th.
    QTest::newRow("offset before utc") << QJsonValue(u"2025-09-08T00:30:00+01:00"_s) << u"2025-09-07"_s;
    QTest::newRow("plain date") << QJsonValue(u"2026-01-05"_s) << u"2026-01-05"_s;
    // Read as local time, this value would move to 2026-01-01 on a machine west of UTC. Taking it
    // as UTC keeps the last second of the year in its own year everywhere.
    QTest::newRow("no zone counts as utc") << QJsonValue(u"2025-12-31T23:59:59"_s) << u"2025-12-31"_s;
    QTest::newRow("unparsable") << QJsonValue(u"next Monday"_s) << u"next Monday"_s;
    QTest::newRow("empty") << QJsonValue(u""_s) << u"—"_s;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << u"—"_s;
}

void TestAcademicPeriodRules::displayDate()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, shown);
    QCOMPARE(AcademicPeriodRules::displayDate(value), shown);
}

// First name, other name and surname are joined in that order with one blank between them. An
// empty part is left out together with its blank, so "Ada", "" and "Okafor" give "Ada Okafor"
// without a double space.
void TestAcademicPeriodRules::createdByName_data()
{
    QTest::addColumn<QJsonValue>("createdBy");
    QTest::addColumn<QString>("shown");
    QTest::newRow("all names") << QJsonValue(
        object(R"({"firstName":"Ada","otherName":"Ngozi","surname":"Okafor"})"))
                               << u"Ada Ngozi Okafor"_s;
    QTest::newRow("empty other name")
        << QJsonValue(object(R"({"firstName":"Ada","otherName":"","surname":"Okafor"})")) << u"Ada Okafor"_s;
    QTest::newRow("no names") << QJsonValue(object(R"({"_id":"s1"})")) << u"—"_s;
    // The creator may arrive as a plain identifier instead of an object. It is not shown to the
    // user; the dash stands there as it does for an object without names.
    QTest::newRow("bare identifier") << QJsonValue(u"665f1c2e9b"_s) << u"—"_s;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << u"—"_s;
}

void TestAcademicPeriodRules::createdByName()
{
    QFETCH(QJsonValue, createdBy);
    QFETCH(QString, shown);
    QCOMPARE(AcademicPeriodRules::createdByName(createdBy), shown);
}

// Covers the small translations that the table rows build on: the stored term codes, the two
// shapes of a term's session, and the status.
void TestAcademicPeriodRules::termNamesAndSessions()
{
    QCOMPARE(termDisplayName(u"1st"_s), u"First Term"_s);
    QCOMPARE(termDisplayName(u"2nd"_s), u"Second Term"_s);
    QCOMPARE(termDisplayName(u"3rd"_s), u"Third Term"_s);
    // A term outside the three known codes keeps its own text, so a differently named term is
    // still readable in the list.
    QCOMPARE(termDisplayName(u"Summer"_s), u"Summer"_s);
    QCOMPARE(termSessionName(u"2025/2026"_s), u"2025/2026"_s);
    // The session of a term comes either as its name or as an object with the name inside; both
    // must give the same kind of text.
    QCOMPARE(termSessionName(object(R"({"_id":"x","session":"2024/2025"})")), u"2024/2025"_s);
    QCOMPARE(statusText(object(R"({"status":"active"})")), u"active"_s);
    // The status is reduced to two values: a word other than "active", here "closed", is reported
    // as inactive and not passed on.
    QCOMPARE(statusText(object(R"({"status":"closed"})")), u"inactive"_s);
}

// Fixes the order of the cells, which has to agree with the table's columns: session, open date,
// close date and creator for a session; term, session, open date and close date for a term.
// Neighbouring raw literals are joined by the compiler, so each pair forms one JSON object.
void TestAcademicPeriodRules::rowTexts()
{
    QCOMPARE(sessionRowTexts(object(R"({"session":"2025/2026","openDate":"2025-09-08T00:00:00.000Z",)"
                                    R"("closeDate":"","createdBy":{"firstName":"Ada","surname":"Okafor"}})")),
             QStringList({ u"2025/2026"_s, u"2025-09-08"_s, u"—"_s, u"Ada Okafor"_s }));
    QCOMPARE(termRowTexts(object(R"({"term":"3rd","session":{"_id":"s1","session":"2024/2025"},)"
                                 R"("openDate":"2025-04-27","closeDate":"2025-07-24"})")),
             QStringList({ u"Third Term"_s, u"2024/2025"_s, u"2025-04-27"_s, u"2025-07-24"_s }));
}

// One missing half is replaced by a dash so that the other half keeps its place in the text. With
// both missing the result is empty rather than "Active: — • —", which lets a caller tell that
// there is nothing to show.
void TestAcademicPeriodRules::activeBadge_data()
{
    QTest::addColumn<std::optional<QString>>("session");
    QTest::addColumn<std::optional<QString>>("term");
    QTest::addColumn<QString>("badge");
    QTest::newRow("both") << std::optional(u"2025/2026"_s) << std::optional(u"Second Term"_s)
                          << u"Active: 2025/2026 • Second Term"_s;
    QTest::newRow("session only") << std::optional(u"2025/2026"_s) << std::optional<QString>()
                                  << u"Active: 2025/2026 • —"_s;
    QTest::newRow("term only") << std::optional<QString>() << std::optional(u"First Term"_s)
                               << u"Active: — • First Term"_s;
    QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << QString();
}

void TestAcademicPeriodRules::activeBadge()
{
    QFETCH(std::optional<QString>, session);
    QFETCH(std::optional<QString>, term);
    QFETCH(QString, badge);
    QCOMPARE(AcademicPeriodRules::activeBadge(session, term), badge);
}

// The three known tab names map to their panes. A name from elsewhere, such as "students", gives a
// result that tests false and does not fall back on one of the panes.
void TestAcademicPeriodRules::paneForTab()
{
    QCOMPARE(AcademicPeriodRules::paneForTab(u"session"_s), Pane::Sessions);
    QCOMPARE(AcademicPeriodRules::paneForTab(u"term"_s), Pane::Terms);
    QCOMPARE(AcademicPeriodRules::paneForTab(u"section"_s), Pane::Sections);
    QVERIFY(!AcademicPeriodRules::paneForTab(u"students"_s));
}

// A title is four digits, a slash and four digits, with blanks allowed around it. The refused rows
// each break one part of that: the separator, the number of digits, the number of years, or a
// letter among the digits.
void TestAcademicPeriodRules::sessionTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("years") << u"2025/2026"_s << true;
    QTest::newRow("blanks around") << u" 2025/2026 "_s << true;
    QTest::newRow("dash") << u"2025-2026"_s << false;
    QTest::newRow("short years") << u"25/26"_s << false;
    QTest::newRow("one year") << u"2025"_s << false;
    QTest::newRow("letters") << u"20a5/2026"_s << false;
    QTest::newRow("three parts") << u"2025/2026/2027"_s << false;
}

void TestAcademicPeriodRules::sessionTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, accepted);
    QCOMPARE(isSessionTitle(title), accepted);
    const QDate day(2025, 9, 8);
    // The same title goes through the whole form with a valid pair of dates, a year apart, so the
    // title is the one thing that can raise a problem. This keeps the form's verdict in step with
    // isSessionTitle().
    QCOMPARE(sessionFormProblem(title, day, day.addYears(1)).isEmpty(), accepted);
}

// The form functions return the problem as text, and an empty text means the form may be sent.
// Only emptiness is checked, so the wording can change without touching this test. Dates are
// optional because a date field may still be unset.
void TestAcademicPeriodRules::formProblems()
{
    const QDate day(2025, 9, 8);
    QVERIFY(!sessionFormProblem(u"  "_s, day, day).isEmpty());
    QVERIFY(!sessionFormProblem(u"2025/2026"_s, std::nullopt, day).isEmpty());
    QVERIFY(!sessionFormProblem(u"2025/2026"_s, day, std::nullopt).isEmpty());
    QVERIFY(!termFormProblem(QString(), day, day).isEmpty());
    QVERIFY(!termFormProblem(u"2025/2026"_s, day, std::nullopt).isEmpty());
    // Opening and closing on the same day is allowed for a term, so the date rule must not demand
    // that the end lies strictly later.
    QVERIFY(termFormProblem(u"2025/2026"_s, day, day).isEmpty());
    QVERIFY(!sectionFormProblem(u"   "_s).isEmpty());
    QVERIFY(sectionFormProblem(u"Primary"_s).isEmpty());
}

// Each row pairs a descriptor made by the rules with the request it must describe. The entity id
// is unset for a create, since the record has no id yet, and holds the target's id for an update.
void TestAcademicPeriodRules::writes_data()
{
    QTest::addColumn<WriteDescriptor>("write");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("payload");
    QTest::addColumn<std::optional<QString>>("entityId");

    const QDate open(2025, 9, 8);
    const QDate close(2026, 7, 24);
    // Sessions send their dates as UTC midnight timestamps, whereas the term row below sends plain
    // dates. The two formats must not be unified by accident. The blanks around the title are gone
    // from the payload.
    QTest::newRow("create session") << createSessionWrite(u" 2025/2026 "_s, open, close) << u"CREATE"_s
                                    << QByteArray("POST") << u"/session/create"_s
                                    << QJsonValue(object(
                                           R"({"session":"2025/2026","openDate":"2025-09-08T00:00:00.000Z",)"
                                           R"("closeDate":"2026-07-24T00:00:00.000Z"})"))
                                    << std::optional<QString>();
    // Activation goes through the path named "deactivate"; the status in the query decides the
    // outcome. There is no body, and the payload is therefore Undefined and not an empty object.
    QTest::newRow("activate session") << activateSessionWrite(u"s42"_s, u"2025/2026"_s) << u"UPDATE"_s
                                      << QByteArray("PATCH") << u"/session/deactivate/s42?status=active"_s
                                      << QJsonValue(QJsonValue::Undefined) << std::optional(u"s42"_s);
    QTest::newRow("create term") << createTermWrite(u"2nd"_s, u"2025/2026"_s, open, close) << u"CREATE"_s
                                 << QByteArray("POST") << u"/term"_s
                                 << QJsonValue(object(R"({"term":"2nd","session":"2025/2026",)"
                                                      R"("openDate":"2025-09-08","closeDate":"2026-07-24"})"))
                                 << std::optional<QString>();
    // Unlike a session, a term gets its new status twice, in the query and in the body.
    QTest::newRow("activate term") << activateTermWrite(u"t7"_s, u"First Term, 2025/2026"_s) << u"UPDATE"_s
                                   << QByteArray("PATCH") << u"/term/t7?status=active"_s
                                   << QJsonValue(object(R"({"status":"active"})")) << std::optional(u"t7"_s);
    QTest::newRow("create section") << createSectionWrite(u"  Senior Secondary School "_s) << u"CREATE"_s
                                    << QByteArray("POST") << u"/section/create"_s
                                    << QJsonValue(object(R"({"name":"Senior Secondary School"})"))
                                    << std::optional<QString>();
}

void TestAcademicPeriodRules::writes()
{
    QFETCH(WriteDescriptor, write);
    QFETCH(QString, operation);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonValue, payload);
    QFETCH(std::optional<QString>, entityId);
    // One feature name serves all the rows, so it is checked here and has no column of its own.
    QCOMPARE(write.feature, u"general"_s);
    QCOMPARE(write.operation, operation);
    QCOMPARE(write.method, method);
    QCOMPARE(write.path, path);
    // QJsonValue compares objects by key and value, so the order in which the payload was filled
    // plays no part.
    QCOMPARE(write.payload, payload);
    QCOMPARE(write.entityId, entityId);
}

// The first column is an index into the list of writes built in the test below. Inserting or
// reordering writes there means renumbering these rows.
void TestAcademicPeriodRules::waitingWritesInTheUsersWords_data()
{
    QTest::addColumn<int>("write");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("words");
    QTest::newRow("new session") << 0 << sessionsListName << u"New session 2027/2028"_s;
    QTest::newRow("term under a listed session") << 1 << termsListName << u"Term 2nd of 2025/2026"_s;
    // The term was made under a session that is itself still waiting, so its write holds a local
    // id in place of a name. The words must show 2027/2028, found through the queued session, and
    // not that id.
    QTest::newRow("term under a waiting session") << 2 << termsListName << u"Term 1st of 2027/2028"_s;
    QTest::newRow("section") << 3 << sectionsListName << u"Section Adult Literacy"_s;
    QTest::newRow("session made active") << 4 << sessionsListName << u"Make 2024/2025 the active session"_s;
    QTest::newRow("term made active")
        << 5 << termsListName << u"Make First Term, 2024/2025 the active term"_s;
}

// Follows a write from its descriptor to the text a user reads: the descriptors become queued
// mutations, and WaitingRows words them with the help of the catalog. The whole queue is passed in
// for each row, because one entry may need another to be worded.
void TestAcademicPeriodRules::waitingWritesInTheUsersWords()
{
    QFETCH(int, write);
    QFETCH(QString, list);
    QFETCH(QString, words);
    WriteCatalog catalog;
    // The non-const reference lets each kind be moved into the catalog. The list returned by
    // writeKinds() is spent after the loop and must not be read again.
    for (WriteKind &kind : writeKinds())
        catalog.add(std::move(kind));
    // This id has to appear twice: as the session of the third write and as the local id of the
    // first queue entry. If the two differ, the term can no longer be traced to its session.
    const QString waitingSession = u"offline-mut-1700000000000-abcde"_s;
    const QList<WriteDescriptor> writes {
        createSessionWrite(u"2027/2028"_s, QDate(2027, 9, 1), QDate(2028, 7, 1)),
        createTermWrite(u"2nd"_s, u"2025/2026"_s, QDate(2026, 1, 5), QDate(2026, 4, 2)),
        createTermWrite(u"1st"_s, waitingSession, QDate(2027, 9, 6), QDate(2027, 12, 10)),
        createSectionWrite(u" Adult Literacy "_s),
        activateSessionWrite(u"s1"_s, u"2024/2025"_s),
        activateTermWrite(u"t1"_s, u"First Term, 2024/2025"_s),
    };
    QList<QueuedMutation> queue;
    for (qsizetype i = 0; i < writes.size(); ++i) {
        // Entry 0 gets the id that the waiting term refers to; the others get their index at the
        // end, so entry 2 becomes offline-mut-1700000000000-00002. The ids must be distinct, since
        // the row is looked up by id.
        queue.append(
            queuedWrite(writes.at(i),
                        i == 0 ? waitingSession : u"offline-mut-1700000000000-0000"_s + QString::number(i)));
    }
    const QList<WaitingRow> rows = WaitingRows::forList(queue, catalog, list);
    // The position in the queue does not serve as a position in the rows, which are asked for one
    // list at a time. The local id links the two.
    const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                  [&](const WaitingRow &r) { return r.localId == queue.at(write).localId; });
    // QVERIFY leaves the function when it fails, which keeps the next line from dereferencing the
    // end iterator.
    QVERIFY(row != rows.cend());
    QCOMPARE(row->text, words);
    // The refusal of a dated write names its fields as the form does.
    QCOMPARE(catalog.inFormWords(queue.at(0), u"'closeDate' must be after 'openDate'."_s),
             u"“End Date” must be after “Start Date”."_s);
}

// A term belongs to one session, so the current term survives only if the new session is known to
// be active. Both an inactive session and one without a status drop it.
void TestAcademicPeriodRules::periodAfterSession_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<std::optional<QString>>("currentTerm");
    QTest::addColumn<std::optional<QString>>("term");
    // The term of the old session must not stay in the context: the server has made it inactive.
    QTest::newRow("another session drops the term")
        << QByteArray(R"({"_id":"s1","session":"2026/2027","status":"inactive"})")
        << std::optional(u"Third Term"_s) << std::optional<QString>();
    QTest::newRow("a session of unknown status drops the term")
        << QByteArray(R"({"session":"2026/2027"})") << std::optional(u"Third Term"_s)
        << std::optional<QString>();
    QTest::newRow("the active session keeps its term")
        << QByteArray(R"({"_id":"s1","session":"2026/2027","status":"active"})")
        << std::optional(u"Second Term"_s) << std::optional(u"Second Term"_s);
    // Keeping the term means keeping what was there: an unset term stays unset and is not filled
    // in with a default.
    QTest::newRow("the active session without a term stays without")
        << QByteArray(R"({"session":"2026/2027","status":"active"})") << std::optional<QString>()
        << std::optional<QString>();
}

void TestAcademicPeriodRules::periodAfterSession()
{
    QFETCH(QByteArray, session);
    QFETCH(std::optional<QString>, currentTerm);
    QFETCH(std::optional<QString>, term);
    // object() reads up to a terminating zero, which constData() of a QByteArray provides.
    const Period period = AcademicPeriodRules::periodAfterSession(object(session.constData()), currentTerm);
    QCOMPARE(period.session, u"2026/2027"_s);
    QCOMPARE(period.term, term);
}

// The session named by the term itself wins over the current one, so 1999/2000 is ignored in the
// first case. The second argument steps in when the term names no session, and without either the
// session stays unset rather than becoming an empty text.
void TestAcademicPeriodRules::periodAfterTerm()
{
    const Period term = AcademicPeriodRules::periodAfterTerm(
        object(R"({"_id":"t1","term":"2nd","session":"2025/2026"})"), u"1999/2000"_s);
    QCOMPARE(term.session, u"2025/2026"_s);
    QCOMPARE(term.term, u"Second Term"_s);
    const Period populated = AcademicPeriodRules::periodAfterTerm(
        object(R"({"term":"1st","session":{"_id":"s1","session":"2024/2025"}})"), std::nullopt);
    QCOMPARE(populated.session, u"2024/2025"_s);
    const Period orphan = AcademicPeriodRules::periodAfterTerm(object(R"({"term":"3rd"})"), u"2025/2026"_s);
    QCOMPARE(orphan.session, u"2025/2026"_s);
    QVERIFY(!AcademicPeriodRules::periodAfterTerm(object(R"({"term":"3rd"})"), std::nullopt).session);
}

// The active session is preferred over an earlier one in the list: 2025/2026 stands second and is
// still chosen.
void TestAcademicPeriodRules::preferredSession()
{
    const QJsonArray sessions
        = QJsonDocument::fromJson(
              R"([{"session":"2024/2025","status":"inactive"},{"session":"2025/2026","status":"active"}])")
              .array();
    QCOMPARE(AcademicPeriodRules::preferredSession(sessions), u"2025/2026"_s);
    QJsonArray noneActive = sessions;
    // QJsonArray has value semantics, so this leaves the original array whole for the last check.
    // Without an active entry an inactive one is still offered, and an empty list gives an empty
    // name.
    noneActive.removeLast();
    QCOMPARE(AcademicPeriodRules::preferredSession(noneActive), u"2024/2025"_s);
    QCOMPARE(AcademicPeriodRules::preferredSession({}), QString());
    QCOMPARE(sessionNames(sessions), QStringList({ u"2024/2025"_s, u"2025/2026"_s }));
}

// A list may arrive under its own key, under that key inside "data", or as a bare array, and each
// request must find its records in the shape shown. The error column is empty where the load
// counts as successful.
void TestAcademicPeriodRules::listsReadTheirOwnKeys_data()
{
    QTest::addColumn<ListRequest>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("error");

    QTest::newRow("sessions under their key")
        << AcademicPeriodRules::sessionsList() << 200
        << QByteArray(R"({"sessions":[{"_id":"a"},{"_id":"b"}]})") << 2 << QString();
    QTest::newRow("terms under data") << AcademicPeriodRules::termsList() << 200
                                      << QByteArray(R"({"data":{"terms":[{"_id":"a"}]}})") << 1 << QString();
    QTest::newRow("sections as a bare list")
        << AcademicPeriodRules::sectionsList() << 200 << QByteArray(R"([{"_id":"a"}])") << 1 << QString();
    // For terms a 404 means that none have been created yet, so the result is an empty list
    // without an error. The next row shows that sessions do not share this exception and pass on
    // the server's message.
    QTest::newRow("404 as no terms yet") << AcademicPeriodRules::termsList() << 404
                                         << QByteArray(R"({"message":"No terms found"})") << 0 << QString();
    QTest::newRow("404 of sessions is an error")
        << AcademicPeriodRules::sessionsList() << 404 << QByteArray(R"({"message":"Not here"})") << 0
        << u"Not here"_s;
    // The body holds no message, so the text comes from the request itself. The three fallback
    // rows differ to show that each list names what could not be loaded.
    QTest::newRow("sessions fallback") << AcademicPeriodRules::sessionsList() << 500 << QByteArray("{}") << 0
                                       << u"Failed to load academic sessions."_s;
    QTest::newRow("terms fallback") << AcademicPeriodRules::termsList() << 500 << QByteArray("{}") << 0
                                    << u"Failed to load academic terms."_s;
    QTest::newRow("sections fallback") << AcademicPeriodRules::sectionsList() << 502 << QByteArray("{}") << 0
                                       << u"Failed to load school sections."_s;
}

void TestAcademicPeriodRules::listsReadTheirOwnKeys()
{
    QFETCH(ListRequest, request);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, records);
    QFETCH(QString, error);
    const ListLoad load = readList(replied(status, body), request);
    QCOMPARE(load.records.size(), records);
    QCOMPARE(load.error, error);
}

// The rules need no widgets, so the guiless main creates just a QCoreApplication and the test runs
// without a display. The moc include below is needed because the class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestAcademicPeriodRules)
#include "tst_academicperiodrules.moc"
