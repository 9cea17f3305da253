// The notice board: who may publish to whom, who may change which notice, what each member
// of staff is shown, and that an attachment must be a file this server issued to the school.
#include "demoserver.h"

#include "storage/database.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Starts with the PDF signature so that the content agrees with the declared type. The rest is
// filler, 209 bytes in all, and not a readable document.
QByteArray pdf()
{
    return QByteArray("%PDF-1.4\n") + QByteArray(200, 'd');
}

} // namespace

// Notices pile up on one server through the run. The tests look them up by id, so repeated headers
// do no harm.
class ServerNoticesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void publishing_data();
    void publishing();
    void attachmentsMustBeIssuedHere_data();
    void attachmentsMustBeIssuedHere();
    void changing_data();
    void changing();
    void statusFromTheQueryWithoutBody();
    void whoSeesWhat();

private:
    // Reads one text value straight from the server's database, for facts the tests need before
    // they can choose a class.
    QString scalarText(const char *sql, const QString &value);
    // Returns the new notice's id, or an empty string when it was refused. Tests that expect a
    // refusal pass a pointer to learn the status.
    QString publish(const QString &role, const QJsonObject &fields, int *status = nullptr);
    // Finds a notice in the list as the given role is shown it. An empty object thus means hidden
    // from that role as well as deleted.
    QJsonObject notice(const QString &role, const QString &id);

    DemoServer m_server;
    // A class the demo teacher is form master of, so a broadcast to it is within the teacher's
    // rights.
    QString m_taughtClass;
    // A class the demo teacher has no link to, neither as form master nor through a subject.
    QString m_otherClass;
};

void ServerNoticesTest::initTestCase()
{
    // The server has to be started first, as the lookups below open the database in its data
    // directory.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    const QString teacherEmail = m_server.emailFor(u"teacher"_s);
    m_taughtClass = scalarText("SELECT class_id FROM form_masters f JOIN staff s ON s.id = f.teacher_id "
                               "WHERE s.email = ? LIMIT 1",
                               teacherEmail);
    // Both kinds of link are excluded, because teaching a subject in a class might also give a
    // right to it. The numbered parameter stands twice in the query but is bound once. A NULL
    // class id in the inner result would make NOT IN match nothing, which the checks below would
    // catch.
    m_otherClass
        = scalarText("SELECT id FROM classes WHERE id NOT IN (SELECT class_id FROM form_masters f "
                     "JOIN staff s ON s.id = f.teacher_id WHERE s.email = ?1 UNION SELECT class_id "
                     "FROM subject_classes c JOIN staff s ON s.id = c.teacher_id WHERE s.email = ?1) "
                     "LIMIT 1",
                     teacherEmail);
    // Without both classes the rows about own and other classes would prove nothing, so the run
    // stops here.
    QVERIFY(!m_taughtClass.isEmpty());
    QVERIFY(!m_otherClass.isEmpty());
}

void ServerNoticesTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

QString ServerNoticesTest::scalarText(const char *sql, const QString &value)
{
    // This is a second connection to the file the running server uses, held only for the length of
    // the call. The statement is declared after the database and so is destroyed before it.
    Database database(QDir(m_server.dataDir()).filePath(u"quillory.db"_s));
    Statement row = database.query(sql, { value });
    return row.next() ? row.text(0) : QString();
}

QString ServerNoticesTest::publish(const QString &role, const QJsonObject &fields, int *status)
{
    const ServerReply reply = m_server.api().post(u"/notification"_s, json(fields), m_server.tokenFor(role));
    // Set before the status is judged, so the caller gets it for refusals too.
    if (status)
        *status = reply.status;
    return reply.status == 201 ? reply.at(u"data._id"_s).toString() : QString();
}

QJsonObject ServerNoticesTest::notice(const QString &role, const QString &id)
{
    // The role's own token makes the request, so the server's visibility rules apply to the
    // answer. The limit has to stay above the number of notices in the run, or a shown notice
    // could look hidden.
    const QJsonArray notices = m_server.api()
                                   .get(u"/notification?limit=100"_s, m_server.tokenFor(role))
                                   .at(u"data.notifications"_s)
                                   .toArray();
    for (const QJsonValue &record : notices) {
        if (record[u"_id"_s].toString() == id)
            return record.toObject();
    }
    return {};
}

