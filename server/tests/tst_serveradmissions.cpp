// Admission cycles and applications against the real server: what a cycle must hold, the public
// form and its limits, and that a decision stands once made.
#include "demoserver.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Days are counted from the local date of the run, so cycles built with it never go stale; a
// negative count lies in the past.
QString isoDay(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

// A form the server accepts for an open cycle. The refusal rows start from it and spoil one part,
// so the status they get can be put down to that part.
QJsonObject application(const QString &child)
{
    return { { u"childFullName"_s, child },
             { u"child"_s,
               QJsonObject { { u"gender"_s, u"Female"_s },
                             { u"classToBeEnrolled"_s, u"JSS 1"_s },
                             { u"dateOfBirth"_s, u"2014-05-02"_s },
                             { u"previousSchool"_s, u"Corona Primary School"_s },
                             { u"address"_s, u"4 Allen Avenue, Ikeja"_s } } },
             { u"parentFullName"_s, u"Mrs Ngozi Obi"_s },
             { u"parentFullPhoneNumber"_s, u"08031234567"_s },
             { u"parent"_s, QJsonObject { { u"email"_s, u"ngozi@example.com"_s } } } };
}

} // namespace

// The cases share one server and its database, started in initTestCase and stopped in
// cleanupTestCase. Those that send applications open a cycle of their own first, so their counts
// do not depend on what earlier cases left behind.
class ServerAdmissionsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void demoCyclesAreListed();
    void badCyclesAreRefused_data();
    void badCyclesAreRefused();
    void applicationsArriveThroughThePublicForm();
    void publicFormIsChecked_data();
    void publicFormIsChecked();
    void closedAndFullCyclesTakeNoApplications();
    void aDecisionStands();
    void rights();

private:
    QJsonObject cycleBody(const QString &title) const;
    // Creates the cycle as the principal and returns its id, or an empty string when the reply is
    // not 201.
    QString openCycle(const QJsonObject &body);
    QJsonArray applicants(const QString &cycleId);

    DemoServer m_server;
    QString m_token;
    // The first session the server lists; cycleBody needs it, so it must be set before a cycle is
    // built.
    QString m_sessionId;
};

void ServerAdmissionsTest::initTestCase()
{
    // These cases send a dozen applications from this machine within seconds; the limit per
    // address has a test of its own.
    QVERIFY2(m_server.start({ u"--applications-per-minute"_s, u"100"_s }), qPrintable(m_server.log()));
    m_token = m_server.tokenFor(u"principal"_s);
    // A cycle must name an existing session, so one is borrowed from the seeded data. A failed
    // check in this method makes Qt Test skip the cases.
    m_sessionId = m_server.api().get(u"/session?limit=100"_s, m_token).at(u"sessions.0._id"_s).toString();
    QVERIFY(!m_sessionId.isEmpty());
}

void ServerAdmissionsTest::cleanupTestCase()
{
    // terminate() gives -1 for a crash or a hang, so a server that died during the cases also
    // shows up here.
    QCOMPARE(m_server.terminate(), 0);
}

QJsonObject ServerAdmissionsTest::cycleBody(const QString &title) const
{
    // Opened yesterday and closing in 30 days, so today lies inside the window with room on both
    // sides of midnight.
    return { { u"title"_s, title },           { u"description"_s, u"Entry into every class."_s },
             { u"sessionId"_s, m_sessionId }, { u"applicationFee"_s, 5000 },
             { u"startDate"_s, isoDay(-1) },  { u"endDate"_s, isoDay(30) },
             { u"status"_s, u"open"_s } };
}

QString ServerAdmissionsTest::openCycle(const QJsonObject &body)
{
    const ServerReply reply = m_server.api().post(u"/application"_s, json(body), m_token);
    return reply.status == 201 ? reply.at(u"data._id"_s).toString() : QString();
}

// Reads a cycle's applications with the principal's token. A reply without a data list, such as an
// error, gives an empty array.
QJsonArray ServerAdmissionsTest::applicants(const QString &cycleId)
{
    return m_server.api()
        .get(u"/admission?applicationId=%1&limit=200"_s.arg(cycleId), m_token)
        .at(u"data"_s)
        .toArray();
}

void ServerAdmissionsTest::demoCyclesAreListed()
{
    const ServerReply reply = m_server.api().get(u"/application?limit=100"_s, m_token);
    QCOMPARE(reply.status, 200);
    const QJsonArray cycles = reply.at(u"data"_s).toArray();
    QVERIFY(cycles.size() >= 3);
    QStringList statuses;
    for (const QJsonValue &cycle : cycles) {
        statuses.append(cycle[u"status"_s].toString());
        // The list gives the session as a record, while creating a cycle takes its bare id under
        // the same name.
        QVERIFY(cycle[u"sessionId"_s].isObject());
        // The cycle's own counter must agree with the applications that can be listed for it. The
        // helper asks for at most 200, so an open demo cycle has to stay within that for the
        // comparison to hold.
        if (cycle[u"status"_s].toString() == u"open"_s)
            QCOMPARE(applicants(cycle[u"_id"_s].toString()).size(), cycle[u"currentApplications"_s].toInt());
    }
    QVERIFY(statuses.contains(u"open"_s) && statuses.contains(u"closed"_s) && statuses.contains(u"draft"_s));
}

