// The staff directory's writes against the real server: the manager rules hold whatever the
// client sends, deactivation and resets end sign-ins at once, and imports are all or nothing.
#include "demoserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// An empty object still serialises to the two characters {}, so a row that has no fields to send,
// such as a reset, goes out with a valid JSON body.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject newMember(const QString &tag, const QString &staffType)
{
    return { { u"firstName"_s, u"Ada"_s },
             { u"surname"_s, tag },
             { u"otherName"_s, u""_s },
             { u"email"_s, QString(tag.toLower() + u"@staff.example"_s) },
             { u"phoneNumber"_s, u"08031234567"_s },
             { u"gender"_s, u"Female"_s },
             { u"staffType"_s, staffType },
             { u"staffId"_s, QString(u"STF/"_s + tag) } };
}

} // namespace

// One server serves the whole run and Qt Test calls the slots in the order declared, so an account
// written by one test is still there for the next. A new test needs unused tags, or must put back
// what it changes.
class ServerStaffTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void headCannotTouchTheDirector_data();
    void headCannotTouchTheDirector();
    void creationFollowsTheRules_data();
    void creationFollowsTheRules();
    void createdStaffSignInWithTheirTemporaryPassword();
    void deactivationEndsSignInsAtOnce();
    void resetEndsSignInsAndIsLogged();
    void importIsAllOrNothing();
    void importCreatesEveryRow();

private:
    // Gives an empty object when no listed record has the address, which the tests use as proof
    // that nothing was created.
    QJsonObject staffRecord(const QString &email);

    DemoServer m_server;
};

void ServerStaffTest::initTestCase()
{
    // When initTestCase fails, Qt Test runs none of the test functions, so a server that did not
    // start is reported once, with its log, and not as a row of failed requests.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
}

void ServerStaffTest::cleanupTestCase()
{
    // The result of the shutdown is a check too: anything but 0 fails the run even when each test
    // before it passed.
    QCOMPARE(m_server.terminate(), 0);
}

QJsonObject ServerStaffTest::staffRecord(const QString &email)
{
    // The list is fetched again on each call, so a caller compares what the server holds now and
    // not an earlier answer. It is read as the director and asked for with a limit of 300; a
    // record left out of that answer counts as absent.
    const QJsonArray staff = m_server.api()
                                 .get(u"/staff?limit=300"_s, m_server.tokenFor(u"director"_s))
                                 .at(u"staffMembers"_s)
                                 .toArray();
    for (const QJsonValue &record : staff) {
        // Letter case is ignored because newMember lowers the address while the row for a taken
        // address sends it in capitals; both must find their record.
        if (record[u"email"_s].toString().compare(email, Qt::CaseInsensitive) == 0)
            return record.toObject();
    }
    return {};
}

void ServerStaffTest::headCannotTouchTheDirector_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path"); // %1 is the director's id
    QTest::addColumn<QJsonObject>("body");
    // The edit would change name, address, phone number, role and staff id at once. The test
    // compares the whole record afterwards, so even one field that slipped through shows.
    const QJsonObject takeover {
        { u"firstName"_s, u"Mallory"_s },          { u"surname"_s, u"Taken"_s },
        { u"email"_s, u"mallory@evil.example"_s }, { u"phoneNumber"_s, u"08000000000"_s },
        { u"staffType"_s, u"teacher"_s },          { u"staffId"_s, u"X/1"_s }
    };
    // Three callers times three writes give nine rows. Only the edit carries fields; the other two
    // put all they ask for in the path.
    for (const QString &caller : { u"head-master"_s, u"principal"_s, u"admin-officer"_s }) {
        QTest::addRow("%s edits", qPrintable(caller))
            << caller << QByteArray("PUT") << u"/staff/%1"_s << takeover;
        QTest::addRow("%s resets", qPrintable(caller))
            << caller << QByteArray("POST") << u"/staff/%1/reset-password"_s << QJsonObject();
        QTest::addRow("%s deactivates", qPrintable(caller))
            << caller << QByteArray("PATCH") << u"/staff/deactivate/%1?status=inactive"_s << QJsonObject();
    }
}

