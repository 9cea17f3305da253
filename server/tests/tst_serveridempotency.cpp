// Writes sent with an Idempotency-Key: applied at most once per staff member and key, a
// repeat answered with the first reply (also while the first is running, and after a
// restart), a key reused for another request refused, and writes without a key as before.
#include "demoserver.h"

#include "storage/database.h"
#include "storage/statement.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>

#include <latch>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray sectionBody(const QString &name)
{
    return json({ { u"name"_s, name } });
}

QByteArray staffBody(const QString &surname)
{
    return json({ { u"firstName"_s, u"Ada"_s },
                  { u"surname"_s, surname },
                  { u"email"_s, QString(surname.toLower() + u"@staff.example"_s) },
                  { u"phoneNumber"_s, u"08031234567"_s },
                  { u"gender"_s, u"Female"_s },
                  { u"staffType"_s, u"teacher"_s },
                  { u"staffId"_s, QString(u"STF/"_s + surname) } });
}

// Category and date are fixed, so two bodies made here differ only in the title.
QByteArray eventBody(const QString &title)
{
    return json(
        { { u"title"_s, title }, { u"category"_s, u"event"_s }, { u"startDate"_s, u"2026-03-10"_s } });
}

// A key of the shape the client's queue makes.
QString freshKey()
{
    // The counter is written in base 36 and padded to five places: the first key ends in 00001,
    // the tenth in 0000a and the thirty-sixth in 00010. Each call gives a new key, so one test
    // cannot be answered from the stored reply of another.
    static int counter = 0;
    return u"offline-mut-1767225600000-%1"_s.arg(++counter, 5, 36, QLatin1Char('0'));
}

} // namespace

// All tests share one server and its database, and some stop and restart it in between. Records
// pile up, so counts are compared with a number read in the same test, and section names must not
// repeat where a 201 is expected.
class ServerIdempotencyTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void repeatedKeyCreatesOneRecord_data();
    void repeatedKeyCreatesOneRecord();
    void repeatIsNotAppliedAgain();
    void keyReusedForAnotherRequestIsRefused_data();
    void keyReusedForAnotherRequestIsRefused();
    void badKeysAreRefused_data();
    void badKeysAreRefused();
    void refusalIsNotStored();
    void keysBelongToTheirStaffMember();
    void repeatedPasswordUpdateChangesItOnce();
    void concurrentRepeatsApplyOnce();
    void storedReplyOutlivesRestartUntilItExpires();
    void storedReplyKeepsNoPasswordInTheClear();
    void olderDatabaseGainsTheLedger();

private:
    qint64 total(const QString &listPath);
    qint64 sections() { return total(u"/section?limit=1"_s); }
    // A null sql means a plain restart with the database left as it is.
    bool restartWith(const char *sql);
    QString storedBody(const QString &key);

    DemoServer m_server;
    // Read again after each restart, in restartWith() and storedBody().
    QString m_director;
};

void ServerIdempotencyTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
}

void ServerIdempotencyTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

// Reads the list's total field, which counts the whole list and not just the rows returned; that
// is why the callers can ask for limit=1. A reply without the field reads as 0.
qint64 ServerIdempotencyTest::total(const QString &listPath)
{
    return m_server.api().get(listPath, m_director).at(u"total"_s).toInteger();
}

// Stops the server, runs `sql` on its database file and starts it again on the same directory.
bool ServerIdempotencyTest::restartWith(const char *sql)
{
    // The file is opened only after the server has stopped, so the two never work on it at the
    // same time.
    if (m_server.terminate() != 0)
        return false;
    if (sql) {
        // The object lives in this block, so it is destroyed before the server starts again on the
        // same file.
        Database database(QDir(m_server.dataDir()).filePath(u"quillory.db"_s));
        database.executeScript(sql);
    }
    if (!m_server.restart())
        return false;
    // Stored replies still match after this, because a key belongs to the staff member and not to
    // the token in use.
    m_director = m_server.tokenFor(u"director"_s);
    return true;
}

