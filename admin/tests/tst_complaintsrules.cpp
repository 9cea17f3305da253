// The complaints desk's rules, without widgets: names, categories, filters, who resolves,
// the writes and the thread after a reply.
#include "admin/complaints/complaintsrules.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Without a sender the key is still there, holding null. The word "bulb" is in the message but not
// in the subject, which the search test uses to tell the two fields apart.
QJsonObject ticket(const QString &status, const QString &type, const QJsonValue &sender = QJsonValue())
{
    return { { u"_id"_s, u"t1"_s },
             { u"subject"_s, u"Broken projector"_s },
             { u"message"_s, u"The projector in JSS 2\nhas no bulb."_s },
             { u"complainType"_s, type },
             { u"status"_s, status },
             { u"senderId"_s, sender },
             { u"replies"_s, QJsonArray {} } };
}

// The full sender record, with both names and a staff type; other rows leave parts out to reach
// the fallbacks.
const QJsonObject Ada { { u"firstName"_s, u"Ada"_s },
                        { u"surname"_s, u"Obi"_s },
                        { u"staffType"_s, u"teacher"_s } };

} // namespace

// Calls the rules directly on records built by ticket(), with no server, stores or widgets. The
// tables vary one thing at a time, so a failing row names the rule that broke; the remaining tests
// look at the writes, the replies and the form checks.
class TestComplaintsRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void senderNames_data();
    void senderNames();
    void filtersTogether_data();
    void filtersTogether();
    void onlyTheReceivingSideResolves_data();
    void onlyTheReceivingSideResolves();
    void directionsByRole();
    void writesGoWhereTheDirectionSays();
    void aKeptReplyEndsTheThread();
    void updatedTicketFromEitherPlace();
    void formChecks();
};

void TestComplaintsRules::senderNames_data()
{
    QTest::addColumn<QJsonValue>("sender");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("from");

    QTest::newRow("full") << QJsonValue(Ada) << u"Ada Obi"_s << u"From Ada Obi (teacher)"_s;
    // Two separate fallbacks: "Staff Member" when there is no name and "Staff" when there is no
    // type. A missing sender, in the next row, gives the same texts as an empty one.
    QTest::newRow("no names, no type")
        << QJsonValue(QJsonObject {}) << u"Staff Member"_s << u"From Staff Member (Staff)"_s;
    QTest::newRow("no sender") << QJsonValue() << u"Staff Member"_s << u"From Staff Member (Staff)"_s;
    // With one name missing, the other stands alone, with no space left over from joining them.
    QTest::newRow("surname only") << QJsonValue(QJsonObject { { u"surname"_s, u"Obi"_s } }) << u"Obi"_s
                                  << u"From Obi (Staff)"_s;
}

void TestComplaintsRules::senderNames()
{
    QFETCH(QJsonValue, sender);
    QFETCH(QString, name);
    QFETCH(QString, from);
    // The status and the direction are fixed here, as only the sender varies between the rows.
    const QJsonObject record = ticket(u"pending"_s, ComplaintsRules::toSchool, sender);
    QCOMPARE(ComplaintsRules::senderName(record), name);
    QCOMPARE(ComplaintsRules::threadFrom(record), from);
}

void TestComplaintsRules::filtersTogether_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("passes");

    QTest::newRow("all") << QString() << u"all"_s << true;
    QTest::newRow("subject, other case") << u"PROJECTOR"_s << u"all"_s << true;
    // "ada ob" runs across the space between the names, so the search must look at the joined full
    // name and not at each part.
    QTest::newRow("sender") << u"ada ob"_s << u"pending"_s << true;
    // The word is in the ticket, but only in its message, so this fails if the search is ever
    // widened to that field.
    QTest::newRow("message is not searched") << u"bulb"_s << u"all"_s << false;
    QTest::newRow("other status") << QString() << u"resolved"_s << false;
}

void TestComplaintsRules::filtersTogether()
{
    QFETCH(QString, search);
    QFETCH(QString, status);
    QFETCH(bool, passes);
    // The ticket is the same for every row: pending, to the school, from Ada. A row passes only
    // when both the search and the status agree, and "all" accepts any status.
    QCOMPARE(ComplaintsRules::matches(ticket(u"pending"_s, ComplaintsRules::toSchool, Ada), search, status),
             passes);
}

void TestComplaintsRules::onlyTheReceivingSideResolves_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("may");

    QTest::newRow("admin officer, to the school")
        << u"pending"_s << ComplaintsRules::toSchool << u"admin-officer"_s << true;
    // The capital letter is deliberate: the role is compared without regard to case.
    QTest::newRow("principal, to the school")
        << u"pending"_s << ComplaintsRules::toSchool << u"Principal"_s << true;
    // The ticket is the same as in the two rows above, so it is the role alone that refuses.
    QTest::newRow("the teacher who raised it")
        << u"pending"_s << ComplaintsRules::toSchool << u"teacher"_s << false;
    // A director may resolve, so here only the direction stands in the way, and in the next row
    // only the status.
    QTest::newRow("to the platform") << u"pending"_s << ComplaintsRules::toPlatform << u"director"_s << false;
    QTest::newRow("resolved already") << u"resolved"_s << ComplaintsRules::toSchool << u"director"_s << false;
}

void TestComplaintsRules::onlyTheReceivingSideResolves()
{
    QFETCH(QString, status);
    QFETCH(QString, type);
    QFETCH(QString, role);
    QFETCH(bool, may);
    QCOMPARE(ComplaintsRules::mayResolve(ticket(status, type, Ada), role), may);
}