void ServerStaffTest::headCannotTouchTheDirector()
{
    QFETCH(QString, caller);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    const QString directorEmail = m_server.emailFor(u"director"_s);
    // Read before the write for two reasons: it supplies the id that replaces %1 in the path, and
    // it is the state the record must still have after the refusal.
    const QJsonObject before = staffRecord(directorEmail);
    const ServerReply reply = m_server.api().send(method.toStdString(), path.arg(before[u"_id"_s].toString()),
                                                  json(body), m_server.tokenFor(caller));
    QCOMPARE(reply.status, 403);
    QVERIFY(!reply.message().isEmpty());
    // A refused reset must not hand out a password in its answer either, whatever the status says.
    QVERIFY(!reply.body.contains(u"temporaryPassword"_s));
    QCOMPARE(staffRecord(directorEmail), before);
    // A sign-in given no new password still yields a token, so the refused reset left the old
    // password in force and the refused deactivation left the account open.
    QVERIFY(!m_server.signIn(directorEmail).value(u"token"_s).toString().isEmpty());
}

// Qt Test calls this after initTestCase, so the rows can use addresses and staff ids read from the
// running server.
void ServerStaffTest::creationFollowsTheRules_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QJsonObject>("member");
    QTest::addColumn<int>("status");
    QJsonObject withFinance = newMember(u"Perm1"_s, u"teacher"_s);
    withFinance.insert(u"permissions"_s, QJsonArray { u"finance-officer"_s });
    QJsonObject withoutEmail = newMember(u"NoMail"_s, u"teacher"_s);
    withoutEmail.remove(u"email"_s);
    QJsonObject badEmail = newMember(u"BadMail"_s, u"teacher"_s);
    badEmail.insert(u"email"_s, u"not an address"_s);
    QJsonObject takenEmail = newMember(u"Taken"_s, u"teacher"_s);
    // The address of an existing teacher in capitals. The expected 409 shows that uniqueness is
    // judged without regard to letter case.
    takenEmail.insert(u"email"_s, m_server.emailFor(u"teacher"_s).toUpper());
    QJsonObject takenNumber = newMember(u"TakenNo"_s, u"teacher"_s);
    // The staff id is copied from a live record while the address stays new, so the 409 can only
    // come from the staff id.
    takenNumber.insert(u"staffId"_s, staffRecord(m_server.emailFor(u"teacher"_s))[u"staffId"_s]);
    QTest::newRow("officer makes a principal")
        << u"admin-officer"_s << newMember(u"Rank1"_s, u"principal"_s) << 403;
    QTest::newRow("principal makes a principal")
        << u"principal"_s << newMember(u"Rank2"_s, u"principal"_s) << 403;
    // Sent by the director, whose other valid rows are not refused for rank, so the 403 shows that
    // this role cannot be given through the endpoint by its highest-ranking caller here.
    QTest::newRow("anyone makes a director") << u"director"_s << newMember(u"Rank3"_s, u"director"_s) << 403;
    QTest::newRow("officer grants finance") << u"admin-officer"_s << withFinance << 403;
    QTest::newRow("teacher makes a teacher") << u"teacher"_s << newMember(u"Rank4"_s, u"teacher"_s) << 403;
    // A role that does not exist is a faulty value and gives 422; a known role the caller may not
    // give is a matter of rights and gives 403.
    QTest::newRow("unknown role") << u"director"_s << newMember(u"Role"_s, u"wizard"_s) << 422;
    QTest::newRow("role in capitals is the role")
        << u"principal"_s << newMember(u"Caps"_s, u"Teacher"_s) << 201;
    QTest::newRow("no e-mail") << u"director"_s << withoutEmail << 422;
    QTest::newRow("not an e-mail") << u"director"_s << badEmail << 422;
    QTest::newRow("e-mail of another account") << u"director"_s << takenEmail << 409;
    QTest::newRow("staff id in use") << u"director"_s << takenNumber << 409;
    QTest::newRow("officer makes a teacher")
        << u"admin-officer"_s << newMember(u"Fine1"_s, u"teacher"_s) << 201;
    QTest::newRow("principal grants finance") << u"principal"_s << withFinance << 201;
}