// The rows cover three kinds of record with their own create and list addresses. Each body must
// describe a record that does not exist yet, or the first send would not get its 201.
void ServerIdempotencyTest::repeatedKeyCreatesOneRecord_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("listPath");
    QTest::newRow("section") << u"/section/create"_s << sectionBody(u"Evening School"_s)
                             << u"/section?limit=1"_s;
    QTest::newRow("session") << u"/session/create"_s
                             << json({ { u"session"_s, u"2026/2027"_s },
                                       { u"openDate"_s, u"2026-09-08T00:00:00.000Z"_s },
                                       { u"closeDate"_s, u"2027-07-24T00:00:00.000Z"_s } })
                             << u"/session?limit=1"_s;
    QTest::newRow("calendar event") << u"/calendar"_s << eventBody(u"Sports day"_s) << u"/calendar?limit=1"_s;
}

void ServerIdempotencyTest::repeatedKeyCreatesOneRecord()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, listPath);
    const qint64 before = total(listPath);
    const QString key = freshKey();
    const ServerReply first = m_server.api().send("POST", path, body, m_director, key);
    QCOMPARE(first.status, 201);
    const ServerReply repeat = m_server.api().send("POST", path, body, m_director, key);
    QCOMPARE(repeat.status, 201);
    // The comparison is on the raw bytes, so a second record with a new id would be noticed even
    // if the rest were the same.
    QCOMPARE(repeat.raw, first.raw);
    QCOMPARE(total(listPath), before + 1);
}

void ServerIdempotencyTest::repeatIsNotAppliedAgain()
{
    // Counted before the event is created. One event is added and later removed, so the same
    // number must come back at the end, whatever the repeats did.
    const qint64 events = total(u"/calendar?limit=1"_s);
    const QString id = m_server.api()
                           .post(u"/calendar"_s, eventBody(u"Prize giving"_s), m_director)
                           .at(u"data._id"_s)
                           .toString();
    const QString path = u"/calendar/"_s + id;

    // An edit repeated after a later edit answers as before and leaves the later edit in place.
    const QString editKey = freshKey();
    const ServerReply edit
        = m_server.api().send("PUT", path, eventBody(u"Prize giving (hall)"_s), m_director, editKey);
    QCOMPARE(edit.status, 200);
    // Sent without a key, so it is an ordinary write. It puts a later title in place that a re-run
    // of the first edit would overwrite with the hall.
    QCOMPARE(m_server.api().put(path, eventBody(u"Prize giving (field)"_s), m_director).status, 200);
    const ServerReply editAgain
        = m_server.api().send("PUT", path, eventBody(u"Prize giving (hall)"_s), m_director, editKey);
    QCOMPARE(editAgain.raw, edit.raw);
    QVERIFY(m_server.api().get(u"/calendar?limit=1000"_s, m_director).raw.contains("Prize giving (field)"));
    // The method is part of what a key is tied to: the path and the staff member are the same,
    // only PUT became DELETE. The refusal must also leave the event alone, as the real removal
    // below still gets 200.
    const ServerReply otherMethod = m_server.api().send("DELETE", path, {}, m_director, editKey);
    QCOMPARE(otherMethod.status, 422);
    QVERIFY(!otherMethod.message().isEmpty());

    // A removal repeated answers as the first did, not 404.
    const QString removeKey = freshKey();
    const ServerReply removal = m_server.api().send("DELETE", path, {}, m_director, removeKey);
    QCOMPARE(removal.status, 200);
    const ServerReply removalAgain = m_server.api().send("DELETE", path, {}, m_director, removeKey);
    QCOMPARE(removalAgain.status, 200);
    QCOMPARE(removalAgain.raw, removal.raw);
    // The same removal without a key finds nothing. This shows that the 200 just before came from
    // the stored reply and not from a second removal.
    QCOMPARE(m_server.api().remove(path, m_director).status, 404);
    QCOMPARE(total(u"/calendar?limit=1"_s), events);

    // An activation repeated after another one does not take the school back.
    const QJsonArray sessions
        = m_server.api().get(u"/session?limit=100"_s, m_director).at(u"sessions"_s).toArray();
    // The activation steps need at least two sessions and a list order that stays the same between
    // the two reads, since the check below goes by position. The session row of the earlier test
    // leaves one behind.
    const QString first = sessions.at(0)[u"_id"_s].toString();
    const QString second = sessions.at(1)[u"_id"_s].toString();
    const QString activationKey = freshKey();
    // Despite the word deactivate in the path, the status in the query decides: with active, this
    // makes the session the active one.
    const QString activateFirst = u"/session/deactivate/%1?status=active"_s.arg(first);
    const ServerReply activation = m_server.api().send("PATCH", activateFirst, {}, m_director, activationKey);
    QCOMPARE(activation.status, 200);
    QCOMPARE(
        m_server.api().patch(u"/session/deactivate/%1?status=active"_s.arg(second), {}, m_director).status,
        200);
    // Run again, this would make the first session active once more. Equal bytes alone do not rule
    // that out, so the list is read again.
    QCOMPARE(m_server.api().send("PATCH", activateFirst, {}, m_director, activationKey).raw, activation.raw);
    const QJsonArray after
        = m_server.api().get(u"/session?limit=100"_s, m_director).at(u"sessions"_s).toArray();
    // The second session is still the active one and the first is inactive, so the later choice
    // stands.
    QCOMPARE(after.at(1)[u"status"_s].toString(), u"active"_s);
    QCOMPARE(after.at(0)[u"status"_s].toString(), u"inactive"_s);

    // Without a key every send is a write of its own.
    const qint64 before = sections();
    // The second of these equal sends gets 409 because the name is taken. It really ran as a new
    // write; a repeat with a key would have been answered 201.
    QCOMPARE(m_server.api().post(u"/section/create"_s, sectionBody(u"Weekend School"_s), m_director).status,
             201);
    QCOMPARE(m_server.api().post(u"/section/create"_s, sectionBody(u"Weekend School"_s), m_director).status,
             409);
    QCOMPARE(sections(), before + 1);
}

