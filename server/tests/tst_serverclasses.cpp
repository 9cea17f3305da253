// Class arms, form masters and timetables: arms told apart ignoring letter case, sections
// named by id or by name, deletions refused while records refer to the arm, form masters
// only for an active teacher in a term of the session, and timetables replaced only from
// the version they were read at.
#include "demoserver.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds a body that gives the section by its name. Tests that give the section by its id write
// their bodies out with sectionId instead.
QJsonObject arm(const QString &section, const QString &code, const QString &subclass)
{
    return { { u"section"_s, section }, { u"code"_s, code }, { u"subclass"_s, subclass } };
}

} // namespace

// The test functions share one server and run in the order they are declared. That order matters
// for the timetable: the replacement test expects to find version 1, so nothing before it may save
// that timetable. The lookup helpers ask the server on each call and keep no copy, so they follow
// the changes made by earlier tests.
class ServerClassesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void classWritesAreChecked_data();
    void classWritesAreChecked();
    void bulkArmsAreCreatedTogether();
    void deletionWaitsForWhatRefersToTheArm();
    void formMasterAssignmentsAreChecked_data();
    void formMasterAssignmentsAreChecked();
    void formMasterAssignmentReplacesTheCurrentOne();
    void timetableIsReplacedFromItsVersion();
    void timetableWritesAreChecked_data();
    void timetableWritesAreChecked();
    void writesNeedAnAdministrator_data();
    void writesNeedAnAdministrator();

private:
    QJsonArray classes();
    QString classId(const QString &code, const QString &subclass);
    QString sectionId(const QString &name);
    QString staffId(const QString &staffType);
    QJsonObject activeTerm();
    // The id of the session a term belongs to.
    QString sessionOf(const QJsonObject &term);
    QString termOfAnotherSession(const QString &sessionId);
    // The query of JSS 1 A's timetable for the active term.
    QString timetablePath();
    QJsonObject timetableBody(qint64 version, const QJsonArray &slots);

    DemoServer m_server;
    // The token used for setting up, for the lookups and for the writes that are judged on their
    // content. The last test signs in with another role.
    QString m_director;
};

void ServerClassesTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
}

void ServerClassesTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

// The server returns arms in groups, each with its own "classes" array. This joins them into one
// list in the order received, which lets a test compare the whole state before and after a write.
// Arms beyond the limit of 200 would not be seen.
QJsonArray ServerClassesTest::classes()
{
    QJsonArray flat;
    for (const QJsonValue &group :
         m_server.api().get(u"/class?limit=200"_s, m_director).at(u"data"_s).toArray()) {
        for (const QJsonValue &schoolClass : group[u"classes"_s].toArray())
            flat.append(schoolClass);
    }
    return flat;
}

// Compares the code and subclass exactly, although the server treats "a" and "A" as the same arm.
// Callers must therefore use the stored spelling. An empty string means that no such arm exists,
// and tests rely on this to confirm a deletion.
QString ServerClassesTest::classId(const QString &code, const QString &subclass)
{
    for (const QJsonValue &schoolClass : classes()) {
        if (schoolClass[u"code"_s].toString() == code && schoolClass[u"subclass"_s].toString() == subclass)
            return schoolClass[u"_id"_s].toString();
    }
    return {};
}

// Gives an empty string when no section has exactly this name.
QString ServerClassesTest::sectionId(const QString &name)
{
    for (const QJsonValue &section :
         m_server.api().get(u"/section?limit=100"_s, m_director).at(u"sections"_s).toArray()) {
        if (section[u"name"_s].toString() == name)
            return section[u"_id"_s].toString();
    }
    return {};
}

// Takes the first member of staff the server lists for the type, or an empty string if there is
// none. Two calls name the same person only while the server lists the staff in the same order.
QString ServerClassesTest::staffId(const QString &staffType)
{
    const QJsonArray staff = m_server.api()
                                 .get(u"/staff?staffType=%1&limit=300"_s.arg(staffType), m_director)
                                 .at(u"staffMembers"_s)
                                 .toArray();
    return staff.isEmpty() ? QString() : staff.first()[u"_id"_s].toString();
}

