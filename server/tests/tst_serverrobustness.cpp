// Hostile and broken input, many requests at once, and a SIGTERM in the middle of
// writes: the server answers 4xx with a `message`, never crashes, and loses nothing it acknowledged.
#include "demoserver.h"

#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Needed for text that has a meaning in a URL: a bare `%` becomes `%25` and reaches the server as
// a percent sign instead of a broken escape. The encoded form is plain ASCII, so the Latin-1
// conversion loses nothing.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A calendar event that is valid apart from whatever the caller tests. Only the title varies,
// which lets a test look for its own event in a reply.
QByteArray eventBody(const QString &title)
{
    return QJsonDocument(QJsonObject { { u"title"_s, title },
                                       { u"category"_s, u"event"_s },
                                       { u"startDate"_s, u"2026-03-10"_s } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

// All tests but the last share one server and its data, which grows as they write. They therefore
// compare counts taken before and after a request, never fixed numbers.
class ServerRobustnessTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void hostileListParametersAreRefusedOrHarmless_data();
    void hostileListParametersAreRefusedOrHarmless();
    void hostileSearchMatchesOnlyItself_data();
    void hostileSearchMatchesOnlyItself();
    void unknownIdsAreNotFound_data();
    void unknownIdsAreNotFound();
    void badWriteBodiesAreRefused_data();
    void badWriteBodiesAreRefused();
    void oversizedBodyIsRefused();
    void rangeHeadersAreIgnored_data();
    void rangeHeadersAreIgnored();
    void writesNeedTheirRole();
    void schoolWideRepliesFollowEveryWrite();
    void schoolWideRepliesStillCheckWhoAsks();
    void manyConcurrentRequestsAreServed();
    void sigtermDuringWritesKeepsAcknowledgedWrites();

private:
    // Used as a before-and-after measure of whether a write left a trace.
    qint64 calendarCount();

    DemoServer m_server;
    QString m_director;
};

// Only the director's token is kept for all the tests; other roles sign in where they are needed.
void ServerRobustnessTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
}

// After the hostile requests above, an exit code of 0 shows that the server was still running and
// could stop in order.
void ServerRobustnessTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

// Reads the total the server reports instead of counting the returned rows.
qint64 ServerRobustnessTest::calendarCount()
{
    return m_server.api().get(u"/calendar"_s, m_director).at(u"total"_s).toInteger();
}

// A value that makes no sense is refused with 400, while one that is merely too large is accepted
// and bounded. The expected limit of the refused rows is a filler that the test does not look at.
void ServerRobustnessTest::hostileListParametersAreRefusedOrHarmless_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("expectedLimit"); // the limit the reply reports when accepted
    QTest::newRow("negative limit") << u"limit=-1"_s << 400 << 0;
    QTest::newRow("zero limit") << u"limit=0"_s << 400 << 0;
    QTest::newRow("text limit") << u"limit=ten"_s << 400 << 0;
    QTest::newRow("sql in limit") << u"limit="_s + encoded(u"1; DROP TABLE students"_s) << 400 << 0;
    QTest::newRow("fraction limit") << u"limit=2.5"_s << 400 << 0;
    // The number is too large for 32 bits but still a valid whole number, so it is cut to the
    // maximum of 1000 and not refused.
    QTest::newRow("huge limit is capped") << u"limit=99999999999999"_s << 200 << 1000;
    QTest::newRow("negative page") << u"limit=5&page=-3"_s << 400 << 0;
    // A page far past the end is no error, and the limit is still reported as 5.
    QTest::newRow("huge page") << u"limit=5&page=99999999999"_s << 200 << 5;
    QTest::newRow("over-long search") << u"search="_s + QString(300, u'a') << 400 << 0;
}

// Besides the status, checks that the number of students is the same afterwards, which would
// change if text in a parameter were run as a statement.
void ServerRobustnessTest::hostileListParametersAreRefusedOrHarmless()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(int, expectedLimit);
    // One row is enough here, since `total` counts all the students whatever the limit.
    const qint64 before = m_server.api().get(u"/student?limit=1"_s, m_director).at(u"total"_s).toInteger();
    const ServerReply reply = m_server.api().get(u"/student?"_s + query, m_director);
    QCOMPARE(reply.status, status);
    if (status == 200)
        QCOMPARE(reply.at(u"limit"_s).toInt(), expectedLimit);
    else
        QVERIFY(!reply.message().isEmpty());
    QCOMPARE(m_server.api().get(u"/student?limit=1"_s, m_director).at(u"total"_s).toInteger(), before);
}