void ServerIdempotencyTest::keyReusedForAnotherRequestIsRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // %1 stands for the row's own section name
    QTest::addColumn<int>("status");
    const QByteArray same = R"({"name":"%1","note":"x"})";
    // Inserting the row name gives, for example, "Adult Classes another body 2", a name not used
    // before. Run as a new write it would succeed, so the 422 can only come from the key.
    QTest::newRow("another body") << QByteArray("POST") << u"/section/create"_s
                                  << QByteArray(R"({"name":"%1 2","note":"x"})") << 422;
    QTest::newRow("another path") << QByteArray("POST") << u"/calendar"_s << same << 422;
    // Only the query differs from the first send, so the query has to count as part of the
    // request.
    QTest::newRow("another query") << QByteArray("POST") << u"/section/create?copy=1"_s << same << 422;
    // The fields and values are the same and only the layout differs. The stored reply must be
    // given, so bodies are compared by content and not byte by byte.
    QTest::newRow("same record, other spacing and order")
        << QByteArray("POST") << u"/section/create"_s << QByteArray(R"({ "note": "x",  "name": "%1" })")
        << 201;
}

void ServerIdempotencyTest::keyReusedForAnotherRequestIsRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // The row's name makes the section name unique. With a shared name the first send of the
    // second row would be refused as a duplicate.
    const QByteArray name = "Adult Classes " + QByteArray(QTest::currentDataTag());
    const QString key = freshKey();
    const qint64 before = sections();
    const ServerReply first
        = m_server.api().send("POST", u"/section/create"_s,
                              QByteArray(R"({"name":"%1","note":"x"})").replace("%1", name), m_director, key);
    QCOMPARE(first.status, 201);
    const ServerReply second
        = m_server.api().send(method.toStdString(), path, body.replace("%1", name), m_director, key);
    // The first send is the same in all rows; only this second one varies. Where a refusal is
    // expected its message has to name the header, so that the sender can tell it from a fault in
    // the body.
    QCOMPARE(second.status, status);
    if (status == 422)
        QVERIFY2(second.message().contains(u"Idempotency-Key"_s), qPrintable(second.message()));
    else
        QCOMPARE(second.raw, first.raw);
    // One more section in each row: the first send made it, and the second added nothing whether
    // it was refused or answered from the store.
    QCOMPARE(sections(), before + 1);
}

void ServerIdempotencyTest::badKeysAreRefused_data()
{
    QTest::addColumn<QString>("key");
    // 201 characters must be too many. The row does not test where exactly the limit lies.
    QTest::newRow("too long") << QString(201, u'k');
    QTest::newRow("blank inside") << u"offline mut"_s;
    QTest::newRow("not ascii") << u"offline-mut-é"_s;
}