void ServerStaffTest::creationFollowsTheRules()
{
    QFETCH(QString, caller);
    QFETCH(QJsonObject, member);
    QFETCH(int, status);
    const ServerReply reply
        = m_server.api().post(u"/staff/create"_s, json(member), m_server.tokenFor(caller));
    QVERIFY2(reply.status == status, qPrintable(u"%1: %2"_s.arg(reply.status).arg(reply.message())));
    // Looked up by address after the request. In the row with a taken address this finds the
    // account that already had it.
    const QJsonObject created = staffRecord(member[u"email"_s].toString());
    if (status != 201) {
        QVERIFY(!reply.message().isEmpty());
        // A refusal must leave no record under the address sent. Status 409 is excepted because
        // the taken address belongs to an existing teacher, whose record is rightly found.
        QVERIFY(created.isEmpty() || status == 409);
        return;
    }
    // The expected role is lowered because the server stores roles in small letters: Teacher is
    // sent and teacher must come back.
    QCOMPARE(created[u"staffType"_s].toString(), member[u"staffType"_s].toString().toLower());
    // Where no permissions were sent, the missing key reads as an empty array, so the same
    // comparison also checks that the server added none of its own.
    QCOMPARE(created[u"permissions"_s].toArray(), member[u"permissions"_s].toArray());
    QVERIFY(!reply.body[u"temporaryPassword"_s].toString().isEmpty());
    QCOMPARE(reply.at(u"staff.email"_s).toString(), member[u"email"_s].toString());
    // The password belongs in its own field. The message is text that may be displayed or logged,
    // so it must not repeat it.
    QVERIFY(!reply.message().contains(reply.body[u"temporaryPassword"_s].toString()));
}

void ServerStaffTest::createdStaffSignInWithTheirTemporaryPassword()
{
    const ServerReply reply = m_server.api().post(
        u"/staff/create"_s, json(newMember(u"Newbie"_s, u"librarian"_s)), m_server.tokenFor(u"principal"_s));
    QCOMPARE(reply.status, 201);
    const QJsonObject session
        = m_server.signIn(u"newbie@staff.example"_s, reply.body[u"temporaryPassword"_s].toString());
    QVERIFY(!session.value(u"token"_s).toString().isEmpty());
    // The temporary password opens a session, but one that is marked as needing a new password.
    QVERIFY(valueAt(session, u"staffMember.passwordUpdateRequired"_s).toBool());
}

void ServerStaffTest::deactivationEndsSignInsAtOnce()
{
    const QString email = m_server.emailFor(u"counselor"_s);
    // The session must be opened before the deactivation: its refresh and access tokens are the
    // ones that have to stop working.
    const QJsonObject session = m_server.signIn(email);
    const QString refresh = session.value(u"refresh_token"_s).toString();
    // Without this check an empty token would also be answered with 401 further down, and the test
    // would pass without having shown anything.
    QVERIFY(!refresh.isEmpty());
    const QString id = staffRecord(email)[u"_id"_s].toString();
    // A replayed deactivation carries no body at all.
    const ServerReply off = m_server.api().send("PATCH", u"/staff/deactivate/%1?status=inactive"_s.arg(id),
                                                {}, m_server.tokenFor(u"admin-officer"_s));
    QCOMPARE(off.status, 200);
    // The three ways back in are tried in turn: the refresh token, the access token already
    // issued, and a new sign-in. Checking only the last would miss a session that outlives the
    // account's deactivation.
    QCOMPARE(m_server.api().get(u"/staff/refresh-access-token"_s, refresh).status, 401);
    QCOMPARE(m_server.api().get(u"/staff/me"_s, session.value(u"token"_s).toString()).status, 401);
    QVERIFY(m_server.signIn(email).value(u"token"_s).toString().isEmpty());
    QCOMPARE(staffRecord(email)[u"status"_s].toString(), u"inactive"_s);

    // The same path reactivates when status is active. The sign-in that follows uses the same
    // credentials as the first one, so switching an account off and on keeps its password. It also
    // leaves the account usable for later tests.
    const ServerReply on = m_server.api().patch(u"/staff/deactivate/%1?status=active"_s.arg(id), "{}",
                                                m_server.tokenFor(u"admin-officer"_s));
    QCOMPARE(on.status, 200);
    QVERIFY(!m_server.signIn(email).value(u"token"_s).toString().isEmpty());

    // Here the director is both caller and target. The highest rank does not help: nobody in that
    // position may switch off their own account, hence 403.
    const QString self = staffRecord(m_server.emailFor(u"director"_s))[u"_id"_s].toString();
    QCOMPARE(m_server.api()
                 .patch(u"/staff/deactivate/%1?status=inactive"_s.arg(self), "{}",
                        m_server.tokenFor(u"director"_s))
                 .status,
             403);
}

