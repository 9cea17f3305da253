// Subjects and their allocations: every write checked against the caller's school, an
// all-sections subject kept as such, imports all or nothing and safe to replay, and
// score-entry rights given only to an active teacher of the school for the arm chosen.
#include "demoserver.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Because the parameter is an object, callers can pass a braced list of pairs directly, which
// keeps the data rows short.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The class list and the allocation list both arrive as groups with their records under classes.
// The order is kept, and a group without that field adds nothing.
QJsonArray flattened(const QJsonArray &groups)
{
    QJsonArray records;
    for (const QJsonValue &group : groups) {
        for (const QJsonValue &record : group[u"classes"_s].toArray())
            records.append(record);
    }
    return records;
}

// An id in place of a real one. The rows that send it expect no section, subject, class arm,
// teacher or session to have it.
const QString UnknownId = u"0123456789abcdef01234567"_s;

} // namespace

// The slots run in the order declared against one server. The allocation made by
// allocationReachesOnlyTheArmChosen stays there, and a row of writesNeedTheirRoles counts on
// finding it.
class ServerSubjectsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void badWritesAreRefused_data();
    void badWritesAreRefused();
    void allSectionsSubjectStaysSoWhenEdited();
    void statusChangesWithOrWithoutBody();
    void importIsAllOrNothingAndSafeToReplay();
    void allocationReachesOnlyTheArmChosen();
    void writesNeedTheirRoles_data();
    void writesNeedTheirRoles();
    void theExamOfficerListsTheTeachersToAllocate();

private:
    QJsonArray subjects();
    // An empty section asks for a subject of all sections, not for one of any section.
    QJsonObject subjectNamed(const QString &name, const QString &section = {});
    // The query is appended to a path that already has a parameter, so it must begin with an
    // ampersand, as in &teacher= followed by an id.
    QJsonArray allocations(const QString &query = {});
    QJsonObject arm(const QString &code, const QString &subclass);
    // Gives the body of a valid allocation with some fields replaced, or removed where the
    // override is null.
    QByteArray allocation(const QJsonObject &overrides);

    DemoServer m_server;
    QString m_director;
    QString m_teacherId;
    QString m_teacherEmail;
    QString m_sessionId;
    QString m_termId;
    QString m_otherTermId; // a term of another session
};

void ServerSubjectsTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
    // The sign-in reply already describes the staff member, so id and address come from one record
    // and are sure to belong together. The allocation rules check just that.
    const QJsonObject teacher = m_server.signIn(m_server.emailFor(u"teacher"_s))[u"staffMember"_s].toObject();
    m_teacherId = teacher[u"_id"_s].toString();
    m_teacherEmail = teacher[u"email"_s].toString();
    QVERIFY(!m_teacherId.isEmpty());
    const QJsonArray terms = m_server.api().get(u"/term?limit=100"_s, m_director).at(u"terms"_s).toArray();
    const QJsonArray sessions
        = m_server.api().get(u"/session?limit=100"_s, m_director).at(u"sessions"_s).toArray();
    // This must come before the loop over the terms, which needs m_sessionId to recognise the
    // terms of the active session.
    for (const QJsonValue &session : sessions) {
        if (session[u"status"_s] == u"active"_s)
            m_sessionId = session[u"_id"_s].toString();
    }
    for (const QJsonValue &term : terms) {
        // A term refers to its session by the text in the session's own session field, not by id.
        // That is why the check below goes through the list of sessions: it has to match the
        // active id and this text on the same record.
        const QString of = term[u"session"_s].toString();
        const bool current = std::any_of(sessions.begin(), sessions.end(), [&](const QJsonValue &session) {
            return session[u"_id"_s].toString() == m_sessionId && session[u"session"_s].toString() == of;
        });
        (current && m_termId.isEmpty() ? m_termId : m_otherTermId) = term[u"_id"_s].toString();
    }
    // The allocation tests depend on these three ids. If one were empty, a refusal could come from
    // the missing id and not from the rule under test.
    QVERIFY(!m_sessionId.isEmpty() && !m_termId.isEmpty() && !m_otherTermId.isEmpty());
}

void ServerSubjectsTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

QJsonArray ServerSubjectsTest::subjects()
{
    return m_server.api().get(u"/subject?limit=200"_s, m_director).at(u"data"_s).toArray();
}