// Returns the first term whose status is "active", or an empty object, whose fields then read as
// empty strings.
QJsonObject ServerClassesTest::activeTerm()
{
    for (const QJsonValue &term :
         m_server.api().get(u"/term?limit=100"_s, m_director).at(u"terms"_s).toArray()) {
        if (term[u"status"_s].toString() == u"active"_s)
            return term.toObject();
    }
    return {};
}

// Terms carry their session's name and not its id, so the session is compared by name. The result
// is the id of the first term under a different name, or an empty string if there is none.
QString ServerClassesTest::termOfAnotherSession(const QString &sessionName)
{
    for (const QJsonValue &term :
         m_server.api().get(u"/term?limit=100"_s, m_director).at(u"terms"_s).toArray()) {
        if (term[u"session"_s].toString() != sessionName)
            return term[u"_id"_s].toString();
    }
    return {};
}

// Bridges the same gap the other way: it finds the session with the name the term carries and
// returns the id that requests need.
QString ServerClassesTest::sessionOf(const QJsonObject &term)
{
    for (const QJsonValue &session :
         m_server.api().get(u"/session?limit=100"_s, m_director).at(u"sessions"_s).toArray()) {
        if (session[u"session"_s] == term[u"session"_s])
            return session[u"_id"_s].toString();
    }
    return {};
}

// Looks up the four ids afresh on each call, which costs several requests. The arguments are
// filled in together in one arg() call, so a percent sign in one value would not be taken for a
// later placeholder.
QString ServerClassesTest::timetablePath()
{
    const QJsonObject term = activeTerm();
    const QString session = sessionOf(term);
    return u"/timetable/get?session=%1&term=%2&class=%3&section=%4"_s.arg(
        session, term[u"_id"_s].toString(), classId(u"JSS 1"_s, u"A"_s),
        sectionId(u"Junior Secondary School"_s));
}

// Takes the ids back out of the query of timetablePath(), so that a save always addresses the same
// timetable as the read. The version is the caller's to choose, which is what lets a test send an
// outdated one.
QJsonObject ServerClassesTest::timetableBody(qint64 version, const QJsonArray &slots)
{
    const QUrlQuery query(QUrl(timetablePath()).query());
    return { { u"session"_s, query.queryItemValue(u"session"_s) },
             { u"term"_s, query.queryItemValue(u"term"_s) },
             { u"class"_s, query.queryItemValue(u"class"_s) },
             { u"section"_s, query.queryItemValue(u"section"_s) },
             { u"version"_s, version },
             { u"timeSlots"_s, slots } };
}

