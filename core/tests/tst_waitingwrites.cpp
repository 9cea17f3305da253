// How queued writes read to the user and what they wait for, without a queue or a server.
#include "core/localrecordids.h"
#include "core/waitingrows.h"
#include "core/writecatalog.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The ids share one shape: a fixed prefix, digits, a hyphen and lower-case letters. References are
// recognised by this shape, so changing it here would make the tests below miss them.
const QString sessionId = u"offline-mut-1700000000000-abcde"_s;
const QString termId = u"offline-mut-1700000000001-fghij"_s;
const QString goneId = u"offline-mut-1700000000002-klmno"_s;

// Builds a queued write with just the fields these tests depend on. The feature is fixed to
// "general", which shows up again as "General" in the wording expected for writes outside the
// catalog.
QueuedMutation write(const QString &localId, const QString &method, const QString &path,
                     const QJsonObject &payload, MutationStatus status = MutationStatus::Pending)
{
    QueuedMutation mutation;
    mutation.localId = localId;
    mutation.feature = u"general"_s;
    // Anything but POST counts as an update, PATCH and PUT included; kindsAreFoundByMethodAndPath
    // splits its expected wording in the same way.
    mutation.operation = method == "POST"_L1 ? u"CREATE"_s : u"UPDATE"_s;
    mutation.method = method;
    mutation.path = path;
    mutation.payload = payload;
    mutation.status = status;
    return mutation;
}

QueuedMutation sessionCreate(const QString &localId, const QString &title,
                             MutationStatus status = MutationStatus::Pending)
{
    return write(localId, u"POST"_s, u"/session/create"_s, { { u"session"_s, title } }, status);
}

// The session may be a real name or the local id of a session still in the queue. In the second
// case the id in the payload is what makes this term wait.
QueuedMutation termCreate(const QString &localId, const QString &session)
{
    return write(localId, u"POST"_s, u"/term"_s, { { u"term"_s, u"1st"_s }, { u"session"_s, session } });
}

// A small catalog covering the variations under test: a create with form labels, a change whose
// path has a wildcard, and a create whose name is put together from two values.
WriteCatalog catalog()
{
    const auto field = [](const QString &name) {
        // The inner lambda copies the name because it outlives the call to field, whose parameter
        // is gone by the time the catalog uses the result.
        return [name](const QJsonObject &values) -> QString { return values.value(name).toString(); };
    };
    WriteCatalog kinds;
    kinds.add({ u"session.create"_s,
                "POST",
                u"/session/create"_s,
                u"sessions"_s,
                WaitingAction::Create,
                [](const QJsonObject &v) -> QString {
                    return u"New session "_s + v.value(u"session"_s).toString();
                },
                field(u"session"_s),
                { { u"closeDate"_s, u"End Date"_s }, { u"session"_s, u"Session Title"_s } } });
    // The `*` stands for a single path segment. No record name is given, since this write changes
    // a session and creates none; its text relies on a "name" value that the request itself need
    // not carry.
    kinds.add({ u"session.activate"_s, "PATCH", u"/session/deactivate/*"_s, u"sessions"_s,
                WaitingAction::Change, [](const QJsonObject &v) -> QString {
                    return u"Make "_s + v.value(u"name"_s).toString() + u" active"_s;
                } });
    // Both texts read the session from the values they are given, so a waiting session shows up by
    // its title only if its local id was replaced beforehand.
    kinds.add({ u"term.create"_s, "POST", u"/term"_s, u"terms"_s, WaitingAction::Create,
                [](const QJsonObject &v) -> QString {
                    return u"Term "_s + v.value(u"term"_s).toString() + u" of "_s
                        + v.value(u"session"_s).toString();
                },
                [](const QJsonObject &v) -> QString {
                    return v.value(u"term"_s).toString() + u" "_s + v.value(u"session"_s).toString();
                } });
    return kinds;
}

} // namespace

class TestWaitingWrites final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localIdsAreFoundWhereverAWriteCarriesThem();
    void kindsAreFoundByMethodAndPath_data();
    void kindsAreFoundByMethodAndPath();
    void wordsNameWaitingRecordsAsTheUserNamedThem();
    void refusalsNameFieldsAsTheFormDoes_data();
    void refusalsNameFieldsAsTheFormDoes();
    void rowsOfAListAndWhatTheyWaitFor();
};