QJsonObject ServerSubjectsTest::subjectNamed(const QString &name, const QString &section)
{
    for (const QJsonValue &subject : subjects()) {
        // A subject of all sections has no section field. Reading a name from the missing field
        // gives an empty string, which equals the default argument. The subject name must match to
        // the letter.
        if (subject[u"subjectName"_s] == name && subject[u"section"_s][u"name"_s].toString() == section)
            return subject.toObject();
    }
    return {};
}

QJsonArray ServerSubjectsTest::allocations(const QString &query)
{
    return flattened(
        m_server.api().get(u"/subject-class/get?limit=200"_s + query, m_director).at(u"data"_s).toArray());
}

// A class code such as JSS 2 is shared by several arms, so only the code together with the
// subclass picks out one. No match gives an empty object, and so an undefined id.
QJsonObject ServerSubjectsTest::arm(const QString &code, const QString &subclass)
{
    const QJsonArray classes
        = flattened(m_server.api().get(u"/class?limit=200"_s, m_director).at(u"data"_s).toArray());
    for (const QJsonValue &schoolClass : classes) {
        if (schoolClass[u"code"_s] == code && schoolClass[u"subclass"_s] == subclass)
            return schoolClass.toObject();
    }
    return {};
}

QByteArray ServerSubjectsTest::allocation(const QJsonObject &overrides)
{
    // The arm is looked up on the server at each call, so this can be used only once the server
    // runs and the ids are set. Each row then departs from this valid body in the one point it
    // tests.
    QJsonObject body { { u"classId"_s, arm(u"JSS 2"_s, u"B"_s)[u"_id"_s] },
                       { u"classCode"_s, u"JSS 2"_s },
                       { u"subjectName"_s, u"French"_s },
                       { u"teacherId"_s, m_teacherId },
                       { u"teacherEmail"_s, m_teacherEmail },
                       { u"session"_s, m_sessionId },
                       { u"term"_s, m_termId } };
    for (auto field = overrides.begin(); field != overrides.end(); ++field) {
        // A null override means that the field is not sent at all. Overriding classId with null
        // leaves only the code JSS 2, which is how the row about the missing arm is made.
        if (field.value().isNull())
            body.remove(field.key());
        else
            body.insert(field.key(), field.value());
    }
    return json(body);
}