void ServerClassesTest::classWritesAreChecked_data()
{
    // The method is a column because creating and editing share the same checks and the same test
    // function.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mentions");

    const QString jss = u"Junior Secondary School"_s;
    // Differs from the existing JSS 1 A in letter case alone, so it must count as the same arm.
    QTest::newRow("an arm that exists, in other letter case")
        << QByteArray("POST") << u"/class"_s << arm(jss, u"jss 1"_s, u"a"_s) << 409 << u"already exists"_s;
    QTest::newRow("a section name no section has")
        << QByteArray("POST") << u"/class"_s << arm(u"Upper Sixth"_s, u"JSS 1"_s, u"Z"_s) << 422
        << u"no section named Upper Sixth"_s;
    // An unknown section id gives 404, whereas the unknown name in the row before gives 422. The
    // two ways of naming a section fail differently, and both are pinned here.
    QTest::newRow("a section id of no section of the school")
        << QByteArray("POST") << u"/class"_s
        << QJsonObject { { u"sectionId"_s, u"0123456789abcdef01234567"_s }, { u"code"_s, u"JSS 1"_s } } << 404
        << u"no such section"_s;
    QTest::newRow("no code") << QByteArray("POST") << u"/class"_s << arm(jss, u"  "_s, u"Z"_s) << 422
                             << u"class code"_s;
    // The clash is inside the request itself: "Gold" and "GOLD" are one arm, so the list is
    // refused without either being in the database.
    QTest::newRow("bulk: one arm twice, in other letter case")
        << QByteArray("POST") << u"/class/bulk"_s
        << QJsonObject { { u"classes"_s,
                           QJsonArray { arm(jss, u"JSS 2"_s, u"Gold"_s), arm(jss, u"JSS 2"_s, u"GOLD"_s) } } }
        << 409 << u"listed twice"_s;
    // The first arm is new and the second matches the stored JSS 2 B. The message repeats the arm
    // as it was sent, with the small "b", and the first arm must not be created either.
    QTest::newRow("bulk: one arm that exists")
        << QByteArray("POST") << u"/class/bulk"_s
        << QJsonObject { { u"classes"_s,
                           QJsonArray { arm(jss, u"JSS 2"_s, u"Gold"_s), arm(jss, u"JSS 2"_s, u"b"_s) } } }
        << 409 << u"JSS 2 b already exists"_s;
    QTest::newRow("bulk: nothing") << QByteArray("POST") << u"/class/bulk"_s
                                   << QJsonObject { { u"classes"_s, QJsonArray() } } << 422
                                   << u"at least one"_s;
    // The braces hold the place of an id that is known only by asking the server; the test
    // function fills it in. The edit would turn JSS 1 A into JSS 1 B, which is taken.
    QTest::newRow("edit into an arm that exists")
        << QByteArray("PUT") << u"/class/{JSS 1 A}"_s << arm(jss, u"JSS 1"_s, u"B"_s) << 409
        << u"already exists"_s;
    QTest::newRow("edit of no arm of the school")
        << QByteArray("PUT") << u"/class/0123456789abcdef01234567"_s << arm(jss, u"JSS 1"_s, u"Q"_s) << 404
        << u"no such class"_s;
}

void ServerClassesTest::classWritesAreChecked()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, mentions);

    // Leaves paths without the placeholder unchanged.
    path.replace(u"{JSS 1 A}"_s, classId(u"JSS 1"_s, u"A"_s));
    // Taken before the request, so that the last comparison can show that a refusal changed
    // nothing.
    const QJsonArray before = classes();
    const ServerReply reply = m_server.api().send(method.toStdString(), path, json(body), m_director);
    QCOMPARE(reply.status, status);
    QVERIFY2(reply.message().contains(mentions), qPrintable(reply.message()));
    // Compares every listed arm with its fields and order. For the bulk rows this is the proof
    // that a list is created as a whole or not at all.
    QCOMPARE(classes(), before);
}

void ServerClassesTest::bulkArmsAreCreatedTogether()
{
    const QString jss = u"Junior Secondary School"_s;
    // The second arm names its section in small letters. Both must be created, so section names
    // too are matched without regard to case.
    const ServerReply created = m_server.api().post(
        u"/class/bulk"_s,
        json({ { u"classes"_s,
                 QJsonArray { arm(jss, u"JSS 3"_s, u"Gold"_s),
                              arm(u"junior secondary school"_s, u"JSS 3"_s, u"Ruby"_s) } } }),
        m_director);
    QCOMPARE(created.status, 201);
    QCOMPARE(created.at(u"data"_s).toArray().size(), 2);
    const QString gold = classId(u"JSS 3"_s, u"Gold"_s);
    QVERIFY(!gold.isEmpty());
    // The reply shows the section under its stored name and not in the small letters of the
    // request. The path picks the second entry, as array positions count from 0.
    QCOMPARE(created.at(u"data.1.section.name"_s).toString(), jss);

    // The client sends the section's id beside its name; the id decides.
    const ServerReply renamed
        = m_server.api().put(u"/class/"_s + gold,
                             json({ { u"sectionId"_s, sectionId(u"Senior Secondary School"_s) },
                                    { u"section"_s, jss },
                                    { u"code"_s, u" SSS 4 "_s },
                                    { u"subclass"_s, u""_s } }),
                             m_director);
    QCOMPARE(renamed.status, 200);
    // The request named the junior section but carried the senior section's id, so this name shows
    // which of the two was followed.
    QCOMPARE(renamed.at(u"data.section.name"_s).toString(), u"Senior Secondary School"_s);
    // Sent with a space on either side, which must be trimmed before storing.
    QCOMPARE(renamed.at(u"data.code"_s).toString(), u"SSS 4"_s);
    // An empty subclass removes the field altogether; it is not returned as an empty string.
    QVERIFY(!renamed.at(u"data"_s).toObject().contains(u"subclass"_s));
}