void ServerNoticesTest::publishing_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("targetClass"); // "taught", "other" or none
    QTest::addColumn<int>("status");

    QTest::newRow("principal to the school") << u"principal"_s << u"school-to-both"_s << QString() << 201;
    // The class is one the teacher is refused below: the director is not bound to classes.
    QTest::newRow("director to any class") << u"director"_s << u"teacher-to-students"_s << u"other"_s << 201;
    QTest::newRow("teacher to own class") << u"teacher"_s << u"teacher-to-students"_s << u"taught"_s << 201;
    QTest::newRow("teacher to another class")
        << u"teacher"_s << u"teacher-to-students"_s << u"other"_s << 403;
    QTest::newRow("teacher to the school") << u"teacher"_s << u"school-to-both"_s << QString() << 403;
    // The teacher may send this type, so what is wrong is the missing class and not the right: 422
    // instead of 403.
    QTest::newRow("class broadcast without class")
        << u"teacher"_s << u"teacher-to-students"_s << QString() << 422;
    // Refused with 422 even for the director, who may publish the other kinds tried here: this
    // type is not one for the school to send.
    QTest::newRow("from the platform") << u"director"_s << u"admin-to-schools"_s << QString() << 422;
    QTest::newRow("librarian") << u"librarian"_s << u"school-to-teachers"_s << QString() << 403;
}

void ServerNoticesTest::publishing()
{
    QFETCH(QString, role);
    QFETCH(QString, type);
    QFETCH(QString, targetClass);
    QFETCH(int, status);

    QJsonObject fields { { u"header"_s, QString(u"Notice by "_s + role) },
                         { u"message"_s, u"Line one\nLine two"_s },
                         { u"notificationType"_s, type },
                         // Who published is taken from the token, never from the body.
                         { u"from"_s, u"The Minister"_s } };
    // Turns the table's word into a real class id. Without a word the key is left out altogether,
    // not sent empty.
    if (!targetClass.isEmpty())
        fields.insert(u"targetClass"_s, targetClass == u"taught"_s ? m_taughtClass : m_otherClass);
    int answered = 0;
    const QString id = publish(role, fields, &answered);
    QCOMPARE(answered, status);
    // A refused notice has no id to look up.
    if (status != 201)
        return;
    const QJsonObject published = notice(role, id);
    QCOMPARE(published.value(u"header"_s).toString(), fields.value(u"header"_s).toString());
    QCOMPARE(published.value(u"status"_s).toString(), u"active"_s);
    // The real sender's name is not fixed here, only that there is one and that it is not the one
    // from the body.
    QVERIFY(!published.value(u"from"_s).toString().isEmpty());
    QVERIFY(published.value(u"from"_s).toString() != u"The Minister"_s);
    // The class was sent as an id but comes back as an object, so a filled name shows that the
    // server looked it up.
    if (!targetClass.isEmpty())
        QVERIFY(!published.value(u"targetClass"_s).toObject().value(u"className"_s).toString().isEmpty());
}

void ServerNoticesTest::attachmentsMustBeIssuedHere_data()
{
    QTest::addColumn<QString>("file"); // "issued" for a file uploaded just now
    QTest::addColumn<int>("status");

    QTest::newRow("issued here") << u"issued"_s << 201;
    // The path has the same form as in the next row, but the host is a foreign one.
    QTest::newRow("elsewhere") << u"https://evil.example/uploads/0123456789abcdef01234567"_s << 422;
    // A local host and a likely path are not enough: no upload in this run produced this file.
    QTest::newRow("never issued") << u"http://127.0.0.1/uploads/0123456789abcdef01234567"_s << 422;
    // Not a web address at all, but a path to a program on the reader's own machine.
    QTest::newRow("a program") << u"file:///C:/Windows/System32/calc.exe"_s << 422;
}