void TestComplaintsRules::directionsByRole()
{
    // Reduces each direction to its value, so the labels can change without breaking the test
    // while the order is still compared.
    const auto values = [](const QString &role) {
        QStringList found;
        for (const ComplaintsRules::Direction &direction : ComplaintsRules::directionsFor(role))
            found.append(direction.value);
        return found;
    };
    // The order counts as well as the content: the platform comes first for a principal. The other
    // two roles get the school alone.
    QCOMPARE(values(u"principal"_s),
             (QStringList { ComplaintsRules::toPlatform, ComplaintsRules::toSchool }));
    QCOMPARE(values(u"teacher"_s), QStringList { ComplaintsRules::toSchool });
    QCOMPARE(values(u"non-academic"_s), QStringList { ComplaintsRules::toSchool });
}

void TestComplaintsRules::writesGoWhereTheDirectionSays()
{
    // The direction decides both the path and the type in the body. The spaces and the line break
    // around the texts are trimmed, so " Broken \n" is sent as "Broken".
    const WriteDescriptor toSchool
        = ComplaintsRules::fileTicketWrite(ComplaintsRules::toSchool, u"  Chairs  "_s, u" Broken \n"_s);
    QCOMPARE(toSchool.path, u"/complain/staff-to-school"_s);
    QCOMPARE(toSchool.payload[u"complainType"_s].toString(), u"staff-to-school"_s);
    QCOMPARE(toSchool.payload[u"subject"_s].toString(), u"Chairs"_s);
    QCOMPARE(toSchool.payload[u"message"_s].toString(), u"Broken"_s);

    const WriteDescriptor resolve = ComplaintsRules::resolveWrite(u"t9"_s, u"Chairs"_s);
    QCOMPARE(resolve.method, "PATCH"_ba);
    QCOMPARE(resolve.path, u"/complain/school/t9/resolve"_s);
    // Undefined means there is no body at all, which is not the same as sending null or an empty
    // object.
    QVERIFY(resolve.payload.isUndefined());

    // Each write is known to the queue's catalog, so a waiting one has its words.
    WriteCatalog catalog;
    for (WriteKind &kind : ComplaintsRules::writeKinds())
        catalog.add(std::move(kind));
    // Covers filing in both directions, replying and resolving. A kind left out of writeKinds()
    // fails here, with its path as the message.
    for (const WriteDescriptor &write :
         { toSchool, resolve, ComplaintsRules::replyWrite(u"t9"_s, u"Chairs"_s, u"Done"_s),
           ComplaintsRules::fileTicketWrite(ComplaintsRules::toPlatform, u"A"_s, u"B"_s) }) {
        // The catalog looks up writes in the form the queue keeps them, so the descriptor is
        // turned into that first; the id only has to be present.
        const QueuedMutation queued = queuedWrite(write, u"local-1"_s);
        QVERIFY2(catalog.kindOf(queued), qPrintable(write.path));
    }
}

void TestComplaintsRules::aKeptReplyEndsTheThread()
{
    // Starts with one reply from the school, so the test can show that the new one goes after it
    // and not in its place.
    QJsonObject record = ticket(u"pending"_s, ComplaintsRules::toSchool, Ada);
    record.insert(
        u"replies"_s,
        QJsonArray { QJsonObject { { u"message"_s, u"First"_s }, { u"senderModel"_s, u"school"_s } } });
    const QJsonObject changed
        = ComplaintsRules::withReply(record, u"Second"_s, QDateTime::currentDateTimeUtc());
    const QJsonArray replies = changed[u"replies"_s].toArray();
    QCOMPARE(replies.size(), 2);
    QCOMPARE(ComplaintsRules::replySender(replies.at(0).toObject()), u"School"_s);
    // The added reply is marked as coming from staff, whatever the sender of the one before it;
    // withReply isn't given a role.
    QCOMPARE(ComplaintsRules::replySender(replies.at(1).toObject()), u"Staff"_s);
    // The number on the button is the length of the list: one reply before plus the kept one.
    QCOMPARE(ComplaintsRules::threadButtonText(changed), u"Thread (2)"_s);
}

void TestComplaintsRules::updatedTicketFromEitherPlace()
{
    const QJsonObject updated { { u"_id"_s, u"t1"_s }, { u"subject"_s, u"X"_s } };
    // The ticket may sit under "data" and then "complaint", or directly under "complaint"; both
    // must give the same record.
    QCOMPARE(ComplaintsRules::updatedTicket(
                 QJsonObject { { u"data"_s, QJsonObject { { u"complaint"_s, updated } } } }),
             updated);
    QCOMPARE(ComplaintsRules::updatedTicket(QJsonObject { { u"complaint"_s, updated } }), updated);
    // An answer with only a message holds no ticket, and the result tests as false, so a caller
    // has to check it before showing anything.
    QVERIFY(!ComplaintsRules::updatedTicket(QJsonObject { { u"message"_s, u"ok"_s } }));
}

void TestComplaintsRules::formChecks()
{
    // The checks return the text to show, and an empty one means there is no problem. Spaces and
    // line breaks alone count as nothing entered, in the subject, the message and the reply.
    QVERIFY(!ComplaintsRules::ticketProblem(u" "_s, u"text"_s).isEmpty());
    QVERIFY(!ComplaintsRules::ticketProblem(u"Subject"_s, u"\n  "_s).isEmpty());
    QVERIFY(ComplaintsRules::ticketProblem(u"Subject"_s, u"text"_s).isEmpty());
    QVERIFY(!ComplaintsRules::replyProblem(u"   "_s).isEmpty());
    // Two of the three tickets are pending. Their type is left empty, so the count depends on the
    // status alone.
    QCOMPARE(ComplaintsRules::pendingCount(
                 { ticket(u"pending"_s, {}), ticket(u"resolved"_s, {}), ticket(u"pending"_s, {}) }),
             2);
}

QTEST_GUILESS_MAIN(TestComplaintsRules)
#include "tst_complaintsrules.moc"