// Tries both sides of the rule: an arm that other records refer to is kept, and one just created,
// with nothing attached, can go.
void ServerClassesTest::deletionWaitsForWhatRefersToTheArm()
{
    const QString jss1a = classId(u"JSS 1"_s, u"A"_s);
    const ServerReply refused = m_server.api().remove(u"/class/"_s + jss1a, m_director);
    QCOMPARE(refused.status, 409);
    // The refusal has to name the kinds of record that stand in the way, with a count for the
    // timetable, so that the user knows what to clear first.
    for (const QString &reference : { u"students"_s, u"subject allocations"_s, u"1 timetable"_s })
        QVERIFY2(refused.message().contains(reference), qPrintable(refused.message()));
    // Confirms that the refused deletion left the arm in place.
    QVERIFY(!classId(u"JSS 1"_s, u"A"_s).isEmpty());

    // A new arm is used because the lookups and timetable tests further on need JSS 1 A to
    // survive.
    const ServerReply created
        = m_server.api().post(u"/class"_s,
                              json({ { u"sectionId"_s, sectionId(u"Junior Secondary School"_s) },
                                     { u"code"_s, u"JSS 1"_s },
                                     { u"subclass"_s, u"Spare"_s } }),
                              m_director);
    QCOMPARE(created.status, 201);
    const QString spare = created.at(u"data._id"_s).toString();
    QCOMPARE(m_server.api().remove(u"/class/"_s + spare, m_director).status, 200);
    QVERIFY(classId(u"JSS 1"_s, u"Spare"_s).isEmpty());
    // The arm is gone, so a repeated deletion reports 404 and not a second success.
    QCOMPARE(m_server.api().remove(u"/class/"_s + spare, m_director).status, 404);
}

void ServerClassesTest::formMasterAssignmentsAreChecked_data()
{
    // Names the one field of an otherwise valid request that the test spoils. The status differs
    // by kind: 422 when the record exists but does not fit, 404 when there is no such record.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("a term of another session") << u"termId"_s << 422 << u"does not belong to the session"_s;
    QTest::newRow("a principal, not a teacher") << u"teacherId"_s << 422 << u"active teacher"_s;
    QTest::newRow("a class of no school") << u"classId"_s << 404 << u"no such class"_s;
    QTest::newRow("a session of no school") << u"sessionId"_s << 404 << u"no such session"_s;
}

void ServerClassesTest::formMasterAssignmentsAreChecked()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, mentions);

    const QJsonObject term = activeTerm();
    const ServerReply history = m_server.api().get(u"/teacherClass/history"_s, m_director);
    // Starts as a request that should be accepted. The session id is first taken from the newest
    // entry listed in the history, merely as a starting value for the loop below.
    QJsonObject body { { u"classId"_s, classId(u"JSS 2"_s, u"A"_s) },
                       { u"teacherId"_s, staffId(u"teacher"_s) },
                       { u"sessionId"_s, history.at(u"data.0.session._id"_s).toString() },
                       { u"termId"_s, term[u"_id"_s].toString() } };
    // Replaces the session id with that of the active term's session wherever the history has an
    // entry for it. Session and term must agree here, or rows about another field could be refused
    // for the wrong reason.
    for (const QJsonValue &record : history.at(u"data"_s).toArray()) {
        if (record[u"session"_s][u"session"_s] == term[u"session"_s])
            body[u"sessionId"_s] = record[u"session"_s][u"_id"_s];
    }
    if (change == u"termId"_s)
        body[change] = termOfAnotherSession(term[u"session"_s].toString());
    else if (change == u"teacherId"_s)
        body[change] = staffId(u"principal"_s);
    else
        body[change] = u"0123456789abcdef01234567"_s;
    const ServerReply reply = m_server.api().post(u"/teacherClass/assign"_s, json(body), m_director);
    QCOMPARE(reply.status, status);
    QVERIFY2(reply.message().contains(mentions), qPrintable(reply.message()));
    // Compares the whole history, so neither a new entry nor a changed current mark on an old one
    // would go unnoticed.
    QCOMPARE(m_server.api().get(u"/teacherClass/history"_s, m_director).at(u"data"_s), history.at(u"data"_s));
}