void ServerNoticesTest::attachmentsMustBeIssuedHere()
{
    QFETCH(QString, file);
    QFETCH(int, status);

    // The address of an uploaded file is known only after the upload, so the row holds a marker
    // that is replaced here.
    if (file == u"issued"_s) {
        const ServerReply uploaded
            = m_server.api().upload(u"/upload/single"_s, pdf(), u"timetable.pdf"_s, u"application/pdf"_s,
                                    m_server.tokenFor(u"principal"_s));
        // Ends the row at once, so a failed upload is not mistaken for a refused attachment.
        QCOMPARE(uploaded.status, 201);
        file = uploaded.body.value(u"fileUrl"_s).toString();
    }
    int answered = 0;
    const QString id = publish(u"principal"_s,
                               { { u"header"_s, u"With a file"_s },
                                 { u"message"_s, u"See the attachment."_s },
                                 { u"notificationType"_s, u"school-to-teachers"_s },
                                 { u"file"_s, file } },
                               &answered);
    QCOMPARE(answered, status);
    // The address is sent as file and read back as fileUrl, and it must come back unchanged.
    if (status == 201)
        QCOMPARE(notice(u"principal"_s, id).value(u"fileUrl"_s).toString(), file);
}

void ServerNoticesTest::changing_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("changer");
    // One status serves for editing, turning off and deleting, since the three follow the same
    // right.
    QTest::addColumn<int>("status");

    QTest::newRow("teacher, own broadcast")
        << u"teacher"_s << u"teacher-to-students"_s << u"teacher"_s << 200;
    // The broadcast goes to the teacher's own class, so the refusal rests on who wrote it and not
    // on where it went.
    QTest::newRow("teacher, head's broadcast")
        << u"director"_s << u"teacher-to-students"_s << u"teacher"_s << 403;
    QTest::newRow("teacher, school notice") << u"principal"_s << u"school-to-both"_s << u"teacher"_s << 403;
    // The principal may change what a teacher wrote, while the reverse is refused.
    QTest::newRow("head, teacher's broadcast")
        << u"teacher"_s << u"teacher-to-students"_s << u"principal"_s << 200;
    QTest::newRow("admin officer") << u"principal"_s << u"school-to-both"_s << u"admin-officer"_s << 403;
}

void ServerNoticesTest::changing()
{
    QFETCH(QString, author);
    QFETCH(QString, type);
    QFETCH(QString, changer);
    QFETCH(int, status);

    QJsonObject fields { { u"header"_s, u"Change me"_s },
                         { u"message"_s, u"Original"_s },
                         { u"notificationType"_s, type } };
    // Only a class broadcast needs a target. The teacher's own class is used throughout, so that
    // the teacher can be its author.
    if (type == u"teacher-to-students"_s)
        fields.insert(u"targetClass"_s, m_taughtClass);
    const QString id = publish(author, fields);
    QVERIFY(!id.isEmpty());
    const QString token = m_server.tokenFor(changer);
    // The three changes run on one notice with one token. Deleting comes last because the other
    // two need the notice to exist.
    const ServerReply edited = m_server.api().put(
        u"/notification/"_s + id, json({ { u"header"_s, u"Changed"_s }, { u"message"_s, u" New text "_s } }),
        token);
    QCOMPARE(edited.status, status);
    const ServerReply turnedOff
        = m_server.api().patch(u"/notification/%1?status=inactive"_s.arg(id), {}, token);
    QCOMPARE(turnedOff.status, status);
    // Read as the director, who is also shown notices that are turned off. A teacher would not see
    // a school notice in that state, and its absence could be taken for a deletion.
    const QJsonObject now = notice(u"director"_s, id);
    // With 200 both changes must show: the new header and the inactive status. With 403 both must
    // have left no trace.
    QCOMPARE(now.value(u"header"_s).toString(), status == 200 ? u"Changed"_s : u"Change me"_s);
    QCOMPARE(now.value(u"status"_s).toString(), status == 200 ? u"inactive"_s : u"active"_s);
    const ServerReply removed = m_server.api().remove(u"/notification/"_s + id, token);
    QCOMPARE(removed.status, status);
    // The deleted notice is gone from the list, and the one whose deletion was refused is still
    // there.
    QCOMPARE(notice(u"director"_s, id).isEmpty(), status == 200);
}