// Each text would do something if it were taken as query syntax: `%` would match everybody and `_`
// any single character. As plain text they occur in no demo student or staff record, so the
// expected total is 0.
void ServerRobustnessTest::hostileSearchMatchesOnlyItself_data()
{
    QTest::addColumn<QString>("search");
    QTest::newRow("quote and or") << u"' OR '1'='1"_s;
    QTest::newRow("comment") << u"x'); DELETE FROM students; --"_s;
    QTest::newRow("percent wildcard") << u"%"_s;
    QTest::newRow("underscore wildcard") << u"_"_s;
    QTest::newRow("backslash") << u"\\"_s;
}

// The request is valid and answered with 200; a hostile search is an ordinary search that finds
// nothing. Students and staff are both searched, as each list has its own route.
void ServerRobustnessTest::hostileSearchMatchesOnlyItself()
{
    QFETCH(QString, search);
    const qint64 before = m_server.api().get(u"/student?limit=1"_s, m_director).at(u"total"_s).toInteger();
    const ServerReply reply = m_server.api().get(u"/student?search="_s + encoded(search), m_director);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.at(u"total"_s).toInteger(), 0);
    QCOMPARE(m_server.api().get(u"/staff?search="_s + encoded(search), m_director).at(u"total"_s).toInteger(),
             0);
    QCOMPARE(m_server.api().get(u"/student?limit=1"_s, m_director).at(u"total"_s).toInteger(), before);
}

// These ids become part of a path or a query, so the ones with special characters are encoded
// first. None of them is told apart from an ordinary unknown id: the answer is 404 throughout.
void ServerRobustnessTest::unknownIdsAreNotFound_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("well-formed but unknown") << u"0123456789abcdef01234567"_s;
    QTest::newRow("sql") << encoded(u"' OR '1'='1"_s);
    QTest::newRow("wildcard") << encoded(u"%"_s);
    QTest::newRow("very long") << QString(2000, u'f');
}

// Sends the same id through an edit, a removal and a query parameter. The edit has a valid body,
// so the id is the only thing that can be refused.
void ServerRobustnessTest::unknownIdsAreNotFound()
{
    QFETCH(QString, id);
    const qint64 before = calendarCount();
    const ServerReply edited = m_server.api().put(u"/calendar/"_s + id, eventBody(u"Hijacked"_s), m_director);
    QCOMPARE(edited.status, 404);
    QVERIFY(!edited.message().isEmpty());
    const ServerReply removed = m_server.api().remove(u"/calendar/"_s + id, m_director);
    QCOMPARE(removed.status, 404);
    QVERIFY(!removed.message().isEmpty());
    // The underscore is there because `register` is a reserved word in C++.
    const ServerReply register_
        = m_server.api().get(u"/attendance/register?date=2026-01-14&classId="_s + id, m_director);
    QCOMPARE(register_.status, 404);
    QCOMPARE(calendarCount(), before);
    // An edit does not change the count, so the replies are also searched for the title that the
    // refused edit tried to set.
    QVERIFY(!m_server.api().get(u"/calendar"_s, m_director).raw.contains("Hijacked"));
}