// Each row states the full message as well as the status. Many rows share 422, and only the text
// shows that the intended rule refused the write and not an earlier one.
void ServerSubjectsTest::badWritesAreRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QByteArray post("POST");
    QTest::newRow("subject: name missing")
        << post << u"/subject"_s << json({ { u"section"_s, u"Nursery"_s } }) << 400
        << u"The field 'subjectName' is required."_s;
    QTest::newRow("subject: unknown section")
        << post << u"/subject"_s << json({ { u"subjectName"_s, u"Latin"_s }, { u"section"_s, u"College"_s } })
        << 422 << u"There is no section named College."_s;
    // A section can be given by name or by id. The id has its own message, which does not repeat
    // the value sent.
    QTest::newRow("subject: section id of no section")
        << post << u"/subject"_s << json({ { u"subjectName"_s, u"Latin"_s }, { u"sectionId"_s, UnknownId } })
        << 422 << u"There is no such section in this school."_s;
    // Blanks and letter case do not make a new name. The message gives the subject as sent, but
    // trimmed, and the section as the server spells it.
    QTest::newRow("subject: same name in its section, other letter case")
        << post << u"/subject"_s
        << json({ { u"subjectName"_s, u"  further mathematics "_s },
                  { u"section"_s, u"senior secondary school"_s } })
        << 409 << u"further mathematics already exists in Senior Secondary School."_s;
    // An unknown id in the path gives 404, while an unknown id inside a body gives 422.
    QTest::newRow("subject edit: unknown id")
        << QByteArray("PUT") << u"/subject/update/"_s + UnknownId
        << json({ { u"subjectName"_s, u"Latin"_s } }) << 404 << u"There is no such subject."_s;
    // %1 is replaced in the test by the id of a real subject, so that only the status value can be
    // at fault. The request has no body.
    QTest::newRow("subject status: neither active nor inactive")
        << QByteArray("PATCH") << u"/subject/%1/deactivate?status=archived"_s << QByteArray() << 422
        << u"'status' must be active or inactive."_s;
    QTest::newRow("import: not a list")
        << post << u"/subject/bulk"_s << json({ { u"subjects"_s, u"Latin"_s } }) << 422
        << u"'subjects' must be a list of at least one subject."_s;

    const QString allocate = u"/subject-class/create"_s;
    QTest::newRow("allocation: class code of several arms, no arm")
        << post << allocate << allocation({ { u"classId"_s, QJsonValue() } }) << 422
        << u"JSS 2 has 2 arms: choose the arm."_s;
    QTest::newRow("allocation: arm of no class")
        << post << allocate << allocation({ { u"classId"_s, UnknownId } }) << 422
        << u"There is no such class arm in this school."_s;
    // Physics replaces French while the arm stays JSS 2 B, so the row fails on the match between
    // subject and arm.
    QTest::newRow("allocation: subject of another section")
        << post << allocate << allocation({ { u"subjectName"_s, u"Physics"_s } }) << 422
        << u"There is no such subject for JSS 2 B."_s;
    // The address is taken out so that the unknown id stands alone; otherwise the body would also
    // name a real teacher.
    QTest::newRow("allocation: teacher of no school")
        << post << allocate
        << allocation({ { u"teacherId"_s, UnknownId }, { u"teacherEmail"_s, QJsonValue() } }) << 422
        << u"There is no such teacher in this school."_s;
    // Id and address each belong to a real staff member, but not to the same one. The server must
    // refuse and not pick one of them.
    QTest::newRow("allocation: e-mail of another person than the teacher chosen")
        << post << allocate << allocation({ { u"teacherEmail"_s, m_server.emailFor(u"director"_s) } }) << 422
        << u"The teacher chosen and the e-mail address sent are not the same person."_s;
    // With the id removed, the address alone finds the person, who exists but has another role.
    // The message therefore names the address.
    QTest::newRow("allocation: staff member who is no teacher")
        << post << allocate
        << allocation({ { u"teacherId"_s, QJsonValue() },
                        { u"teacherEmail"_s, m_server.emailFor(u"exam-officer"_s) } })
        << 422 << m_server.emailFor(u"exam-officer"_s) + u" is not an active teacher of this school."_s;
    QTest::newRow("allocation: term of another session")
        << post << allocate << allocation({ { u"term"_s, m_otherTermId } }) << 422
        << u"The term chosen is not a term of the session chosen."_s;
    QTest::newRow("allocation: session of no school")
        << post << allocate << allocation({ { u"session"_s, UnknownId } }) << 422
        << u"There is no such session in this school."_s;
}

void ServerSubjectsTest::badWritesAreRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The id is looked up when the row runs. Paths without a placeholder are used as they are.
    const QString target = path.contains(u"%1"_s)
        ? path.arg(subjectNamed(u"French"_s, u"Junior Secondary School"_s)[u"_id"_s].toString())
        : path;
    // Both lists are read before the request and compared in full after it, so a refused write
    // that changed, added or removed a record is noticed. It also means that no row disturbs the
    // next.
    const QJsonArray subjectsBefore = subjects();
    const QJsonArray allocationsBefore = allocations();
    const ServerReply reply = m_server.api().send(method.toStdString(), target, body, m_director);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.message(), message);
    QCOMPARE(subjects(), subjectsBefore);
    QCOMPARE(allocations(), allocationsBefore);
}

void ServerSubjectsTest::allSectionsSubjectStaysSoWhenEdited()
{
    // No section is sent, which makes this a subject of all sections. The blanks around the code
    // must be gone in the reply.
    const ServerReply created = m_server.api().post(
        u"/subject"_s,
        json({ { u"subjectName"_s, u"Moral Instruction"_s }, { u"subjectCode"_s, u" mi "_s } }), m_director);
    QCOMPARE(created.status, 201);
    QCOMPARE(created.at(u"data.subjectCode"_s).toString(), u"mi"_s);
    const QString id = created.at(u"data._id"_s).toString();
    // The edit leaves the section out too, and that must keep the subject open to all sections.
    // The empty code is a request to clear it, so the field has to be missing from the list
    // afterwards.
    const ServerReply edited = m_server.api().put(
        u"/subject/update/"_s + id,
        json({ { u"subjectName"_s, u"Moral Studies"_s }, { u"subjectCode"_s, u""_s } }), m_director);
    QCOMPARE(edited.status, 200);
    const QJsonObject listed = subjectNamed(u"Moral Studies"_s);
    QCOMPARE(listed[u"_id"_s].toString(), id);
    // The lookup would also accept a section without a name, so the field itself is checked for
    // absence.
    QVERIFY2(!listed.contains(u"section"_s), "an all-sections subject was tied to a section");
    QVERIFY(!listed.contains(u"subjectCode"_s));
    // The same name for all sections a second time is a duplicate; in one section it is not.
    QCOMPARE(m_server.api()
                 .post(u"/subject"_s, json({ { u"subjectName"_s, u"moral studies"_s } }), m_director)
                 .status,
             409);
    QCOMPARE(m_server.api()
                 .post(u"/subject"_s,
                       json({ { u"subjectName"_s, u"Moral Studies"_s }, { u"section"_s, u"Nursery"_s } }),
                       m_director)
                 .status,
             201);
}