void ServerClassesTest::formMasterAssignmentReplacesTheCurrentOne()
{
    const QString jss2a = classId(u"JSS 2"_s, u"A"_s);
    const QJsonObject term = activeTerm();
    const QString sessionId = sessionOf(term);
    const ServerReply assigned = m_server.api().post(u"/teacherClass/assign"_s,
                                                     json({ { u"classId"_s, jss2a },
                                                            { u"teacherId"_s, staffId(u"teacher"_s) },
                                                            { u"sessionId"_s, sessionId },
                                                            { u"termId"_s, term[u"_id"_s].toString() } }),
                                                     m_director);
    QCOMPARE(assigned.status, 201);
    // Collects the teachers of the entries marked current for this arm. A list is used and not a
    // single value, so that a leftover current entry shows up as a second element.
    QStringList current;
    for (const QJsonValue &record :
         m_server.api().get(u"/teacherClass/history"_s, m_director).at(u"data"_s).toArray()) {
        if (record[u"class"_s][u"_id"_s].toString() == jss2a && record[u"isCurrent"_s].toBool())
            current.append(record[u"teacher"_s][u"_id"_s].toString());
    }
    // Exactly one entry may be current, and it must be the teacher just assigned. If the earlier
    // entry kept its mark, the list would hold two.
    QCOMPARE(current, QStringList { staffId(u"teacher"_s) });
}

void ServerClassesTest::timetableIsReplacedFromItsVersion()
{
    const ServerReply read = m_server.api().get(timetablePath(), m_director);
    QCOMPARE(read.status, 200);
    // The timetable has not been saved since the server started, so it is at version 1. Saving it
    // in an earlier test would break this line and the fixed version numbers below.
    QCOMPARE(read.at(u"data.0.version"_s).toInteger(), 1);
    QJsonArray slots = read.at(u"data.0.timeSlots"_s).toArray();
    QCOMPARE(slots.size(), 30);
    const QString subjectName = slots.at(0)[u"subject"_s][u"subjectName"_s].toString();
    // Drops the second slot and adds one at the end: 30 - 1 + 1 leaves 30. A save replaces the
    // whole list, so a slot left out of it is deleted.
    slots.removeAt(1);
    // The new slot carries no _id, which marks it as one to be created. Its subject is given by
    // name in capitals, to see whether the server finds the subject regardless of case.
    slots.append(
        QJsonObject { { u"dayOfWeek"_s, u"Friday"_s },
                      { u"startTime"_s, u"13:00"_s },
                      { u"endTime"_s, u"12:00"_s },
                      { u"subject"_s, QJsonObject { { u"subjectName"_s, subjectName.toUpper() } } } });
    const ServerReply saved
        = m_server.api().post(u"/timetable/manage"_s, json(timetableBody(1, slots)), m_director);
    QCOMPARE(saved.status, 200);
    // Each accepted save raises the version by one, and the reply carries the new number for the
    // client's next save.
    QCOMPARE(saved.at(u"version"_s).toInteger(), 2);

    const ServerReply again = m_server.api().get(timetablePath(), m_director);
    QCOMPARE(again.at(u"data.0.version"_s).toInteger(), 2);
    const QJsonArray stored = again.at(u"data.0.timeSlots"_s).toArray();
    QCOMPARE(stored.size(), 30);
    // A slot sent with its _id keeps it, so saving updates known slots and does not recreate them
    // all under new ids.
    QCOMPARE(stored.at(0)[u"_id"_s], slots.at(0)[u"_id"_s]);
    // The stored spelling comes back and not the capitals that were sent: the slot refers to the
    // section's subject and does not keep the text of the request.
    QCOMPARE(stored.last()[u"subject"_s][u"subjectName"_s].toString(), subjectName);
    QCOMPARE(stored.last()[u"endTime"_s].toString(), u"12:00"_s);

    // A save based on the first version would undo the one just made.
    const ServerReply stale
        = m_server.api().post(u"/timetable/manage"_s, json(timetableBody(1, {})), m_director);
    QCOMPARE(stale.status, 409);
    QVERIFY2(stale.message().contains(u"Reload"_s), qPrintable(stale.message()));
    // The slots must equal those read after the first save, so the refusal came before any of them
    // was touched.
    QCOMPARE(m_server.api().get(timetablePath(), m_director).at(u"data.0.timeSlots"_s).toArray(), stored);
}