// The text in the last column is matched with its case. Errors of shape name the JSON field, such
// as `title` or `startDate`; errors of value use the words a person reads, such as "Title" or
// "start date".
void ServerRobustnessTest::badWriteBodiesAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 400 for a body of the wrong shape, 422 for values refused
    QTest::addColumn<QString>("mentions");
    QTest::newRow("empty body") << QByteArray() << 400 << u"JSON"_s;
    QTest::newRow("broken json") << QByteArray(R"({"title": "x",)") << 400 << u"JSON"_s;
    // A bare number is valid JSON, but it is not the object that a write needs.
    QTest::newRow("json number") << QByteArray("42") << 400 << u"JSON"_s;
    QTest::newRow("title missing") << QByteArray(R"({"startDate":"2026-03-10"})") << 422 << u"Title"_s;
    QTest::newRow("title blank") << QByteArray(R"({"title":"   ","startDate":"2026-03-10"})") << 422
                                 << u"Title"_s;
    QTest::newRow("title a list") << QByteArray(R"({"title":["a"],"startDate":"2026-03-10"})") << 400
                                  << u"title"_s;
    // One long title of 121 characters. The length is treated as part of the shape, so it gives
    // 400 where a blank title gives 422.
    QTest::newRow("title too long") << QJsonDocument(QJsonObject { { u"title"_s, QString(121, u'x') },
                                                                   { u"startDate"_s, u"2026-03-10"_s } })
                                           .toJson()
                                    << 400 << u"title"_s;
    QTest::newRow("date a number") << QByteArray(R"({"title":"a","startDate":20260310})") << 400
                                   << u"startDate"_s;
    // The text is written like a date, but February has no 30th day, so it is the value that is
    // refused.
    QTest::newRow("date not a date") << QByteArray(R"({"title":"a","startDate":"2026-02-30"})") << 422
                                     << u"start date"_s;
    // Both dates are valid on their own; only their order is wrong, and the message names the end
    // date.
    QTest::newRow("end before start")
        << QByteArray(R"({"title":"a","startDate":"2026-03-10","endDate":"2026-03-01"})") << 422
        << u"end date"_s;
    QTest::newRow("unknown category")
        << QByteArray(R"({"title":"a","startDate":"2026-03-10","category":"party"})") << 422 << u"type"_s;
    QTest::newRow("category a boolean")
        << QByteArray(R"({"title":"a","startDate":"2026-03-10","category":true})") << 400 << u"category"_s;
}

// Sent by the director, who may write events, so the body alone decides. The count shows that
// nothing was stored along with the refusal.
void ServerRobustnessTest::badWriteBodiesAreRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, mentions);
    const qint64 before = calendarCount();
    const ServerReply reply = m_server.api().post(u"/calendar"_s, body, m_director);
    QCOMPARE(reply.status, status);
    QVERIFY2(reply.message().contains(mentions), qPrintable(reply.message()));
    QCOMPARE(calendarCount(), before);
}

void ServerRobustnessTest::oversizedBodyIsRefused()
{
    const qint64 before = calendarCount();
    // Complete, well-formed JSON with a 9 MiB description, so only its size can be the reason for
    // the 413.
    const QByteArray huge = R"({"title":"big","startDate":"2026-03-10","description":")"
        + QByteArray(9 * 1024 * 1024, 'x') + R"("})";
    const ServerReply reply = m_server.api().post(u"/calendar"_s, huge, m_director);
    QCOMPARE(reply.status, 413);
    QVERIFY(!reply.message().isEmpty());
    QCOMPARE(calendarCount(), before);
    // A small request without a token, to see that the server still answers after turning the
    // large one away.
    QCOMPARE(m_server.api().get(u"/test"_s).status, 200);
}

// The two long headers are the same, once with a token and once without, since a refusal must not
// be multiplied either.
void ServerRobustnessTest::rangeHeadersAreIgnored_data()
{
    // Each range of a multi-range request would repeat the whole reply in a part of its own.
    QByteArray manyRanges = "bytes=0-";
    // Starts at 8 bytes and grows by 3 each time, so it ends after 2664 additions at exactly 8000
    // bytes, a header with 2665 ranges.
    while (manyRanges.size() < 8000)
        manyRanges += ",0-";
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QByteArray>("range");
    QTest::newRow("many whole ranges") << true << manyRanges;
    QTest::newRow("many ranges unsigned") << false << manyRanges;
    QTest::newRow("one part") << true << QByteArray("bytes=10-20");
    // A server that honoured ranges would answer this one with 416, as no part of the reply starts
    // that far in.
    QTest::newRow("past the end") << true << QByteArray("bytes=99999999-");
}

// Makes the same request with and without the header and expects equal replies. Comparing with the
// plain reply, and not with a fixed status, lets the signed-in and unsigned rows share one test.
void ServerRobustnessTest::rangeHeadersAreIgnored()
{
    QFETCH(bool, signedIn);
    QFETCH(QByteArray, range);
    const QString path = u"/student?limit=1000"_s;
    const QString token = signedIn ? m_director : QString();
    const ServerReply whole = m_server.api().get(path, token);
    const ServerReply ranged = m_server.api().getWith(path, token, { { "Range", range } });
    QCOMPARE(ranged.status, whole.status);
    QCOMPARE(ranged.raw.size(), whole.raw.size());
    QCOMPARE(ranged.raw, whole.raw);
    // A partial reply would have to carry this header, so its absence confirms that the whole
    // reply was sent as such.
    QVERIFY(!ranged.headers.contains("content-range"));
}

