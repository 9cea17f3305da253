// The complaints desk, the activity log and the branch campuses: who may do what, the
// checks on every write, and the log entry that every write leaves behind.
#include "audit/activitylog.h"
#include "demoserver.h"
#include "http/reply.h"

#include <QJsonDocument>
#include <QTest>

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The default message is valid, so a row that varies the subject can only be refused for the
// subject. The blank explanation row passes its own.
QByteArray ticket(const QString &subject, const QString &message = u"Details of the matter."_s)
{
    return json({ { u"subject"_s, subject }, { u"message"_s, message } });
}

// The name is inserted last, so it wins over a `branchName` among the extra fields.
QByteArray branch(const QString &name, const QJsonObject &more = {})
{
    QJsonObject body = more;
    body.insert(u"branchName"_s, name);
    return json(body);
}

} // namespace

// The tests share one running server and see what earlier ones left behind. Each therefore uses
// subjects and campus names of its own and compares counts with a figure taken just before. The
// blotting test is the exception: it calls the log's code directly and sends nothing.
class ServerAdminTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void staffSeeOnlyTheirOwnTickets();
    void ticketWritesAreChecked_data();
    void ticketWritesAreChecked();
    void onlyTheReceivingSideResolves();
    void aReplyComesBackInTheTicket();

    void everyWriteLeavesAnEntry_data();
    void everyWriteLeavesAnEntry();
    void secretsNeverReachTheLog();
    void secretsInARefusalAreBlottedOut_data();
    void secretsInARefusalAreBlottedOut();
    void aRepeatedWriteLeavesOneEntry();
    void theLogIsPagedAndFiltered();
    void badLogFiltersAreRefused_data();
    void badLogFiltersAreRefused();

    void branchWritesAreChecked_data();
    void branchWritesAreChecked();
    void oneMainCampusAtATime();
    void campusFiguresAreTheSchools();
    void searchTakesWildcardsLiterally();
    void onlyEmptySatellitesAreDeleted();

private:
    // Shortens the calls below. Each call is given its token, so one test can act as several
    // people in turn.
    const ApiCaller &api() const { return m_server.api(); }
    QString fileTicket(const QString &role, const QString &direction, const QString &subject);
    QJsonArray tickets(const QString &role);
    // Returns an empty object when the role's own list has no such subject, which is also how the
    // tests show that a ticket is hidden from someone.
    QJsonObject ticketNamed(const QString &role, const QString &subject);
    // The newest entries of the log, as the principal reads them.
    QJsonArray latestEntries(int count, const QString &filters = {});
    QJsonObject branchNamed(const QString &name);
    QString addBranch(const QString &name, const QJsonObject &more = {});

    DemoServer m_server;
};

// Every test needs the server, so a failed start ends the run here with the server's output as the
// message.
void ServerAdminTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
}

// Any exit code but 0 fails the run, which catches a server that answered well but ended badly.
void ServerAdminTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

// The direction is the last part of the path, such as "staff-to-school". The result is the new
// ticket's id, or an empty string if the answer was anything but 201, so a caller that depends on
// the ticket can check for that.
QString ServerAdminTest::fileTicket(const QString &role, const QString &direction, const QString &subject)
{
    const ServerReply reply
        = api().post(u"/complain/"_s + direction, ticket(subject), m_server.tokenFor(role));
    return reply.status == 201 ? reply.at(u"data._id"_s).toString() : QString();
}

// Reads the list with the role's own token, so the same call gives a teacher fewer tickets than
// the principal.
QJsonArray ServerAdminTest::tickets(const QString &role)
{
    return api().get(u"/complain/school"_s, m_server.tokenFor(role)).at(u"data"_s).toArray();
}

QJsonObject ServerAdminTest::ticketNamed(const QString &role, const QString &subject)
{
    for (const QJsonValue &item : tickets(role)) {
        if (item[u"subject"_s].toString() == subject)
            return item.toObject();
    }
    return {};
}

// The filters are appended as they are and must start with "&", for example "&module=auth". The
// newest entry comes first, so a count of 1 gives the entry of the latest write.
QJsonArray ServerAdminTest::latestEntries(int count, const QString &filters)
{
    return api()
        .get(u"/activity-logs/school?page=1&limit=%1%2"_s.arg(count).arg(filters),
             m_server.tokenFor(u"principal"_s))
        .at(u"data.activities"_s)
        .toArray();
}