void ServerIdempotencyTest::badKeysAreRefused()
{
    QFETCH(QString, key);
    const qint64 before = sections();
    const ServerReply reply = m_server.api().send("POST", u"/section/create"_s,
                                                  sectionBody(u"Bad Key School"_s), m_director, key);
    // A malformed key gives 400, while a well-formed key used for another request gives 422.
    QCOMPARE(reply.status, 400);
    QVERIFY2(reply.message().contains(u"Idempotency-Key"_s), qPrintable(reply.message()));
    // The write must not go ahead as if no key had been sent. The sender would believe itself
    // covered, and a repeat could then apply twice.
    QCOMPARE(sections(), before);
}

void ServerIdempotencyTest::refusalIsNotStored()
{
    // A term under a session that does not exist yet is refused; once the session exists,
    // the same write under the same key goes through, as a retried queued write should.
    const QByteArray term
        = R"({"term":"1st","session":"2027/2028","openDate":"2027-09-08","closeDate":"2027-12-10"})";
    const QString key = freshKey();
    const ServerReply refused = m_server.api().send("POST", u"/term"_s, term, m_director, key);
    // This refusal depends on the state of the school, not on the request, and so may change
    // later. Keeping it would answer the key with 404 even after the session exists.
    QCOMPARE(refused.status, 404);
    const QByteArray session = R"({"session":"2027/2028","openDate":"2027-09-08","closeDate":"2028-07-21"})";
    QCOMPARE(m_server.api().post(u"/session/create"_s, session, m_director).status, 201);
    // Same key and same body as the refused send. The 201 shows that the write ran this time and
    // that nothing was kept from the refusal.
    const ServerReply accepted = m_server.api().send("POST", u"/term"_s, term, m_director, key);
    QCOMPARE(accepted.status, 201);
    QCOMPARE(accepted.at(u"data.session"_s).toString(), u"2027/2028"_s);
    // From the first success on, the key is bound: this third send gets the stored reply, where a
    // new write would give a reply of its own.
    QCOMPARE(m_server.api().send("POST", u"/term"_s, term, m_director, key).raw, accepted.raw);
}

void ServerIdempotencyTest::keysBelongToTheirStaffMember()
{
    // One key is used by three members of staff with bodies that partly differ. If keys were
    // shared between them, the principal's other body would be refused with 422.
    const QString key = freshKey();
    const qint64 before = sections();
    const ServerReply director
        = m_server.api().send("POST", u"/section/create"_s, sectionBody(u"Music School"_s), m_director, key);
    QCOMPARE(director.status, 201);
    const ServerReply principal = m_server.api().send(
        "POST", u"/section/create"_s, sectionBody(u"Art School"_s), m_server.tokenFor(u"principal"_s), key);
    QCOMPARE(principal.status, 201);
    QCOMPARE(principal.at(u"data.name"_s).toString(), u"Art School"_s);
    // Two sections more, one each: both writes ran under the same key.
    QCOMPARE(sections(), before + 2);
    // A caller without the right is refused as always, not answered from another's key.
    const ServerReply teacher = m_server.api().send(
        "POST", u"/section/create"_s, sectionBody(u"Music School"_s), m_server.tokenFor(u"teacher"_s), key);
    // The body equals the director's, so a lookup by key and request alone would hand the teacher
    // the director's reply. The check of rights has to decide first.
    QCOMPARE(teacher.status, 403);
}