void TestWaitingWrites::localIdsAreFoundWhereverAWriteCarriesThem()
{
    // Places ids in a path segment, in the query and deep inside the payload, along with the
    // write's own id, so that one write covers each place searched.
    const QueuedMutation arm
        = write(termId, u"POST"_s, u"/class/"_s + sessionId + u"/arm?other="_s + goneId,
                { { u"nested"_s, QJsonObject { { u"list"_s, QJsonArray { sessionId, 3 } } } },
                  { u"own"_s, termId } });
    // The session's id occurs twice but is listed once, path before query. The write's own id is
    // left out, otherwise it would appear to wait for itself.
    QCOMPARE(LocalRecordIds::referencedBy(arm), (QStringList { sessionId, goneId }));
    // Not local ids: upper-case letters, or no digits before the suffix.
    const QueuedMutation lookalikes
        = write(termId, u"POST"_s, u"/x/offline-mut-12-ABCDE"_s, { { u"a"_s, u"offline-mut--abcde"_s } });
    QVERIFY(LocalRecordIds::referencedBy(lookalikes).isEmpty());

    // The inserted value is percent-encoded: "a/b?c" becomes "a%2Fb%3Fc", so its slash cannot add
    // a segment and its question mark cannot start a query. The other local id stays as it was.
    QCOMPARE(LocalRecordIds::replacedInPath(arm.path, sessionId, u"a/b?c"_s),
             u"/class/a%2Fb%3Fc/arm?other="_s + goneId);
    // The replacement reaches into nested objects and arrays, while the number 3 beside the id
    // remains a number and the other id remains untouched.
    const QJsonObject replaced
        = LocalRecordIds::replacedInPayload(arm.payload, sessionId, u"s-1"_s).toObject();
    QCOMPARE(replaced.value(u"nested"_s).toObject().value(u"list"_s).toArray(), (QJsonArray { u"s-1"_s, 3 }));
    QCOMPARE(replaced.value(u"own"_s).toString(), termId);

    // Nothing the server said names the record: there is nothing to put in.
    QCOMPARE(LocalRecordIds::referenceFor(arm, QJsonObject { { u"data"_s, QJsonObject {} } }), std::nullopt);
    // Later writes are to refer to this record by its "session" value, but that is only blanks
    // here and the reply holds just an `_id`. The blank title must not be used, nor the `_id` in
    // its place.
    QueuedMutation named = sessionCreate(sessionId, u"  "_s);
    named.referredBy = u"session"_s;
    QCOMPARE(LocalRecordIds::referenceFor(named, QJsonObject { { u"_id"_s, u"x"_s } }), std::nullopt);
}

void TestWaitingWrites::kindsAreFoundByMethodAndPath_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::newRow("exact") << u"POST"_s << u"/session/create"_s << u"session.create"_s;
    // "s42" fills the wildcard, and "?status=active" is ignored for the match.
    QTest::newRow("any one segment, query left out")
        << u"PATCH"_s << u"/session/deactivate/s42?status=active"_s << u"session.activate"_s;
    QTest::newRow("another method") << u"PUT"_s << u"/session/create"_s << QString();
    // The wildcard does not stretch over "s42/x", which is two segments.
    QTest::newRow("one segment more") << u"PATCH"_s << u"/session/deactivate/s42/x"_s << QString();
    QTest::newRow("no screen's write") << u"POST"_s << u"/fees/pay"_s << QString();
}

void TestWaitingWrites::kindsAreFoundByMethodAndPath()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, kind);
    const WriteCatalog kinds = catalog();
    const WriteKind *found = kinds.kindOf(write(sessionId, method, path, {}));
    // kindOf gives a null pointer when nothing matches; an empty kind in the row stands for that.
    QCOMPARE(found ? found->name : QString(), kind);
    if (!found)
        QCOMPARE(kinds.describe(write(sessionId, method, path, {})),
                 method == "POST"_L1 ? u"Create · General"_s : u"Update · General"_s);
}