// The name is percent-encoded because it may hold blanks or, as in "100% Girls Campus", a percent
// sign. The search can also find names that merely contain the text, so the exact name is compared
// afterwards. An empty object means that there is no such campus.
QJsonObject ServerAdminTest::branchNamed(const QString &name)
{
    const ServerReply reply
        = api().get(u"/branches?page=1&limit=100&q="_s + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                    m_server.tokenFor(u"director"_s));
    for (const QJsonValue &item : reply.at(u"data"_s).toArray()) {
        if (item[u"branchName"_s].toString() == name)
            return item.toObject();
    }
    return {};
}

// Adds as the director, since the principal may not. An empty string stands for any answer other
// than 201.
QString ServerAdminTest::addBranch(const QString &name, const QJsonObject &more)
{
    const ServerReply reply
        = api().post(u"/branches"_s, branch(name, more), m_server.tokenFor(u"director"_s));
    return reply.status == 201 ? reply.at(u"data._id"_s).toString() : QString();
}

void ServerAdminTest::staffSeeOnlyTheirOwnTickets()
{
    QVERIFY(!fileTicket(u"teacher"_s, u"staff-to-school"_s, u"Broken projector in JSS 2"_s).isEmpty());
    QVERIFY(!fileTicket(u"librarian"_s, u"staff-to-school"_s, u"Leaking library roof"_s).isEmpty());

    const QJsonArray teachers = tickets(u"teacher"_s);
    QVERIFY(!teachers.isEmpty());
    // The lists identify a sender by id, so the teacher's own id is taken from a sign-in and
    // compared with the sender of every ticket the teacher gets.
    const QString teacherId
        = m_server.signIn(m_server.emailFor(u"teacher"_s))[u"staffMember"_s][u"_id"_s].toString();
    for (const QJsonValue &item : teachers)
        QCOMPARE(item[u"senderId"_s][u"_id"_s].toString(), teacherId);
    // The librarian's ticket exists, as checked above, so its absence here comes from the filter
    // by sender.
    QVERIFY(ticketNamed(u"teacher"_s, u"Leaking library roof"_s).isEmpty());

    // The administration sees both, and the seeded tickets of others.
    for (const QString &role : { u"principal"_s, u"admin-officer"_s }) {
        QVERIFY2(!ticketNamed(role, u"Broken projector in JSS 2"_s).isEmpty(), qPrintable(role));
        QVERIFY2(!ticketNamed(role, u"Leaking library roof"_s).isEmpty(), qPrintable(role));
        // More tickets than the teacher sees, so the list isn't just the reader's own under
        // another role.
        QVERIFY(tickets(role).size() > teachers.size());
    }
}

// Covers the three ways a ticket is turned down: 403 for a role that may not write in that
// direction, 422 for a body that contradicts the path, and 422 for fields that are blank. The last
// row is the accepted counterpart of the first.
void ServerAdminTest::ticketWritesAreChecked_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    QTest::newRow("a teacher writes to the platform")
        << u"teacher"_s << u"/complain/school-to-admin"_s << ticket(u"Our fees page"_s) << 403;
    // The direction may also be given in the body, but it must agree with the path. Neither one
    // silently overrides the other.
    QTest::newRow("direction differs from the path") << u"teacher"_s << u"/complain/staff-to-school"_s
                                                     << json({ { u"subject"_s, u"A"_s },
                                                               { u"message"_s, u"B"_s },
                                                               { u"complainType"_s, u"school-to-admin"_s } })
                                                     << 422;
    // Three blanks count as empty, so the text is judged after trimming.
    QTest::newRow("blank subject") << u"teacher"_s << u"/complain/staff-to-school"_s << ticket(u"   "_s)
                                   << 422;
    QTest::newRow("blank explanation")
        << u"teacher"_s << u"/complain/staff-to-school"_s << ticket(u"Chairs"_s, u"  "_s) << 422;
    QTest::newRow("the principal writes to the platform")
        << u"principal"_s << u"/complain/school-to-admin"_s << ticket(u"Receipts print blank"_s) << 201;
}