void ServerSubjectsTest::statusChangesWithOrWithoutBody()
{
    const QString id = subjectNamed(u"Geography"_s, u"Senior Secondary School"_s)[u"_id"_s].toString();
    const QString path = u"/subject/%1/deactivate?status=%2"_s;
    // Both placeholders are filled in one call. The first change is sent without a body and the
    // second with {}, and the server must accept either.
    QCOMPARE(m_server.api().patch(path.arg(id, u"inactive"_s), QByteArray(), m_director).status, 200);
    QCOMPARE(subjectNamed(u"Geography"_s, u"Senior Secondary School"_s)[u"status"_s].toString(),
             u"inactive"_s);
    // Setting the subject active again tests the way back and leaves the curriculum as the later
    // tests expect it.
    QCOMPARE(m_server.api().patch(path.arg(id, u"active"_s), "{}", m_director).status, 200);
    QCOMPARE(subjectNamed(u"Geography"_s, u"Senior Secondary School"_s)[u"status"_s].toString(), u"active"_s);
}

void ServerSubjectsTest::importIsAllOrNothingAndSafeToReplay()
{
    const qsizetype before = subjects().size();
    // Row 1 is good, row 2 names an unknown section and row 3 has no subject name.
    const QJsonObject refused {
        { u"subjects"_s,
          QJsonArray { QJsonObject { { u"subjectName"_s, u" Latin "_s },
                                     { u"section"_s, u"Senior Secondary School"_s } },
                       QJsonObject { { u"subjectName"_s, u"Greek"_s }, { u"section"_s, u"College"_s } },
                       QJsonObject { { u"section"_s, u"Nursery"_s } } } }
    };
    const ServerReply refusal = m_server.api().post(u"/subject/bulk"_s, json(refused), m_director);
    QCOMPARE(refusal.status, 422);
    QCOMPARE(refusal.message(), u"No subject was imported: 2 row(s) need correcting."_s);
    // Rows are counted from 1 and each faulty one is listed with its reason, in order. The good
    // first row is not mentioned.
    QCOMPARE(refusal.body[u"errors"_s].toArray(),
             QJsonArray(
                 { u"Row 2: There is no section named College."_s,
                   u"Row 3: a subject needs a name of at most 100 characters and a code of at most 20."_s }));
    // The size is unchanged, so the good row was not imported on its own.
    QCOMPARE(subjects().size(), before);

    // Latin is new and its code is the number 101, which has to be stored as text. Biology already
    // exists in that section and is passed over, not treated as an error.
    const QJsonObject good { { u"subjects"_s,
                               QJsonArray {
                                   QJsonObject { { u"subjectName"_s, u" Latin "_s },
                                                 { u"subjectCode"_s, 101 },
                                                 { u"section"_s, u"Senior Secondary School"_s } },
                                   QJsonObject { { u"subjectName"_s, u"Biology"_s },
                                                 { u"section"_s, u"Senior Secondary School"_s } } } } };
    const ServerReply imported = m_server.api().post(u"/subject/bulk"_s, json(good), m_director);
    QCOMPARE(imported.status, 201);
    // Only new subjects are counted: two rows were sent, one was created, and the message reports
    // the other as already present.
    QCOMPARE(imported.body[u"createdCount"_s].toInt(), 1);
    QCOMPARE(imported.message(), u"1 subjects imported; 1 were already in the curriculum."_s);
    QCOMPARE(subjectNamed(u"Latin"_s, u"Senior Secondary School"_s)[u"subjectCode"_s].toString(), u"101"_s);
    // Sent again (a replay without its key), nothing is added twice.
    QCOMPARE(m_server.api().post(u"/subject/bulk"_s, json(good), m_director).body[u"createdCount"_s].toInt(),
             0);
    // Three imports have been sent since the count was taken, and only Latin was added.
    QCOMPARE(subjects().size(), before + 1);
}