// Each row names one field and the value that spoils it in an otherwise good cycle.
void ServerAdmissionsTest::badCyclesAreRefused_data()
{
    QTest::addColumn<QString>("field");
    // The column holds a QJsonValue so that numbers, text and null can share it and reach the
    // server with their JSON type intact.
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("negative fee") << u"applicationFee"_s << QJsonValue(-1);
    QTest::newRow("fee as text") << u"applicationFee"_s << QJsonValue(u"5k"_s);
    QTest::newRow("no fee") << u"applicationFee"_s << QJsonValue(QJsonValue::Null);
    QTest::newRow("cap of 0") << u"maxApplications"_s << QJsonValue(0);
    QTest::newRow("cap of 2.5") << u"maxApplications"_s << QJsonValue(2.5);
    // The start stays at yesterday, so an end two days ago comes one day before it.
    QTest::newRow("closes before it opens") << u"endDate"_s << QJsonValue(isoDay(-2));
    // Has the 24-digit shape of a real id, so it is the lookup that has to fail and not a check of
    // the form.
    QTest::newRow("unknown session") << u"sessionId"_s << QJsonValue(u"000000000000000000000000"_s);
    QTest::newRow("blank title") << u"title"_s << QJsonValue(u"   "_s);
}

void ServerAdmissionsTest::badCyclesAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QJsonObject body = cycleBody(u"Refused cycle"_s);
    // Overwrites a field that cycleBody sets; maxApplications is not among those, so for the cap
    // rows this adds it.
    body.insert(field, value);
    const ServerReply reply = m_server.api().post(u"/application"_s, json(body), m_token);
    QVERIFY2(reply.status == 422 || reply.status == 400, qPrintable(reply.message()));
    QVERIFY(!reply.message().isEmpty());
}

void ServerAdmissionsTest::applicationsArriveThroughThePublicForm()
{
    QJsonObject body = cycleBody(u"Public cycle"_s);
    body.insert(u"maxApplications"_s, 10);
    const QString cycleId = openCycle(body);
    QVERIFY(!cycleId.isEmpty());
    // No token is passed: the public route has to work for someone who is not signed in. Reading
    // the application back below does need one.
    const ServerReply sent = m_server.api().post(u"/public/admission/%1"_s.arg(cycleId),
                                                 json(application(u"<b>Amaka</b> Obi"_s)));
    QCOMPARE(sent.status, 201);
    const QString tracking = sent.at(u"data.trackingId"_s).toString();
    QVERIFY(tracking.startsWith(u"APP-"_s));
    const QJsonArray list = applicants(cycleId);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0)[u"trackingId"_s].toString(), tracking);
    // Kept as typed: the client shows it as plain text.
    QCOMPARE(list.at(0)[u"childFullName"_s].toString(), u"<b>Amaka</b> Obi"_s);
    QCOMPARE(list.at(0)[u"applicationStatus"_s].toString(), u"submitted"_s);
    // The nested child record must come back nested, not flattened into the application.
    QCOMPARE(valueAt(list.at(0), u"child.classToBeEnrolled"_s).toString(), u"JSS 1"_s);
}

void ServerAdmissionsTest::publicFormIsChecked_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QJsonObject noName = application(u"x"_s);
    noName.remove(u"childFullName"_s);
    QJsonObject badPhone = application(u"Tolu"_s);
    badPhone.insert(u"parentFullPhoneNumber"_s, u"call me"_s);
    QJsonObject huge = application(u"Tolu"_s);
    // The field is no part of the form; it only makes the body over 20000 bytes long. The expected
    // 413 shows that size is judged apart from the fields, whose faults give 422.
    huge.insert(u"padding"_s, QString(20000, u'x'));
    QJsonObject future = application(u"Tolu"_s);
    // insert replaces the whole child record and does not merge, so only the class and the birth
    // date 40 days ahead are sent.
    future.insert(u"child"_s,
                  QJsonObject { { u"classToBeEnrolled"_s, u"JSS 1"_s }, { u"dateOfBirth"_s, isoDay(40) } });
    QTest::newRow("no child's name") << noName << 422;
    QTest::newRow("phone in words") << badPhone << 422;
    QTest::newRow("over the size cap") << huge << 413;
    QTest::newRow("born in the future") << future << 422;
}

void ServerAdmissionsTest::publicFormIsChecked()
{
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    // A new cycle for each row, so that the empty list at the end speaks for this row's form
    // alone.
    const QString cycleId = openCycle(cycleBody(u"Checked cycle"_s));
    const ServerReply reply = m_server.api().post(u"/public/admission/%1"_s.arg(cycleId), json(body));
    QCOMPARE(reply.status, status);
    QVERIFY(applicants(cycleId).isEmpty());
}