void ServerAdminTest::ticketWritesAreChecked()
{
    QFETCH(QString, role);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // Counted in the principal's list, which has the tickets of staff and also those the school
    // sends to the platform. The accepted row raises it by one; a refused ticket must leave it
    // unchanged.
    const int before = int(tickets(u"principal"_s).size());
    const ServerReply reply = api().post(path, body, m_server.tokenFor(role));
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.message().isEmpty());
    QCOMPARE(tickets(u"principal"_s).size(), before + (status == 201 ? 1 : 0));
}

// Three tickets cover the cases: one the teacher sent, one the school sent to the platform, and
// one from somebody else. Resolving is up to the side that receives a ticket, never the side that
// sent it.
void ServerAdminTest::onlyTheReceivingSideResolves()
{
    const QString own = fileTicket(u"teacher"_s, u"staff-to-school"_s, u"No chalk in SSS 1"_s);
    const QString toPlatform = fileTicket(u"principal"_s, u"school-to-admin"_s, u"Report cards cut off"_s);
    const QString othersTicket = fileTicket(u"librarian"_s, u"staff-to-school"_s, u"Shelves unsafe"_s);
    const auto resolve = [this](const QString &id, const QString &role) {
        return api().patch(u"/complain/school/%1/resolve"_s.arg(id), {}, m_server.tokenFor(role)).status;
    };
    // The teacher can see this ticket but may not close it, hence 403. Somebody else's ticket
    // gives 404, the same answer as an id that doesn't exist, so the reply doesn't reveal that it
    // is there.
    QCOMPARE(resolve(own, u"teacher"_s), 403);
    QCOMPARE(resolve(othersTicket, u"teacher"_s), 404);
    // The director belongs to the school, which is the sender here, so even the director gets 403.
    QCOMPARE(resolve(toPlatform, u"director"_s), 403);
    QCOMPARE(resolve(u"0123456789abcdef01234567"_s, u"principal"_s), 404);
    // After four refusals the ticket must still be pending; otherwise a refusal would have changed
    // it before answering.
    QCOMPARE(ticketNamed(u"teacher"_s, u"No chalk in SSS 1"_s)[u"status"_s].toString(), u"pending"_s);

    QCOMPARE(resolve(own, u"admin-officer"_s), 200);
    QCOMPARE(ticketNamed(u"teacher"_s, u"No chalk in SSS 1"_s)[u"status"_s].toString(), u"resolved"_s);
    // Resolving the teacher's ticket must not touch the school's own.
    QCOMPARE(ticketNamed(u"principal"_s, u"Report cards cut off"_s)[u"status"_s].toString(), u"pending"_s);
}

void ServerAdminTest::aReplyComesBackInTheTicket()
{
    // The thread is built up in order: the school replies, the ticket is resolved, the teacher
    // replies, and then two replies are refused.
    const QString id = fileTicket(u"teacher"_s, u"staff-to-school"_s, u"Lab reagents finished"_s);
    const ServerReply answer
        = api().post(u"/complain/school/%1/reply"_s.arg(id),
                     json({ { u"message"_s, u"  Ordered today.  "_s } }), m_server.tokenFor(u"principal"_s));
    QCOMPARE(answer.status, 201);
    const QJsonArray thread = answer.at(u"data.complaint.replies"_s).toArray();
    QCOMPARE(thread.size(), 1);
    // The blanks around the text are gone from the stored reply.
    QCOMPARE(thread.first()[u"message"_s].toString(), u"Ordered today."_s);
    // The side that wrote is recorded, not the role: "School" for the principal, "Staff" for the
    // teacher further down.
    QCOMPARE(thread.first()[u"senderModel"_s].toString(), u"School"_s);
    // The answer carries the ticket twice, under `data.complaint` and under `complaint` at the
    // top, and both places are read here.
    QCOMPARE(answer.at(u"complaint._id"_s).toString(), id);

    // The sender answers back, also once it is resolved; a stranger cannot.
    QCOMPARE(
        api().patch(u"/complain/school/%1/resolve"_s.arg(id), {}, m_server.tokenFor(u"principal"_s)).status,
        200);
    const ServerReply back
        = api().post(u"/complain/school/%1/reply"_s.arg(id), json({ { u"message"_s, u"Thanks"_s } }),
                     m_server.tokenFor(u"teacher"_s));
    QCOMPARE(back.status, 201);
    QCOMPARE(back.at(u"data.complaint.replies"_s).toArray().last()[u"senderModel"_s].toString(), u"Staff"_s);
    // The librarian didn't send this ticket and can't see it, so a reply gets 404 and not 403.
    QCOMPARE(api()
                 .post(u"/complain/school/%1/reply"_s.arg(id), json({ { u"message"_s, u"Me too"_s } }),
                       m_server.tokenFor(u"librarian"_s))
                 .status,
             404);
    // The teacher may reply, so the blank text is the reason for this refusal.
    QCOMPARE(api()
                 .post(u"/complain/school/%1/reply"_s.arg(id), json({ { u"message"_s, u" "_s } }),
                       m_server.tokenFor(u"teacher"_s))
                 .status,
             422);
}