void ServerNoticesTest::statusFromTheQueryWithoutBody()
{
    const QString id = publish(u"principal"_s,
                               { { u"header"_s, u"Toggle"_s },
                                 { u"message"_s, u"On and off"_s },
                                 { u"notificationType"_s, u"school-to-both"_s } });
    const QString token = m_server.tokenFor(u"principal"_s);
    // A queued repeat carries no body and no Content-Type at all.
    QCOMPARE(m_server.api().send("PATCH", u"/notification/%1?status=inactive"_s.arg(id), {}, token).status,
             200);
    QCOMPARE(notice(u"principal"_s, id).value(u"status"_s).toString(), u"inactive"_s);
    // An unknown status is refused, and the notice stays inactive as the step before left it.
    const ServerReply bad = m_server.api().patch(u"/notification/%1?status=deleted"_s.arg(id), "{}", token);
    QCOMPARE(bad.status, 422);
    QCOMPARE(notice(u"principal"_s, id).value(u"status"_s).toString(), u"inactive"_s);
    // An empty JSON object as the body works as well as no body: the status comes from the query
    // in both cases.
    QCOMPARE(m_server.api().patch(u"/notification/%1?status=active"_s.arg(id), "{}", token).status, 200);
    QCOMPARE(notice(u"principal"_s, id).value(u"status"_s).toString(), u"active"_s);
}

void ServerNoticesTest::whoSeesWhat()
{
    // Publishes one notice and returns its id. An empty class leaves the target out, as the
    // school-wide types need none.
    const auto make = [this](const QString &role, const QString &type, const QString &classId) {
        QJsonObject fields { { u"header"_s, QString(type + u" "_s + classId) },
                             { u"message"_s, u"Visibility"_s },
                             { u"notificationType"_s, type } };
        if (!classId.isEmpty())
            fields.insert(u"targetClass"_s, classId);
        return publish(role, fields);
    };
    const QString students = make(u"principal"_s, u"school-to-students"_s, {});
    const QString staff = make(u"principal"_s, u"school-to-teachers"_s, {});
    const QString turnedOff = make(u"principal"_s, u"school-to-both"_s, {});
    const QString ownClass = make(u"director"_s, u"teacher-to-students"_s, m_taughtClass);
    const QString otherClass = make(u"director"_s, u"teacher-to-students"_s, m_otherClass);
    // Same class as the director's broadcast above, but written by the teacher, so that authorship
    // can be told apart from the class.
    const QString ownBroadcast = make(u"teacher"_s, u"teacher-to-students"_s, m_taughtClass);
    const QString principal = m_server.tokenFor(u"principal"_s);
    const QString teacher = m_server.tokenFor(u"teacher"_s);
    // Notices start out active, so turning off is a separate step. Each of the two is turned off
    // by its own author.
    QCOMPARE(m_server.api().patch(u"/notification/%1?status=inactive"_s.arg(turnedOff), {}, principal).status,
             200);
    QCOMPARE(
        m_server.api().patch(u"/notification/%1?status=inactive"_s.arg(ownBroadcast), {}, teacher).status,
        200);

    // The two notices that are turned off show the rule for inactive ones: the teacher is still
    // shown the own broadcast but not the principal's notice. The director sees all six, so a
    // false in another column means hidden and not missing.
    const QList<std::tuple<QString, QString, bool, bool, bool>> expected = {
        // notice, name, director sees, teacher sees, librarian sees
        { students, u"students only"_s, true, false, false },
        { staff, u"staff"_s, true, true, true },
        { turnedOff, u"turned off"_s, true, false, false },
        { ownClass, u"teacher's class"_s, true, true, false },
        { otherClass, u"another class"_s, true, false, false },
        { ownBroadcast, u"own broadcast, turned off"_s, true, true, false },
    };
    // Six notices for three roles make 18 checks. The negation binds before the comparison, so
    // each line compares "is shown" with the expected value, and the name tells which notice
    // failed.
    for (const auto &[id, name, director, teacherSees, librarian] : expected) {
        QVERIFY2(!notice(u"director"_s, id).isEmpty() == director, qPrintable(name));
        QVERIFY2(!notice(u"teacher"_s, id).isEmpty() == teacherSees, qPrintable(name));
        QVERIFY2(!notice(u"librarian"_s, id).isEmpty() == librarian, qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(ServerNoticesTest)
#include "tst_servernotices.moc"