void ServerIdempotencyTest::repeatedPasswordUpdateChangesItOnce()
{
    const QString newcomer = m_server.emailOfNewcomer();
    QVERIFY2(!newcomer.isEmpty(), "the demo needs an account that must change its password");
    // Signed in before the password changes. The same token is used for all three sends, so it
    // must still be accepted after the change.
    const QString token = m_server.signIn(newcomer).value(u"token"_s).toString();
    const QString chosen = u"chosen-after-a-lost-reply"_s;
    const QByteArray change
        = json({ { u"currentPassword"_s, DemoServer::testPassword() }, { u"newPassword"_s, chosen } });
    const QString key = freshKey();

    const ServerReply first = m_server.api().send("PUT", u"/staff/update-password"_s, change, token, key);
    QCOMPARE(first.status, 200);
    // The repeat of a change whose reply was lost: the current password named is no longer
    // the current one, yet the answer is the first one's.
    const ServerReply repeat = m_server.api().send("PUT", u"/staff/update-password"_s, change, token, key);
    QCOMPARE(repeat.status, 200);
    QCOMPARE(repeat.raw, first.raw);
    const ServerReply unkeyed = m_server.api().put(u"/staff/update-password"_s, change, token);
    // The same body without a key really runs and fails, because the password it names as current
    // has been replaced. The 200 above therefore came from the stored reply.
    QCOMPARE(unkeyed.status, 400);

    // The sign-in that worked at the start now gives an empty result, while the chosen password
    // works and no further change is asked for.
    QVERIFY(m_server.signIn(newcomer).isEmpty());
    QCOMPARE(m_server.signIn(newcomer, chosen).value(u"passwordUpdateRequired"_s), QJsonValue(false));
}

void ServerIdempotencyTest::concurrentRepeatsApplyOnce()
{
    constexpr int Repeats = 8;
    const qint64 before = sections();
    const QString key = freshKey();
    // Sized in advance, so each thread writes to an element of its own. The vector never grows
    // while they run, and no lock is needed.
    std::vector<ServerReply> replies(Repeats);
    // Every sender connects first and then all send at once, so the repeats overlap.
    std::latch ready(Repeats);
    std::vector<std::thread> senders;
    for (int n = 0; n < Repeats; ++n) {
        // n is captured by value because the loop changes it while earlier threads may still be
        // starting. The rest is captured by reference and outlives the threads, which are joined
        // below.
        senders.emplace_back([&, n] {
            const ApiCaller api(m_server.port());
            // This request opens the connection ahead of time. Without it the time spent
            // connecting would spread the sends out, and the repeats might arrive one after
            // another.
            api.get(u"/test"_s);
            ready.arrive_and_wait();
            replies[size_t(n)]
                = api.send("POST", u"/section/create"_s, sectionBody(u"Holiday School"_s), m_director, key);
        });
    }
    // All threads are joined before any check. A failing QCOMPARE returns from the function, and
    // destroying a thread that is still joinable would end the whole program.
    for (std::thread &sender : senders)
        sender.join();
    // All eight must get the 201 and the same bytes, also those that arrive while the first is
    // still being worked on. Run on their own, seven would get 409 for the name.
    for (const ServerReply &reply : replies) {
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.raw, replies.front().raw);
    }
    QCOMPARE(sections(), before + 1);
}

void ServerIdempotencyTest::storedReplyOutlivesRestartUntilItExpires()
{
    const QString key = freshKey();
    const QByteArray body = sectionBody(u"Night School"_s);
    const ServerReply first = m_server.api().send("POST", u"/section/create"_s, body, m_director, key);
    QCOMPARE(first.status, 201);
    // Counted once the section exists, so the repeat after the restart must leave the number as it
    // is.
    const qint64 after = sections();

    QVERIFY2(restartWith(nullptr), qPrintable(m_server.log()));
    // The server has been stopped and started in between, so the reply can only come from the
    // database.
    QCOMPARE(m_server.api().send("POST", u"/section/create"_s, body, m_director, key).raw, first.raw);
    QCOMPARE(sections(), after);

    // Past the retention the key is forgotten: the same send is a new write (here refused,
    // since the section exists), and the key is free for another request.
    QVERIFY2(restartWith("UPDATE idempotent_replies SET created_at = '2000-01-01T00:00:00.000Z'"),
             qPrintable(m_server.log()));
    // The script moved the date of all stored replies to the year 2000, so this one has expired. A
    // reply still in use would give the 201 again; the 409 shows that the write ran and met the
    // existing name.
    QCOMPARE(m_server.api().send("POST", u"/section/create"_s, body, m_director, key).status, 409);
    // The 409 just before was not kept, so the key is not tied to that body, and another body may
    // now use it without a 422.
    const ServerReply reused
        = m_server.api().send("POST", u"/section/create"_s, sectionBody(u"Dawn School"_s), m_director, key);
    QCOMPARE(reused.status, 201);
    QCOMPARE(sections(), after + 1);
}