// The module and action columns are what the log must derive from the request. Refused writes are
// in the table as well, once for the role and once for the values, because a failed attempt has to
// leave an entry too.
void ServerAdminTest::everyWriteLeavesAnEntry_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("status");

    QTest::newRow("calendar event added")
        << u"principal"_s << QByteArray("POST") << u"/calendar"_s
        << json({ { u"title"_s, u"Inter-house sports"_s }, { u"startDate"_s, u"2026-03-14"_s } })
        << u"calendar"_s << u"CREATE"_s << u"success"_s;
    QTest::newRow("refused for the role")
        << u"teacher"_s << QByteArray("POST") << u"/calendar"_s
        << json({ { u"title"_s, u"Party"_s }, { u"startDate"_s, u"2026-03-14"_s } }) << u"calendar"_s
        << u"CREATE"_s << u"failed"_s;
    QTest::newRow("refused for its values") << u"director"_s << QByteArray("POST") << u"/branches"_s
                                            << branch(u" "_s) << u"branch"_s << u"CREATE"_s << u"failed"_s;
    QTest::newRow("a session") << u"director"_s << QByteArray("POST") << u"/session/create"_s
                               << json({ { u"session"_s, u"2040/2041"_s },
                                         { u"openDate"_s, u"2040-09-08"_s },
                                         { u"closeDate"_s, u"2041-07-20"_s } })
                               << u"session"_s << u"CREATE"_s << u"success"_s;
    // For a ticket the action is its direction, "STAFF_TO_SCHOOL", and not the "CREATE" of the
    // other rows.
    QTest::newRow("a ticket") << u"teacher"_s << QByteArray("POST") << u"/complain/staff-to-school"_s
                              << ticket(u"Fan broken"_s) << u"complaint"_s << u"STAFF_TO_SCHOOL"_s
                              << u"success"_s;
}

void ServerAdminTest::everyWriteLeavesAnEntry()
{
    QFETCH(QString, role);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, module);
    QFETCH(QString, action);
    QFETCH(QString, status);
    const ServerReply reply = api().send(method.toStdString(), path, body, m_server.tokenFor(role), {});
    // Makes sure the request went the way the row says before the log is read. Any status from 200
    // to 299 counts as a success.
    QCOMPARE(reply.status >= 200 && reply.status < 300, status == u"success"_s);

    // The newest entry must belong to the write just sent. Another write between the two calls
    // would take its place, so nothing may be inserted here.
    const QJsonObject entry = latestEntries(1).first().toObject();
    QCOMPARE(entry[u"module"_s].toString(), module);
    QCOMPARE(entry[u"action"_s].toString(), action);
    QCOMPARE(entry[u"status"_s].toString(), status);
    // The entry names the person who made the request, also when it was refused.
    QCOMPARE(entry[u"userId"_s][u"staffType"_s].toString(), role);
    QVERIFY(!entry[u"details"_s].toString().isEmpty());
    // A failed entry has to include the message the user was shown, so that the log explains the
    // refusal in the same words.
    if (status == u"failed"_s)
        QVERIFY2(entry[u"details"_s].toString().contains(reply.message()),
                 qPrintable(entry[u"details"_s].toString()));
}