void ServerClassesTest::timetableWritesAreChecked_data()
{
    QTest::addColumn<QJsonObject>("slot");
    QTest::addColumn<QString>("mentions");

    const QJsonObject maths { { u"subjectName"_s, u"Mathematics"_s } };
    // Fixes the end at 09:00, so that a row varies just the day, the start or the subject.
    const auto slot = [](const QString &day, const QString &start, const QJsonObject &subject) {
        return QJsonObject { { u"dayOfWeek"_s, day },
                             { u"startTime"_s, start },
                             { u"endTime"_s, u"09:00"_s },
                             { u"subject"_s, subject } };
    };
    QTest::newRow("Saturday") << slot(u"Saturday"_s, u"08:00"_s, maths) << u"Monday, Tuesday"_s;
    // The hour needs two digits: "8:00" is refused where "08:00" would fit the HH:MM form.
    QTest::newRow("a time without its zero") << slot(u"Monday"_s, u"8:00"_s, maths) << u"HH:MM"_s;
    QTest::newRow("a subject the section lacks")
        << slot(u"Monday"_s, u"08:00"_s, { { u"subjectName"_s, u"Astrology"_s } })
        << u"no subject named Astrology"_s;
    // Valid in its day, times and subject, so the unknown _id is the one thing that can be
    // refused. A save may not claim a slot that is not in this timetable.
    QJsonObject foreign = slot(u"Monday"_s, u"08:00"_s, maths);
    foreign[u"_id"_s] = u"0123456789abcdef01234567"_s;
    QTest::newRow("a slot of another timetable") << foreign << u"does not belong"_s;
}

void ServerClassesTest::timetableWritesAreChecked()
{
    QFETCH(QJsonObject, slot);
    QFETCH(QString, mentions);

    const ServerReply before = m_server.api().get(timetablePath(), m_director);
    // Uses the version just read and not a fixed number, since the test before this one has raised
    // it. With an outdated version the answer would be 409 and the slot check would not be
    // reached.
    const qint64 version = before.at(u"data.0.version"_s).toInteger();
    const ServerReply reply
        = m_server.api().post(u"/timetable/manage"_s, json(timetableBody(version, { slot })), m_director);
    QCOMPARE(reply.status, 422);
    QVERIFY2(reply.message().contains(mentions), qPrintable(reply.message()));
    // Compares the version along with the slots, so a refused save must not raise the number
    // either.
    QCOMPARE(m_server.api().get(timetablePath(), m_director).at(u"data"_s), before.at(u"data"_s));
}

void ServerClassesTest::writesNeedAnAdministrator_data()
{
    // One row for each address that takes a POST here; the same refusal is expected from all of
    // them.
    QTest::addColumn<QString>("path");
    QTest::newRow("class") << u"/class"_s;
    QTest::newRow("bulk") << u"/class/bulk"_s;
    QTest::newRow("form master") << u"/teacherClass/assign"_s;
    QTest::newRow("timetable") << u"/timetable/manage"_s;
}

void ServerClassesTest::writesNeedAnAdministrator()
{
    QFETCH(QString, path);
    // The body is an empty object, which these addresses would refuse for its content. A 403
    // therefore shows that the role is checked before the body is.
    const ServerReply reply = m_server.api().post(path, json({}), m_server.tokenFor(u"teacher"_s));
    QCOMPARE(reply.status, 403);
}

// No window system is needed, as this main() creates a QCoreApplication. The include that follows
// brings in the moc code for the class above.
QTEST_GUILESS_MAIN(ServerClassesTest)
#include "tst_serverclasses.moc"