void ServerAdmissionsTest::closedAndFullCyclesTakeNoApplications()
{
    QJsonObject body = cycleBody(u"Small cycle"_s);
    // With a cap of 1 the first application fills the cycle and the second must get 409.
    body.insert(u"maxApplications"_s, 1);
    const QString cycleId = openCycle(body);
    const QString path = u"/public/admission/%1"_s.arg(cycleId);
    QCOMPARE(m_server.api().post(path, json(application(u"First"_s))).status, 201);
    QCOMPARE(m_server.api().post(path, json(application(u"Second"_s))).status, 409);

    // Closing and reopening need a cycle with places left; the one above is full and would answer
    // 409 whether open or not.
    const QString other = openCycle(cycleBody(u"Closing cycle"_s));
    QCOMPARE(m_server.api().patch(u"/application/%1/close"_s.arg(other), {}, m_token).status, 200);
    // Closing twice, as a replay does, is harmless.
    QCOMPARE(m_server.api().patch(u"/application/%1/close"_s.arg(other), {}, m_token).status, 200);
    QCOMPARE(m_server.api().post(u"/public/admission/%1"_s.arg(other), json(application(u"Late"_s))).status,
             409);
    // The application refused while the cycle was closed does not block a new one once it is open
    // again.
    QCOMPARE(m_server.api().patch(u"/application/%1/reopen"_s.arg(other), {}, m_token).status, 200);
    QCOMPARE(m_server.api().post(u"/public/admission/%1"_s.arg(other), json(application(u"Again"_s))).status,
             201);
}

void ServerAdmissionsTest::aDecisionStands()
{
    const QString cycleId = openCycle(cycleBody(u"Decision cycle"_s));
    const QString path = u"/public/admission/%1"_s.arg(cycleId);
    QCOMPARE(m_server.api().post(path, json(application(u"Chidi"_s))).status, 201);
    // Decisions are addressed by the record's _id, which is read from the staff list; the new
    // cycle holds just this one applicant.
    const QString id = applicants(cycleId).at(0)[u"_id"_s].toString();
    const QString decision = u"/admission/%1/status"_s.arg(id);
    // Declining needs a reason, and blanks do not count as one. The refused attempt must also
    // leave the application undecided, or the approval that follows could not succeed.
    const QJsonObject decline { { u"applicationStatus"_s, u"rejected"_s }, { u"reviewNotes"_s, u"  "_s } };
    QCOMPARE(m_server.api().patch(decision, json(decline), m_token).status, 422);
    const QJsonObject approve { { u"applicationStatus"_s, u"approved"_s },
                                { u"reviewNotes"_s, u"Application approved after review"_s } };
    const ServerReply approved = m_server.api().patch(decision, json(approve), m_token);
    QCOMPARE(approved.status, 200);
    QCOMPARE(approved.at(u"data.applicationStatus"_s).toString(), u"approved"_s);
    // This one has proper notes, so nothing but the earlier approval stands in its way and the
    // answer is 409, not 422. It comes from another role to show that the decision holds for the
    // director too.
    const QJsonObject lateDecline { { u"applicationStatus"_s, u"rejected"_s },
                                    { u"reviewNotes"_s, u"No room."_s } };
    const ServerReply second
        = m_server.api().patch(decision, json(lateDecline), m_server.tokenFor(u"director"_s));
    QCOMPARE(second.status, 409);
    // The message says "accepted" where the stored status is "approved"; the check depends on that
    // wording.
    QVERIFY(second.message().contains(u"already accepted"_s));
    QCOMPARE(applicants(cycleId).at(0)[u"applicationStatus"_s].toString(), u"approved"_s);
    // The application is already decided, yet 422 is expected and not 409: an unknown status is
    // refused before the earlier decision is considered.
    const QJsonObject invented { { u"applicationStatus"_s, u"enrolled"_s } };
    QCOMPARE(m_server.api().patch(decision, json(invented), m_token).status, 422);
    QCOMPARE(
        m_server.api().patch(u"/admission/000000000000000000000000/status"_s, json(approve), m_token).status,
        404);
}

// A teacher may neither list nor create cycles, while an exam officer may list them. The last
// check is about lookup: even with full rights, an unknown cycle gives 404 and not an empty list.
void ServerAdmissionsTest::rights()
{
    const QString teacher = m_server.tokenFor(u"teacher"_s);
    QCOMPARE(m_server.api().get(u"/application?limit=100"_s, teacher).status, 403);
    QCOMPARE(m_server.api().post(u"/application"_s, json(cycleBody(u"Teacher's cycle"_s)), teacher).status,
             403);
    QCOMPARE(m_server.api().get(u"/application?limit=100"_s, m_server.tokenFor(u"exam-officer"_s)).status,
             200);
    QCOMPARE(m_server.api().get(u"/admission?applicationId=nothing&limit=200"_s, m_token).status, 404);
}

QTEST_GUILESS_MAIN(ServerAdmissionsTest)
#include "tst_serveradmissions.moc"