void TestWaitingWrites::wordsNameWaitingRecordsAsTheUserNamedThem()
{
    const WriteCatalog kinds = catalog();
    const QList<QueuedMutation> queue { sessionCreate(sessionId, u"2027/2028"_s),
                                        termCreate(termId, sessionId) };
    // The term is named through the session queued before it: its payload holds the session's
    // local id, yet the name becomes "1st 2027/2028".
    const QHash<QString, QString> names = kinds.recordNames(queue);
    QCOMPARE(names.value(sessionId), u"2027/2028"_s);
    QCOMPARE(names.value(termId), u"1st 2027/2028"_s);
    QCOMPARE(kinds.describe(queue.at(1), names), u"Term 1st of 2027/2028"_s);

    QueuedMutation activation = write(goneId, u"PATCH"_s, u"/session/deactivate/s1?status=active"_s, {});
    // The payload is empty, so the name in the description can only come from the display
    // snapshot.
    activation.displaySnapshot = QJsonObject { { u"name"_s, u"2025/2026"_s } };
    QCOMPARE(kinds.describe(activation), u"Make 2025/2026 active"_s);
}

void TestWaitingWrites::refusalsNameFieldsAsTheFormDoes_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("words");
    QTest::newRow("quoted") << u"'closeDate' must follow the opening date."_s
                            << u"“End Date” must follow the opening date."_s;
    QTest::newRow("bare") << u"closeDate is required"_s << u"“End Date” is required"_s;
    // "closeDate" is only the start of "closeDateTime" here, so replacing it would garble a
    // different field's name.
    QTest::newRow("part of a longer name")
        << u"closeDateTime is required"_s << u"closeDateTime is required"_s;
    QTest::newRow("a plain word, quoted")
        << u"\"session\" is required."_s << u"“Session Title” is required."_s;
    // "session" is also an ordinary word, so it is replaced only when quoted, as in the row above;
    // "closeDate" is replaced even without quotes.
    QTest::newRow("a plain word, in a sentence")
        << u"The session already exists."_s << u"The session already exists."_s;
}

void TestWaitingWrites::refusalsNameFieldsAsTheFormDoes()
{
    QFETCH(QString, message);
    QFETCH(QString, words);
    // The write passed in selects the kind, and with it the labels used to reword the message.
    QCOMPARE(catalog().inFormWords(sessionCreate(sessionId, u"x"_s), message), words);
}

void TestWaitingWrites::rowsOfAListAndWhatTheyWaitFor()
{
    const WriteCatalog kinds = catalog();
    const QString secondTerm = u"offline-mut-1700000000003-pqrst"_s;
    const QString orphan = u"offline-mut-1700000000004-uvwxy"_s;
    // The queue holds a chain and a loose end: a failed session, a term that needs it, a change
    // whose path needs that term, and a term whose session is not queued at all.
    const QList<QueuedMutation> queue {
        sessionCreate(sessionId, u"2025/2026"_s, MutationStatus::Failed),
        termCreate(termId, sessionId),
        write(secondTerm, u"PATCH"_s, u"/session/deactivate/"_s + termId, {}),
        termCreate(orphan, goneId),
    };
    const QHash<QString, QString> blockers = WaitingRows::blockers(queue);
    QCOMPARE(blockers.value(termId), sessionId);
    QCOMPARE(blockers.value(secondTerm), termId);
    // An entry with an empty blocker differs from no entry: the orphan waits for something that is
    // no longer queued, while the session waits for nothing.
    QVERIFY(blockers.contains(orphan));
    QVERIFY(blockers.value(orphan).isEmpty());
    QVERIFY(!blockers.contains(sessionId));

    const QList<WaitingRow> terms = WaitingRows::forList(queue, kinds, u"terms"_s);
    // Only the two term creations count. The write called secondTerm has the session path, so it
    // appears under "sessions" instead.
    QCOMPARE(terms.size(), 2);
    QCOMPARE(terms.at(0).text, u"Term 1st of 2025/2026"_s);
    // A failed write still blocks those that depend on it, and the row shows its description
    // instead of its local id.
    QCOMPARE(terms.at(0).blockedBy, u"New session 2025/2026"_s);
    QCOMPARE(terms.at(1).blockedBy, u"a change that was discarded"_s);
    const QList<WaitingRow> sessions = WaitingRows::forList(queue, kinds, u"sessions"_s);
    QCOMPARE(sessions.size(), 2);
    QCOMPARE(sessions.at(0).recordName, u"2025/2026"_s);
    QCOMPARE(sessions.at(0).status, MutationStatus::Failed);
    QCOMPARE(sessions.at(1).action, WaitingAction::Change);
    QVERIFY(WaitingRows::forList(queue, kinds, u"sections"_s).isEmpty());
}

QTEST_GUILESS_MAIN(TestWaitingWrites)
#include "tst_waitingwrites.moc"