void ServerStaffTest::resetEndsSignInsAndIsLogged()
{
    const QString email = m_server.emailFor(u"non-academic"_s);
    // Taken before the reset, so that the 401 below is about a token that was issued under the old
    // password.
    const QString refresh = m_server.signIn(email).value(u"refresh_token"_s).toString();
    const QString id = staffRecord(email)[u"_id"_s].toString();
    const ServerReply reset = m_server.api().post(u"/staff/%1/reset-password"_s.arg(id), {},
                                                  m_server.tokenFor(u"head-mistress"_s));
    QCOMPARE(reset.status, 200);
    const QString password = reset.body[u"temporaryPassword"_s].toString();
    QVERIFY(!password.isEmpty());
    QCOMPARE(m_server.api().get(u"/staff/refresh-access-token"_s, refresh).status, 401);
    // The old password must fail first and the new one succeed next; together they show that it
    // was replaced and not merely added to.
    QVERIFY(m_server.signIn(email).value(u"token"_s).toString().isEmpty());
    const QJsonObject session = m_server.signIn(email, password);
    QVERIFY(valueAt(session, u"staffMember.passwordUpdateRequired"_s).toBool());

    const QJsonArray log
        = m_server.api()
              .get(u"/activity-logs/school?module=staff&limit=20"_s, m_server.tokenFor(u"director"_s))
              .at(u"data.activities"_s)
              .toArray();
    // The loop does not stop at the first match, because each entry returned is also searched for
    // the password, not only the entry about this reset.
    bool logged = false;
    for (const QJsonValue &entry : log) {
        QVERIFY(!entry[u"details"_s].toString().contains(password));
        logged = logged || entry[u"details"_s].toString().startsWith(u"Password reset for"_s);
    }
    QVERIFY2(logged, "the reset is in the activity log");
}

void ServerStaffTest::importIsAllOrNothing()
{
    // Row 1 is one the officer may create. Row 2 asks for a rank the officer may not give, and row
    // 3 for a role that does not exist.
    QJsonObject numbered = newMember(u"Bulk1"_s, u"teacher"_s);
    const QJsonObject body { { u"staffArray"_s,
                               QJsonArray { numbered, newMember(u"Bulk2"_s, u"principal"_s),
                                            newMember(u"Bulk5"_s, u"chairman"_s) } } };
    const ServerReply reply
        = m_server.api().post(u"/staff/bulk-create"_s, json(body), m_server.tokenFor(u"admin-officer"_s));
    // The answer is 403 although the unknown role in row 3 would alone be a 422: in this mixture
    // the missing right decides the status.
    QCOMPARE(reply.status, 403);
    // Every refused row is named, so the sheet is corrected once.
    const QJsonArray errors = reply.body[u"errors"_s].toArray();
    // Rows are counted from 1 in the order sent, so the faulty entries at indexes 1 and 2 are
    // reported as Row 2 and Row 3.
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.at(0).toString().startsWith(u"Row 2"_s), qPrintable(errors.at(0).toString()));
    QVERIFY2(errors.at(1).toString().startsWith(u"Row 3"_s), qPrintable(errors.at(1).toString()));
    // Row 1 had no fault of its own and is still absent, which is what makes the import all or
    // nothing.
    QVERIFY(staffRecord(u"bulk1@staff.example"_s).isEmpty());
}

void ServerStaffTest::importCreatesEveryRow()
{
    QJsonObject numbered = newMember(u"Bulk3"_s, u"teacher"_s);
    // A staff id sent as a JSON number, as a spreadsheet cell may deliver it. The server must turn
    // it into text.
    numbered.insert(u"staffId"_s, 4711);
    const QJsonObject body { { u"staffArray"_s,
                               QJsonArray { numbered, newMember(u"Bulk4"_s, u"counselor"_s) } } };
    const ServerReply reply
        = m_server.api().post(u"/staff/bulk-create"_s, json(body), m_server.tokenFor(u"admin-officer"_s));
    QCOMPARE(reply.status, 201);
    QCOMPARE(reply.body[u"createdCount"_s].toInt(), 2);
    const QJsonArray credentials = reply.body[u"credentials"_s].toArray();
    QCOMPARE(credentials.size(), 2);
    // The credentials keep the order of the rows. toString gives an empty string for a JSON
    // number, so this comparison also proves that the id comes back as the text 4711.
    QCOMPARE(credentials.at(0)[u"staffId"_s].toString(), u"4711"_s);
    QVERIFY(!credentials.at(1)[u"temporaryPassword"_s].toString().isEmpty());
    QCOMPARE(staffRecord(u"bulk3@staff.example"_s)[u"staffId"_s].toString(), u"4711"_s);
}

QTEST_GUILESS_MAIN(ServerStaffTest)
#include "tst_serverstaff.moc"