void ServerAdminTest::secretsNeverReachTheLog()
{
    // The secrets consist of letters, digits and hyphens. JSON doesn't escape any of these, so the
    // plain byte search at the end would find them in the log's text.
    const QString wrong = u"Wr0ng-Secret-Guess"_s;
    const ServerReply signIn
        = api().post(u"/staff/login"_s,
                     json({ { u"email"_s, m_server.emailFor(u"librarian"_s) }, { u"password"_s, wrong } }));
    QCOMPARE(signIn.status, 401);
    QJsonObject entry = latestEntries(1).first().toObject();
    QCOMPARE(entry[u"module"_s].toString(), u"auth"_s);
    QCOMPARE(entry[u"action"_s].toString(), u"LOGIN"_s);
    QCOMPARE(entry[u"status"_s].toString(), u"failed"_s);
    // The sign-in failed, so there was no token to tell who it was. The entry must still name the
    // librarian, whose e-mail address was in the body.
    QCOMPARE(entry[u"userId"_s][u"staffType"_s].toString(), u"librarian"_s);

    const QString token = m_server.tokenFor(u"counselor"_s);
    const ServerReply change = api().put(
        u"/staff/update-password"_s,
        json({ { u"currentPassword"_s, wrong }, { u"newPassword"_s, u"An0ther-Secret-Word"_s } }), token);
    // The current password is wrong, so the change fails with 400. That sends two passwords in one
    // refused request, and neither may be logged.
    QCOMPARE(change.status, 400);
    entry = latestEntries(1).first().toObject();
    QCOMPARE(entry[u"module"_s].toString(), u"auth"_s);
    QCOMPARE(entry[u"status"_s].toString(), u"failed"_s);

    // Fifty entries reach back past both failures above. The search covers the guess, the new
    // password, the counselor's token and the password the test accounts sign in with.
    const QByteArray everything = QJsonDocument(latestEntries(50)).toJson();
    QVERIFY(!everything.contains(wrong.toUtf8()));
    QVERIFY(!everything.contains("An0ther-Secret-Word"));
    QVERIFY(!everything.contains(token.toUtf8()));
    QVERIFY(!everything.contains(DemoServer::testPassword().toUtf8()));
}

// Each row puts a secret in a different place: a field at the top, a field inside another object,
// a name with an underscore, and the Authorization header with an empty body.
void ServerAdminTest::secretsInARefusalAreBlottedOut_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("secret");

    QTest::newRow("password") << QByteArray(R"({"newPassword":"Hunter2-Secret"})") << u"Hunter2-Secret"_s;
    // The secret is only four digits long, and it sits one level down, so looking at the top
    // fields alone would miss it.
    QTest::newRow("nested card pin") << QByteArray(R"({"card":{"pin":"4821","cvv":"917"}})") << u"4821"_s;
    QTest::newRow("refresh token") << QByteArray(R"({"refresh_token":"eyJ.abc.def"})") << u"eyJ.abc.def"_s;
    QTest::newRow("the bearer token") << QByteArray("{}") << u"access-token-value"_s;
}

void ServerAdminTest::secretsInARefusalAreBlottedOut()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, secret);
    // Builds the request by hand, so no server is involved and the message can be one that repeats
    // the secret.
    httplib::Request request;
    request.body = body.toStdString();
    request.headers.emplace("Authorization", "Bearer access-token-value");
    // A refusal that repeats what was sent, as a careless route might.
    const Reply refusal = Reply::failure(422, u"Not accepted: %1 (shipping pinned)"_s.arg(secret));
    const QString details = ActivityLog::detailsOf({ u"staff"_s, u"UPDATE"_s }, refusal, request);
    QVERIFY2(!details.contains(secret), qPrintable(details));
    QVERIFY2(details.contains(u"[hidden]"_s) && details.contains(u"shipping pinned"_s), qPrintable(details));
}

// A client that gets no answer sends the same write again with the same key. Each repeat must get
// the 201 of the first, but only the first may be logged.
void ServerAdminTest::aRepeatedWriteLeavesOneEntry()
{
    const QString token = m_server.tokenFor(u"admin-officer"_s);
    const QByteArray body = ticket(u"Repeat me once"_s);
    // Reads the total and not the length of the page, so the number is right however many
    // complaints were logged before.
    const auto count = [this] {
        return api()
            .get(u"/activity-logs/school?module=complaint"_s, m_server.tokenFor(u"principal"_s))
            .at(u"data.totalActivities"_s)
            .toInteger();
    };
    const qint64 before = count();
    // Body, token and key stay the same through the loop; the key is what marks the second and
    // third request as repeats.
    for (int send = 0; send < 3; ++send)
        QCOMPARE(api().send("POST", u"/complain/staff-to-school"_s, body, token, u"repeat-key-1"_s).status,
                 201);
    QCOMPARE(count(), before + 1);
}