// One user writes and another reads. Both read before the write, so a shared list exists that the
// write has to make invalid.
void ServerRobustnessTest::schoolWideRepliesFollowEveryWrite()
{
    // Lists the whole school shares are built once per write; a reader must never see one
    // from before a write that was answered.
    const QString other = m_server.tokenFor(u"admin-officer"_s);
    // From the second round on, the list that goes out of date is one built after an earlier
    // write, so replacing it must work repeatedly and not just the first time.
    for (int round = 0; round < 3; ++round) {
        const qint64 before = m_server.api().get(u"/calendar"_s, other).at(u"total"_s).toInteger();
        QCOMPARE(m_server.api().get(u"/calendar"_s, m_director).at(u"total"_s).toInteger(), before);
        const QString title = u"Kept reply %1"_s.arg(round);
        QCOMPARE(m_server.api().post(u"/calendar"_s, eventBody(title), m_director).status, 201);
        const ServerReply after = m_server.api().get(u"/calendar"_s, other);
        // The writer had its 201 before this read began, so the new event must already be counted.
        QCOMPARE(after.at(u"total"_s).toInteger(), before + 1);
        QVERIFY(after.raw.contains(title.toUtf8()));
    }
}

// The order matters: the director's request comes first, so the list may already be built when the
// others ask for the same address. A teacher is known but not allowed, hence 403; without a token
// it is 401.
void ServerRobustnessTest::schoolWideRepliesStillCheckWhoAsks()
{
    QCOMPARE(m_server.api().get(u"/staff?limit=300"_s, m_director).status, 200);
    QCOMPARE(m_server.api().get(u"/staff?limit=300"_s, m_server.tokenFor(u"teacher"_s)).status, 403);
    QCOMPARE(m_server.api().get(u"/staff?limit=300"_s).status, 401);
}

// Follows one event from creation to removal by the director, with the teacher's attempts in
// between.
void ServerRobustnessTest::writesNeedTheirRole()
{
    const ServerReply created = m_server.api().post(u"/calendar"_s, eventBody(u"Open day"_s), m_director);
    QCOMPARE(created.status, 201);
    const QString id = created.at(u"data._id"_s).toString();
    QCOMPARE(created.at(u"data.title"_s).toString(), u"Open day"_s);

    const QString teacher = m_server.tokenFor(u"teacher"_s);
    const ServerReply refused = m_server.api().post(u"/calendar"_s, eventBody(u"Teacher's party"_s), teacher);
    QCOMPARE(refused.status, 403);
    QVERIFY(!refused.message().isEmpty());
    // The event must survive this, because the director's edit below expects to find it.
    QCOMPARE(m_server.api().remove(u"/calendar/"_s + id, teacher).status, 403);
    // Refusal by role covers reading as well: a teacher may not see the expenses.
    QCOMPARE(m_server.api().get(u"/expenses?limit=200"_s, teacher).status, 403);

    const ServerReply edited
        = m_server.api().put(u"/calendar/"_s + id, eventBody(u"Open day (moved)"_s), m_director);
    QCOMPARE(edited.status, 200);
    QCOMPARE(edited.at(u"data.title"_s).toString(), u"Open day (moved)"_s);
    QCOMPARE(m_server.api().remove(u"/calendar/"_s + id, m_director).status, 200);
    // A second removal of the same id finds nothing, which shows that the first one took effect.
    QCOMPARE(m_server.api().remove(u"/calendar/"_s + id, m_director).status, 404);
}