// The reply kept for a repeat, read straight from the database file while the server is stopped.
QString ServerIdempotencyTest::storedBody(const QString &key)
{
    // An empty result can mean that the server did not stop, did not start again, or holds no
    // reply for the key. The caller treats all three as a failure and prints the log.
    if (m_server.terminate() != 0)
        return {};
    QString body;
    {
        // The inner block ends the statement and then the database, in reverse order of
        // declaration, before the server opens the file again.
        Database database(QDir(m_server.dataDir()).filePath(u"quillory.db"_s));
        // The search goes by key alone, without the staff member. That is enough for a fresh key
        // used by one person, but a key shared by two could match either row.
        Statement row
            = database.query("SELECT body FROM idempotent_replies WHERE idempotency_key = ?", { key });
        if (row.next())
            body = row.text(0);
    }
    if (!m_server.restart())
        return {};
    m_director = m_server.tokenFor(u"director"_s);
    return body;
}

// A new account's reply carries its one-time password; the copy kept for a repeat must not
// give it away to whoever reads the database file, yet a repeat must still hand it over.
void ServerIdempotencyTest::storedReplyKeepsNoPasswordInTheClear()
{
    const QString key = freshKey();
    const QByteArray body = staffBody(u"Sealed"_s);
    const ServerReply first = m_server.api().send("POST", u"/staff/create"_s, body, m_director, key);
    QCOMPARE(first.status, 201);
    // Shown in the creation reply, which is why the stored copy of that reply needs protection.
    const QString password = first.at(u"temporaryPassword"_s).toString();
    QVERIFY(!password.isEmpty());

    const QString stored = storedBody(key);
    QVERIFY2(!stored.isEmpty(), qPrintable(m_server.log()));
    QVERIFY(!stored.contains(password));
    // The surname is part of the reply as well. Its absence shows that the body is sealed as a
    // whole and not just blanked at the password.
    QVERIFY(!stored.contains(u"Sealed"_s));
    // By now storedBody() has restarted the server, so it can still open what it sealed before.
    // The equal bytes include the one-time password.
    QCOMPARE(m_server.api().send("POST", u"/staff/create"_s, body, m_director, key).raw, first.raw);

    // A kept reply that cannot be opened (changed, or sealed with another key) never lets the
    // write run a second time.
    const QByteArray damage = "UPDATE idempotent_replies SET body = 'sealed1:AAAA' WHERE idempotency_key = '"
        + key.toLatin1() + "'";
    // The key is placed directly in the script text, since restartWith() takes no bound values.
    // That works because a key from freshKey() has only letters, digits and hyphens, and no quote
    // that would end the string early.
    QVERIFY2(restartWith(damage.constData()), qPrintable(m_server.log()));
    const ServerReply unreadable = m_server.api().send("POST", u"/staff/create"_s, body, m_director, key);
    // The server knows that the key was used but can no longer say what it answered. Running the
    // write again could create a second account, so it refuses.
    QCOMPARE(unreadable.status, 409);
    int members = 0;
    for (const QJsonValue &member :
         m_server.api().get(u"/staff?limit=300"_s, m_director).at(u"staffMembers"_s).toArray())
        members += member[u"surname"_s].toString() == u"Sealed"_s;
    QCOMPARE(members, 1);
}

// Turns the database back into one from before the table existed: the table is dropped, and
// SQLite's user_version is set to 1 so that the server sees an older layout. Starting on it must
// bring the table back. Earlier stored replies are lost here.
void ServerIdempotencyTest::olderDatabaseGainsTheLedger()
{
    QVERIFY2(restartWith("DROP TABLE idempotent_replies; PRAGMA user_version = 1;"),
             qPrintable(m_server.log()));
    const QString key = freshKey();
    const QByteArray body = sectionBody(u"Summer School"_s);
    const ServerReply first = m_server.api().send("POST", u"/section/create"_s, body, m_director, key);
    QCOMPARE(first.status, 201);
    // Equal replies need a working table. Without it the second send would run and get 409 for the
    // section name.
    QCOMPARE(m_server.api().send("POST", u"/section/create"_s, body, m_director, key).raw, first.raw);
}

QTEST_GUILESS_MAIN(ServerIdempotencyTest)
#include "tst_serveridempotency.moc"