void ServerAdminTest::theLogIsPagedAndFiltered()
{
    const QString principal = m_server.tokenFor(u"principal"_s);
    const ServerReply all = api().get(u"/activity-logs/school?page=1&limit=10"_s, principal);
    const qint64 total = all.at(u"data.totalActivities"_s).toInteger();
    // With more than 20 entries and 10 to a page, pages 1 and 2 are both full.
    QVERIFY(total > 20);
    QCOMPARE(all.at(u"data.activities"_s).toArray().size(), 10);

    const ServerReply failed
        = api().get(u"/activity-logs/school?page=1&limit=100&module=auth&status=failed"_s, principal);
    // The reply repeats the filters it applied, which shows that they were read and not ignored.
    QCOMPARE(failed.at(u"data.module"_s).toString(), u"auth"_s);
    QCOMPARE(failed.at(u"data.status"_s).toString(), u"failed"_s);
    const QJsonArray entries = failed.at(u"data.activities"_s).toArray();
    // An empty list would let the loop below pass without checking anything. The failed sign-in of
    // an earlier test provides an entry.
    QVERIFY(!entries.isEmpty());
    QVERIFY(failed.at(u"data.totalActivities"_s).toInteger() < total);
    // The times are compared as text, which for ISO date-times of one format is also their order
    // in time. "9999" sorts after any of them, so the first entry passes. Equal times are allowed,
    // since two entries can fall into the same instant.
    QString previous = u"9999"_s;
    for (const QJsonValue &entry : entries) {
        QCOMPARE(entry[u"module"_s].toString(), u"auth"_s);
        QCOMPARE(entry[u"status"_s].toString(), u"failed"_s);
        QVERIFY(entry[u"createdAt"_s].toString() <= previous);
        previous = entry[u"createdAt"_s].toString();
    }
    // Page 2 starts where page 1 ended.
    const ServerReply second = api().get(u"/activity-logs/school?page=2&limit=10"_s, principal);
    QVERIFY(second.at(u"data.activities.0._id"_s) != all.at(u"data.activities.0._id"_s));
    QCOMPARE(second.at(u"data.page"_s).toInt(), 2);
}

// The query is added after "limit=5", so each one starts with "&". Roles are refused with 403,
// unknown filter values with 422 and an impossible page with 400.
void ServerAdminTest::badLogFiltersAreRefused_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");

    QTest::newRow("a teacher reads it") << u"teacher"_s << QString() << 403;
    QTest::newRow("the finance officer reads it") << u"finance-officer"_s << QString() << 403;
    QTest::newRow("unknown status") << u"principal"_s << u"&status=maybe"_s << 422;
    // The encoded text is x' OR '1'='1. It is no module name and must be refused, not answered
    // with an empty or an unfiltered list.
    QTest::newRow("module with quotes") << u"principal"_s << u"&module=x'%20OR%20'1'='1"_s << 422;
    QTest::newRow("page zero") << u"principal"_s << u"&page=0"_s << 400;
    // The accepted case: "all" stands for no filter and is valid for both the module and the
    // status.
    QTest::newRow("the admin officer") << u"admin-officer"_s << u"&module=all&status=all"_s << 200;
}

void ServerAdminTest::badLogFiltersAreRefused()
{
    QFETCH(QString, role);
    QFETCH(QString, query);
    QFETCH(int, status);
    const ServerReply reply = api().get(u"/activity-logs/school?limit=5"_s + query, m_server.tokenFor(role));
    QCOMPARE(reply.status, status);
    // A refusal has a message for the user, and a successful read has none.
    QCOMPARE(reply.message().isEmpty(), status == 200);
}