// Takes each reply once while nothing else is running, then has 12 threads ask for the same lists
// and compares them byte for byte. Together they make 96 reads, 12 sign-ins and 12 writes.
void ServerRobustnessTest::manyConcurrentRequestsAreServed()
{
    // More at once than the client's four, mixing sign-ins, reads and writes.
    constexpr int Workers = 12;
    constexpr int RoundsEach = 8;
    const QStringList paths = { u"/student?limit=500"_s, u"/class?limit=200"_s,
                                u"/subject-class/get?limit=200"_s, u"/schools/dashboard/overview"_s };
    QHash<QString, QByteArray> expected;
    for (const QString &path : paths)
        expected.insert(path, m_server.api().get(path, m_director).raw);
    const QString email = m_server.emailFor(u"admin-officer"_s);
    const qint64 before = calendarCount();

    // The threads only count failures, because a Qt Test macro in a worker would return from the
    // lambda and not from the test. The counter is atomic as several threads may raise it at once.
    std::atomic<int> failures = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w) {
        workers.emplace_back([&, w] {
            // Each thread has a caller of its own, so no two of them share a connection object.
            const ApiCaller api(m_server.port());
            for (int round = 0; round < RoundsEach; ++round) {
                // Shifts the starting point by worker, so different lists are requested at the
                // same time: worker 5 in round 2 takes (5 + 2) % 4 = 3, the dashboard.
                const QString &path = paths.at((w + round) % paths.size());
                if (api.get(path, m_director).raw != expected.value(path))
                    ++failures;
                // Sign-ins fall in the first round and writes in the second, which bunches each
                // kind together while the reads go on.
                if (round == 0 && m_server.signIn(email).value(u"token"_s).toString().isEmpty())
                    ++failures;
                if (round == 1
                    && api.post(u"/calendar"_s, eventBody(u"Load %1"_s.arg(w)), m_director).status != 201)
                    ++failures;
            }
        });
    }
    // All the threads have to end before the counter and the calendar are checked, and before the
    // locals they refer to go out of scope.
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(failures.load(), 0);
    // One event per worker: fewer would be a lost write, more a repeated one.
    QCOMPARE(calendarCount(), before + Workers);
}

// Uses a server of its own, because it is stopped and started again halfway. The rule tested is
// that an event answered with 201 is still there after the restart.
void ServerRobustnessTest::sigtermDuringWritesKeepsAcknowledgedWrites()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.log()));
    const QString token = server.tokenFor(u"principal"_s);
    constexpr int Writers = 6;
    QMutex mutex;
    // Ids of the writes that were answered with 201, shared by all the writers and guarded by the
    // mutex, since QSet does not allow changes from several threads at once.
    QSet<QString> acknowledged;
    std::atomic<bool> stop = false;
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w) {
        writers.emplace_back([&, w] {
            const ApiCaller api(server.port());
            // Bounded: the loop ends at the signal, or after a fixed number of writes.
            for (int n = 0; n < 2000 && !stop; ++n) {
                // The title holds the writer and its counter, so no two events have the same one.
                // Once the server is going down a request may fail; its reply is not a 201, so
                // nothing is recorded and no failure is raised.
                const ServerReply reply
                    = api.post(u"/calendar"_s, eventBody(u"Write %1-%2"_s.arg(w).arg(n)), token);
                if (reply.status == 201) {
                    const QMutexLocker lock(&mutex);
                    acknowledged.insert(reply.at(u"data._id"_s).toString());
                }
            }
        });
    }
    // Waits up to ten seconds until 30 writes have been answered, so the signal arrives with the
    // writers in full swing and there is something to lose.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QMutexLocker lock(&mutex);
                                 return acknowledged.size() >= 30;
                             }()),
                             10000);
    // The writers are told to stop only after the server has ended, so requests keep arriving
    // throughout the shutdown, and it must still exit with 0.
    QCOMPARE(server.terminate(), 0);
    stop = true;
    // After this no thread touches the set, which is why it is read below without the lock.
    for (std::thread &writer : writers)
        writer.join();

    QVERIFY2(server.restart(), qPrintable(server.log()));
    const QString fresh = server.tokenFor(u"principal"_s);
    // Read with a new sign-in from the restarted server, so the events come from what was stored
    // and not from the memory of the old process.
    const QJsonArray events = server.api().get(u"/calendar?limit=1000"_s, fresh).at(u"data"_s).toArray();
    QSet<QString> stored;
    for (const QJsonValue &event : events)
        stored.insert(event[u"_id"_s].toString());
    // Checked in one direction only. The server may hold more events than were acknowledged, since
    // a write can be stored just before its answer is cut off.
    for (const QString &id : std::as_const(acknowledged))
        QVERIFY2(stored.contains(id), qPrintable(u"acknowledged write lost: "_s + id));
    // The token from before the restart still works, so people stay signed in when the server is
    // restarted.
    QCOMPARE(server.api().get(u"/staff/me"_s, token).status, 200);
    QCOMPARE(server.terminate(), 0);
}

QTEST_GUILESS_MAIN(ServerRobustnessTest)
#include "tst_serverrobustness.moc"