void ServerSubjectsTest::allocationReachesOnlyTheArmChosen()
{
    const QString armB = arm(u"JSS 2"_s, u"B"_s)[u"_id"_s].toString();
    const ServerReply created = m_server.api().post(u"/subject-class/create"_s, allocation({}), m_director);
    QCOMPARE(created.status, 201);
    const QString id = created.at(u"data._id"_s).toString();
    // Read through the teacher filter, so the allocation must also be listed under the right
    // teacher.
    const QJsonArray mine = allocations(u"&teacher="_s + m_teacherId);
    const auto made = std::find_if(mine.begin(), mine.end(),
                                   [&](const QJsonValue &each) { return each[u"_id"_s] == id; });
    // Checked before the iterator is used, because dereferencing the end of the array would be
    // undefined behaviour.
    QVERIFY2(made != mine.end(), "the teacher's allocations lack the new one");
    // The class code sent fits two arms; the stored class must be the one given by classId.
    QCOMPARE((*made)[u"class"_s][u"_id"_s].toString(), armB);
    QCOMPARE((*made)[u"subject"_s][u"subjectName"_s].toString(), u"French"_s);
    QCOMPARE((*made)[u"teacher"_s][u"_id"_s].toString(), m_teacherId);
    QCOMPARE((*made)[u"status"_s].toString(), u"active"_s);
    // The identical request is a duplicate for that term and is refused. The first allocation is
    // deliberately left in place for the test of roles.
    const ServerReply again = m_server.api().post(u"/subject-class/create"_s, allocation({}), m_director);
    QCOMPARE(again.status, 409);
    QCOMPARE(again.message(), u"French is already allocated to JSS 2 B for that term."_s);
}

void ServerSubjectsTest::writesNeedTheirRoles_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("teacher adds a subject") << u"teacher"_s << u"/subject"_s << 403;
    QTest::newRow("finance officer imports") << u"finance-officer"_s << u"/subject/bulk"_s << 403;
    QTest::newRow("teacher allocates") << u"teacher"_s << u"/subject-class/create"_s << 403;
    QTest::newRow("exam officer adds a subject") << u"exam-officer"_s << u"/subject"_s << 403;
    // Here 409 means that the role was accepted: the request passed the check of rights and failed
    // only on the allocation that already exists. A 403 would mean that the exam officer may not
    // allocate.
    QTest::newRow("exam officer allocates") << u"exam-officer"_s << u"/subject-class/create"_s << 409;
}

void ServerSubjectsTest::writesNeedTheirRoles()
{
    QFETCH(QString, role);
    QFETCH(QString, path);
    QFETCH(int, status);
    // Each body would be accepted from a director (the allocation exists, hence 409 for the exam officer).
    const QByteArray body = path == u"/subject"_s ? json({ { u"subjectName"_s, u"Dance"_s } })
        : path == u"/subject/bulk"_s
        ? json({ { u"subjects"_s, QJsonArray { QJsonObject { { u"subjectName"_s, u"Dance"_s } } } } })
        : allocation({});
    QCOMPARE(m_server.api().post(path, body, m_server.tokenFor(role)).status, status);
}

void ServerSubjectsTest::theExamOfficerListsTheTeachersToAllocate()
{
    const QString examOfficer = m_server.tokenFor(u"exam-officer"_s);
    const ServerReply teachers = m_server.api().get(u"/staff?staffType=teacher&limit=300"_s, examOfficer);
    QCOMPARE(teachers.status, 200);
    const QJsonArray members = teachers.at(u"staffMembers"_s).toArray();
    // An empty list would let the loop below pass without checking a single member.
    QVERIFY(!members.isEmpty());
    for (const QJsonValue &member : members)
        QCOMPARE(member[u"staffType"_s].toString(), u"teacher"_s);
    // The right depends on the filter: the exam officer may list teachers, but neither the whole
    // staff nor another role. A teacher is refused even the list the exam officer may see.
    QCOMPARE(m_server.api().get(u"/staff?limit=300"_s, examOfficer).status, 403);
    QCOMPARE(m_server.api().get(u"/staff?staffType=director"_s, examOfficer).status, 403);
    QCOMPARE(m_server.api().get(u"/staff?staffType=teacher"_s, m_server.tokenFor(u"teacher"_s)).status, 403);
}

// The tests need an event loop but no windows, so the main function without a GUI is enough. The
// moc file is included after it because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(ServerSubjectsTest)
#include "tst_serversubjects.moc"