// Apart from the blank name and the two rows with an unknown id in the path, each row tries to add
// "Ajah Campus". No row may succeed, which is why the test can look for that name afterwards.
void ServerAdminTest::branchWritesAreChecked_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QByteArray good = branch(u"Ajah Campus"_s);
    QTest::newRow("principal adds") << u"principal"_s << QByteArray("POST") << u"/branches"_s << good << 403;
    // The director may add campuses, but only to the school the token belongs to; naming another
    // school gives 403.
    QTest::newRow("another school's id")
        << u"director"_s << QByteArray("POST") << u"/branches"_s
        << branch(u"Ajah Campus"_s, { { u"schoolId"_s, u"0123456789abcdef01234567"_s } }) << 403;
    QTest::newRow("blank name") << u"director"_s << QByteArray("POST") << u"/branches"_s << branch(u"  "_s)
                                << 422;
    QTest::newRow("bad e-mail") << u"director"_s << QByteArray("POST") << u"/branches"_s
                                << branch(u"Ajah Campus"_s, { { u"email"_s, u"ajah.school"_s } }) << 422;
    // The code in use was sent as "br-taken" and this one is "BR-TAKEN", so letter case doesn't
    // make a code different.
    QTest::newRow("code taken") << u"director"_s << QByteArray("POST") << u"/branches"_s
                                << branch(u"Ajah Campus"_s, { { u"branchCode"_s, u"BR-TAKEN"_s } }) << 409;
    QTest::newRow("code with blanks") << u"director"_s << QByteArray("POST") << u"/branches"_s
                                      << branch(u"Ajah Campus"_s, { { u"branchCode"_s, u"A B"_s } }) << 422;
    QTest::newRow("edit unknown") << u"director"_s << QByteArray("PUT")
                                  << u"/branches/0123456789abcdef01234567"_s << good << 404;
    QTest::newRow("set-main unknown")
        << u"director"_s << QByteArray("PATCH") << u"/branches/0123456789abcdef01234567/set-main"_s
        << QByteArray() << 404;
}

void ServerAdminTest::branchWritesAreChecked()
{
    QFETCH(QString, role);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // The campus holding the code is added by whichever row runs first and found again by the
    // others. Each row can thus run alone, and the setup doesn't clash with itself.
    if (branchNamed(u"Taken Code Campus"_s).isEmpty())
        QVERIFY(!addBranch(u"Taken Code Campus"_s, { { u"branchCode"_s, u"br-taken"_s } }).isEmpty());
    const ServerReply reply = api().send(method.toStdString(), path, body, m_server.tokenFor(role), {});
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.message().isEmpty());
    // Holds after every row, since a refused write must not leave a campus behind.
    QVERIFY(branchNamed(u"Ajah Campus"_s).isEmpty());
}

void ServerAdminTest::oneMainCampusAtATime()
{
    const QString director = m_server.tokenFor(u"director"_s);
    const QString id = addBranch(u"Yaba Campus"_s, { { u"email"_s, u"yaba@school.example"_s } });
    QVERIFY(!id.isEmpty());
    const QJsonObject added = branchNamed(u"Yaba Campus"_s);
    // A new campus is never the main one by itself. It waits for verification and, as no code was
    // sent, gets one that starts with "BR-".
    QCOMPARE(added[u"isMainBranch"_s].toBool(), false);
    QCOMPARE(added[u"status"_s].toString(), u"pending_verification"_s);
    QVERIFY(added[u"branchCode"_s].toString().startsWith(u"BR-"_s));

    // Sent as Qt sends a write without a body, and as a replayed queue entry does.
    QCOMPARE(api().patch(u"/branches/%1/set-main"_s.arg(id), {}, director).status, 200);
    // The campus is already the main one by now. Setting it again must succeed, not clash, because
    // a queued write may be sent after the change has been made.
    QCOMPARE(api().send("PATCH", u"/branches/%1/set-main"_s.arg(id), "{}", director, u"main-key"_s).status,
             200);
    const QJsonArray all = api().get(u"/branches?page=1&limit=100"_s, director).at(u"data"_s).toArray();
    // Collects the names of all main campuses, so the comparison fails if the old one kept its
    // mark, not just if the new one lacks it.
    QStringList mains;
    for (const QJsonValue &item : all) {
        if (item[u"isMainBranch"_s].toBool())
            mains.append(item[u"branchName"_s].toString());
    }
    QCOMPARE(mains, QStringList { u"Yaba Campus"_s });
    // The main campus can't be deleted, even though this one is new and was given no students or
    // staff.
    QCOMPARE(api().remove(u"/branches/"_s + id, director).status, 409);

    // Moving it back leaves the demo's main campus as it was.
    QCOMPARE(api()
                 .patch(u"/branches/%1/set-main"_s.arg(branchNamed(u"Main Campus"_s)[u"_id"_s].toString()),
                        {}, director)
                 .status,
             200);
    QCOMPARE(branchNamed(u"Yaba Campus"_s)[u"isMainBranch"_s].toBool(), false);
}

void ServerAdminTest::campusFiguresAreTheSchools()
{
    const QString director = m_server.tokenFor(u"director"_s);
    const ServerReply whole = api().get(u"/branches?page=1&limit=100"_s, director);
    // The page of 100 must hold every campus, because its length is the figure the summaries are
    // compared with.
    const qint64 all = whole.at(u"data"_s).toArray().size();
    QCOMPARE(whole.at(u"summary.totalBranches"_s).toInteger(), all);
    QCOMPARE(whole.at(u"summary.mainBranches"_s).toInteger(), 1);
    QCOMPARE(whole.at(u"summary.satellites"_s).toInteger(), all - 1);

    // The main campus sorts first, so page 2 and a search hold none of it; the figures stay the school's.
    for (const QString &query : { u"page=2&limit=1"_s, u"page=1&limit=9&q=Lekki"_s }) {
        const ServerReply part = api().get(u"/branches?"_s + query, director);
        // Checks the premise first: were the main campus in this part of the list, a count of one
        // main campus would say nothing about where the figures come from.
        QVERIFY2(!part.at(u"data.0.isMainBranch"_s).toBool(), qPrintable(query));
        QCOMPARE(part.at(u"summary.totalBranches"_s).toInteger(), all);
        QCOMPARE(part.at(u"summary.mainBranches"_s).toInteger(), 1);
    }
    // The pagination counts what the search found, here one campus, while the summary counts the
    // whole school. The next check has no search, so there the two are equal.
    QCOMPARE(
        api().get(u"/branches?page=1&limit=9&q=Lekki"_s, director).at(u"pagination.totalItems"_s).toInteger(),
        1);
    QCOMPARE(api().get(u"/branches?page=2&limit=1"_s, director).at(u"pagination.totalItems"_s).toInteger(),
             all);
    // Counts come from the students and staff the campus holds.
    QVERIFY(branchNamed(u"Main Campus"_s)[u"studentCount"_s].toInteger() > 0);
    QVERIFY(branchNamed(u"Main Campus"_s)[u"staffCount"_s].toInteger() > 0);
}

// In an SQL LIKE pattern "%" matches any text and "_" any single character, so an unescaped search
// would find every campus.
void ServerAdminTest::searchTakesWildcardsLiterally()
{
    QVERIFY(!addBranch(u"100% Girls Campus"_s).isEmpty());
    const QString director = m_server.tokenFor(u"director"_s);
    // "%25" is the encoded percent sign. Only the campus added above has one in its name, so the
    // total is 1. No campus name has an underscore, so the second search finds 0.
    QCOMPARE(api().get(u"/branches?q=%25"_s, director).at(u"pagination.totalItems"_s).toInteger(), 1);
    QCOMPARE(api().get(u"/branches?q=_"_s, director).at(u"pagination.totalItems"_s).toInteger(), 0);
}

void ServerAdminTest::onlyEmptySatellitesAreDeleted()
{
    const QString director = m_server.tokenFor(u"director"_s);
    const QJsonObject lekki = branchNamed(u"Lekki Campus"_s);
    // Makes sure the 409 below has its reason; with an empty campus the deletion could succeed and
    // remove data of the demo school.
    QVERIFY(lekki[u"studentCount"_s].toInteger() > 0);
    const ServerReply occupied = api().remove(u"/branches/"_s + lekki[u"_id"_s].toString(), director);
    QCOMPARE(occupied.status, 409);
    QVERIFY(occupied.message().contains(u"students"_s));

    // This campus is new and empty, so it isn't protected by students, staff or the main mark, and
    // the answers below depend on the role alone.
    const QString empty = addBranch(u"Short-lived Campus"_s);
    // The principal's attempt must leave the campus in place, which the director's 200 then
    // proves.
    QCOMPARE(api().remove(u"/branches/"_s + empty, m_server.tokenFor(u"principal"_s)).status, 403);
    QCOMPARE(api().remove(u"/branches/"_s + empty, director).status, 200);
    QVERIFY(branchNamed(u"Short-lived Campus"_s).isEmpty());
    // Deleting it a second time gives 404: the campus is gone for good and not merely left out of
    // the list.
    QCOMPARE(api().remove(u"/branches/"_s + empty, director).status, 404);
}

QTEST_GUILESS_MAIN(ServerAdminTest)
#include "tst_serveradmin.moc"
