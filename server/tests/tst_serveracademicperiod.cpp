// Sessions, terms and sections: the checks on every create, the records as their lists give
// them, one active session and one active term per school, and who may write them.
#include "demoserver.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// QJsonObject keeps its keys sorted, so the bytes sent follow the alphabet and not the order
// written in the tables below; the checks rely on field names and never on positions.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The default dates are full date-times for 2030/2031. Rows that are about the title leave them
// alone, so a refusal can't come from a bad date. The row for the existing 2025/2026 sends them
// too and still expects 409, which ties that clash to the title.
QByteArray sessionBody(const QString &title, const QString &open = u"2030-09-08T00:00:00.000Z"_s,
                       const QString &close = u"2031-07-24T00:00:00.000Z"_s)
{
    return json({ { u"session"_s, title }, { u"openDate"_s, open }, { u"closeDate"_s, close } });
}

// The defaults are plain days inside 2025/2026, where sessionBody() has date-times. The session is
// given by its title, such as "2025/2026", and not by its id.
QByteArray termBody(const QString &term, const QString &session, const QString &open = u"2025-09-08"_s,
                    const QString &close = u"2025-12-12"_s)
{
    return json({ { u"term"_s, term },
                  { u"session"_s, session },
                  { u"openDate"_s, open },
                  { u"closeDate"_s, close } });
}

// The name goes out exactly as given, so a row can send blanks around it and leave the trimming to
// the server.
QByteArray sectionBody(const QString &name)
{
    return json({ { u"name"_s, name } });
}

// The list call of each kind of record, and the key its records come under.
struct ListCall
{
    // Carries its own query string, so nothing more is added to it before the call.
    QString path;
    QString key;
};

// The limit of 100 has to cover the whole list: list() reads one page, and idOf(), active() and
// allLists() would miss whatever lies beyond it. Tests that add many records must keep each kind
// below that.
const ListCall SessionList { u"/session?limit=100"_s, u"sessions"_s };
const ListCall TermList { u"/term?limit=100"_s, u"terms"_s };
const ListCall SectionList { u"/section?limit=100"_s, u"sections"_s };

} // namespace

// One server and its data serve the whole run, and Qt Test calls the slots in the order declared
// here. The refused rows come first, while 2030/2031 doesn't exist yet. The test of the active
// period expects 2025/2026 to be current at its start, so it must stay ahead of the tests that
// leave another session active.
class ServerAcademicPeriodTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void badWritesAreRefused_data();
    void badWritesAreRefused();
    void createdRecordsMatchTheirLists_data();
    void createdRecordsMatchTheirLists();
    void oneSessionAndOneTermAreActive();
    void activationWithoutBodyAsQtSendsIt();
    void writesNeedAnAdministrator_data();
    void writesNeedAnAdministrator();

private:
    QJsonArray list(const ListCall &call);
    // Returns the `_id` of the first record whose text field equals the value, or an empty string
    // when there is none.
    QString idOf(const ListCall &call, const QString &field, const QString &value);
    // The three lists as they stand, to show that a refused write changed none of them.
    QJsonArray allLists();
    // The active records of a list, each as its fields joined by blanks.
    QStringList active(const ListCall &call, const QStringList &fields);
    // The school's current period as the sync down reads it: "session • term", or "session • no term"
    // when the reply says there is no current term.
    QString currentPeriod();

    DemoServer m_server;
    // Fetched once after the start and used for every list the helpers read, so those checks don't
    // depend on the role under test.
    QString m_director;
};

// The table of refused writes asks the running server for ids, so the start belongs here, ahead of
// every data function. A failure here keeps Qt Test from running the tests at all.
void ServerAcademicPeriodTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_director = m_server.tokenFor(u"director"_s);
}

// The exit code is part of the test: a server that ends with anything but 0 fails the run even if
// each test passed.
void ServerAcademicPeriodTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

// The status isn't looked at. A reply without an array under the key comes out as an empty array,
// so a failed read shows up as missing records in the caller's comparison.
QJsonArray ServerAcademicPeriodTest::list(const ListCall &call)
{
    return m_server.api().get(call.path, m_director).at(call.key).toArray();
}

// Compares one field exactly, which is enough for a session title. A term needs two fields,
// because "1st" occurs in more than one session; the test of the active period therefore searches
// the terms itself.
QString ServerAcademicPeriodTest::idOf(const ListCall &call, const QString &field, const QString &value)
{
    for (const QJsonValue &record : list(call)) {
        if (record[field].toString() == value)
            return record[u"_id"_s].toString();
    }
    return {};
}

// The order is fixed: writesNeedAnAdministrator() takes the sessions from index 0 and the terms
// from index 1. Comparing two of these results covers every field and also the order of the
// records.
QJsonArray ServerAcademicPeriodTest::allLists()
{
    return { list(SessionList), list(TermList), list(SectionList) };
}

// With the fields session and term, the active 2nd term of 2025/2026 becomes "2025/2026 2nd". Each
// active record adds one string, so comparing with a list of one shows both which record is active
// and that no second one is.
QStringList ServerAcademicPeriodTest::active(const ListCall &call, const QStringList &fields)
{
    QStringList names;
    for (const QJsonValue &record : list(call)) {
        if (record[u"status"_s].toString() != u"active"_s)
            continue;
        QStringList values;
        for (const QString &field : fields)
            values.append(record[field].toString());
        names.append(values.join(u' '));
    }
    return names;
}

// Problems are returned as text too, so that the QCOMPARE in the caller fails and prints what went
// wrong instead of an empty string.
QString ServerAcademicPeriodTest::currentPeriod()
{
    const ServerReply reply = m_server.api().get(u"/staff/last-term-session"_s, m_director);
    if (reply.status != 200)
        return u"status %1"_s.arg(reply.status);
    const QJsonValue term = reply.at(u"data.term"_s);
    // The name and the id of the term must be null together. isNull() is true for a JSON null but
    // not for an undefined value, so a null in one field with a missing other field counts as a
    // mismatch.
    if (term.isNull() != reply.at(u"data.termId"_s).isNull())
        return u"a term without its id, or an id without its term"_s;
    // This call gives the display name, "Second Term", where the term list has "2nd".
    return reply.at(u"data.session"_s).toString() + u" • "_s
        + (term.isNull() ? u"no term"_s : term.toString());
}

// Each row holds a complete request, the status it must get and a piece of text the message must
// contain. That text ties the refusal to the intended check: many rows expect 400, and the status
// alone would not tell a bad title from a bad date.
void ServerAcademicPeriodTest::badWritesAreRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mentions");

    const QString session = u"/session/create"_s;
    // A form-encoded body, which must be refused as unreadable before any field is considered.
    QTest::newRow("session: not json")
        << QByteArray("POST") << session << QByteArray("session=2030/2031") << 400 << u"JSON"_s;
    QTest::newRow("session: title missing")
        << QByteArray("POST") << session
        << json({ { u"openDate"_s, u"2030-09-08"_s }, { u"closeDate"_s, u"2031-07-24"_s } }) << 400
        << u"session"_s;
    QTest::newRow("session: dash") << QByteArray("POST") << session << sessionBody(u"2030-2031"_s) << 400
                                   << u"YYYY/YYYY"_s;
    QTest::newRow("session: short years")
        << QByteArray("POST") << session << sessionBody(u"30/31"_s) << 400 << u"YYYY/YYYY"_s;
    // 2030/2032 has the right shape, so it gets past the YYYY/YYYY check and fails on the years.
    // The next row goes one year backwards. The second year must be the first plus one.
    QTest::newRow("session: years not consecutive")
        << QByteArray("POST") << session << sessionBody(u"2030/2032"_s) << 400 << u"consecutive"_s;
    QTest::newRow("session: years backwards")
        << QByteArray("POST") << session << sessionBody(u"2031/2030"_s) << 400 << u"consecutive"_s;
    // Well formed, but February 2030 has 28 days, so checking the pattern of the digits alone
    // would let it through.
    QTest::newRow("session: no such day")
        << QByteArray("POST") << session << sessionBody(u"2030/2031"_s, u"2030-02-30"_s) << 400
        << u"start date"_s;
    // The digits of a real day, sent as a JSON number. The refusal must name the start date, as it
    // does for a text that is no date.
    QTest::newRow("session: date a number") << QByteArray("POST") << session
                                            << json({ { u"session"_s, u"2030/2031"_s },
                                                      { u"openDate"_s, 20300908 },
                                                      { u"closeDate"_s, u"2031-07-24"_s } })
                                            << 400 << u"start date"_s;
    QTest::newRow("session: close date missing")
        << QByteArray("POST") << session
        << json({ { u"session"_s, u"2030/2031"_s }, { u"openDate"_s, u"2030-09-08"_s } }) << 400
        << u"end date"_s;
    QTest::newRow("session: ends before it starts")
        << QByteArray("POST") << session << sessionBody(u"2030/2031"_s, u"2031-07-24"_s, u"2030-09-08"_s)
        << 400 << u"end date"_s;
    // Equal dates are refused as well: the end has to be later than the start, not merely no
    // earlier.
    QTest::newRow("session: ends as it starts")
        << QByteArray("POST") << session << sessionBody(u"2030/2031"_s, u"2030-09-08"_s, u"2030-09-08"_s)
        << 400 << u"end date"_s;
    QTest::newRow("session: exists already")
        << QByteArray("POST") << session << sessionBody(u"2025/2026"_s) << 409 << u"2025/2026"_s;

    const QString term = u"/term"_s;
    QTest::newRow("term: unknown name")
        << QByteArray("POST") << term << termBody(u"4th"_s, u"2025/2026"_s) << 400 << u"1st, 2nd, 3rd"_s;
    // "First Term" is what the current period shows to readers; a write has to use the short form
    // "1st".
    QTest::newRow("term: display name")
        << QByteArray("POST") << term << termBody(u"First Term"_s, u"2025/2026"_s) << 400 << u"term"_s;
    QTest::newRow("term: session missing") << QByteArray("POST") << term
                                           << json({ { u"term"_s, u"1st"_s },
                                                     { u"openDate"_s, u"2025-09-08"_s },
                                                     { u"closeDate"_s, u"2025-12-12"_s } })
                                           << 400 << u"session"_s;
    // A well-formed title that no session has gives 404, unlike the malformed values above with
    // their 400. The next row sends 24 hex digits in the same field and expects 404 too, because a
    // term refers to its session by title.
    QTest::newRow("term: no such session")
        << QByteArray("POST") << term << termBody(u"1st"_s, u"2040/2041"_s) << 404 << u"2040/2041"_s;
    QTest::newRow("term: session by its id")
        << QByteArray("POST") << term << termBody(u"1st"_s, u"0123456789abcdef01234567"_s) << 404
        << u"session"_s;
    QTest::newRow("term: not a date")
        << QByteArray("POST") << term << termBody(u"1st"_s, u"2025/2026"_s, u"next monday"_s) << 400
        << u"start date"_s;
    QTest::newRow("term: ends before it starts")
        << QByteArray("POST") << term << termBody(u"1st"_s, u"2025/2026"_s, u"2025-12-12"_s, u"2025-09-08"_s)
        << 400 << u"end date"_s;
    // The clash is on term and session together. The accepted rows further down create a 1st term
    // in two different sessions.
    QTest::newRow("term: exists already")
        << QByteArray("POST") << term << termBody(u"2nd"_s, u"2025/2026"_s) << 409 << u"2nd"_s;

    const QString section = u"/section/create"_s;
    QTest::newRow("section: name missing")
        << QByteArray("POST") << section << QByteArray("{}") << 400 << u"name"_s;
    QTest::newRow("section: name blank")
        << QByteArray("POST") << section << sectionBody(u"   "_s) << 400 << u"name"_s;
    // A list holding a usable name is still no name; the value must be a JSON string.
    QTest::newRow("section: name a list")
        << QByteArray("POST") << section << QByteArray(R"({"name":["JSS"]})") << 400 << u"name"_s;
    // 101 characters must already be too many, so the longest accepted name is shorter than that.
    QTest::newRow("section: name too long")
        << QByteArray("POST") << section << sectionBody(QString(101, u'x')) << 400 << u"name"_s;
    // Surrounding blanks and letter case don't make a name new. The message has to quote the name
    // in the letter case that was sent, so that the user recognises it.
    QTest::newRow("section: exists in other letter case")
        << QByteArray("POST") << section << sectionBody(u"  primary SCHOOL "_s) << 409 << u"primary SCHOOL"_s;

    // These ids come from the live server, so the rows below name records that exist. That way
    // their 400 is about the status or the body and can't be a 404 in disguise.
    const QString oldSession = idOf(SessionList, u"session"_s, u"2024/2025"_s);
    const QString someTerm = list(TermList).at(0)[u"_id"_s].toString();
    const QString unknown = u"0123456789abcdef01234567"_s;
    // The path says "deactivate", but the status in the query decides, and "active" makes the
    // session current. An id of the right form that belongs to no record gives 404.
    QTest::newRow("activation: unknown session")
        << QByteArray("PATCH") << u"/session/deactivate/%1?status=active"_s.arg(unknown) << QByteArray()
        << 404 << u"session"_s;
    QTest::newRow("activation: unknown term")
        << QByteArray("PATCH") << u"/term/%1?status=active"_s.arg(unknown)
        << QByteArray(R"({"status":"active"})") << 404 << u"term"_s;
    // Nothing can be switched off directly. A session or term stops being active when another one
    // is activated, so "inactive" is refused here and in the term rows below.
    QTest::newRow("activation: session made inactive")
        << QByteArray("PATCH") << u"/session/deactivate/%1?status=inactive"_s.arg(oldSession) << QByteArray()
        << 400 << u"status"_s;
    QTest::newRow("activation: session without status")
        << QByteArray("PATCH") << u"/session/deactivate/%1"_s.arg(oldSession) << QByteArray() << 400
        << u"status"_s;
    QTest::newRow("activation: term made inactive")
        << QByteArray("PATCH") << u"/term/%1?status=inactive"_s.arg(someTerm)
        << QByteArray(R"({"status":"inactive"})") << 400 << u"status"_s;
    // Without a query, the status is taken from the body, and a body asking for "inactive" is
    // refused just like the query in the row above.
    QTest::newRow("activation: term inactive in the body")
        << QByteArray("PATCH") << u"/term/%1"_s.arg(someTerm) << QByteArray(R"({"status":"inactive"})") << 400
        << u"status"_s;
    QTest::newRow("activation: term with a broken body") << QByteArray("PATCH") << u"/term/%1"_s.arg(someTerm)
                                                         << QByteArray(R"({"status":)") << 400 << u"JSON"_s;
}

void ServerAcademicPeriodTest::badWritesAreRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, mentions);
    // Taken before the request, so the comparison at the end shows that the refusal left sessions,
    // terms and sections as they were, even for a row that writes another kind of record.
    const QJsonArray before = allLists();
    const ServerReply reply = m_server.api().send(method.toStdString(), path, body, m_director);
    QCOMPARE(reply.status, status);
    QVERIFY2(reply.message().contains(mentions), qPrintable(reply.message()));
    // The message reaches the form, which names its dates in words.
    QVERIFY2(!reply.message().contains(u"openDate"_s) && !reply.message().contains(u"closeDate"_s),
             qPrintable(reply.message()));
    QCOMPARE(allLists(), before);
}

// The expected object lists the fields whose values are known beforehand. Rows run in order and
// build on each other: the term rows need 2030/2031 and 2031/2032 from the session rows, so they
// can't be run on their own.
void ServerAcademicPeriodTest::createdRecordsMatchTheirLists_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("listPath");
    QTest::addColumn<QString>("listKey");
    QTest::addColumn<QJsonObject>("expected"); // fields of the created record

    // Sessions keep full date-times at 00:00 UTC, terms plain calendar dates, whatever was sent.
    const auto session = [](const QString &title, const QString &storedOpen) {
        // The close date is derived from the title: the last four characters of "2030/2031" give
        // "2031-07-24T00:00:00.000Z". A new session row must therefore send 24 July of its second
        // year.
        return QJsonObject { { u"session"_s, title },
                             { u"openDate"_s, storedOpen },
                             { u"closeDate"_s, u"%1-07-24T00:00:00.000Z"_s.arg(title.right(4)) },
                             { u"status"_s, u"inactive"_s } };
    };
    const auto term
        = [](const QString &name, const QString &session, const QString &open, const QString &close) {
              return QJsonObject { { u"term"_s, name },
                                   { u"session"_s, session },
                                   { u"openDate"_s, open },
                                   { u"closeDate"_s, close },
                                   { u"status"_s, u"inactive"_s } };
          };
    QTest::newRow("session as the client sends it")
        << u"/session/create"_s
        << sessionBody(u"2030/2031"_s, u"2030-09-08T00:00:00.000Z"_s, u"2031-07-24T00:00:00.000Z"_s)
        << SessionList.path << SessionList.key << session(u"2030/2031"_s, u"2030-09-08T00:00:00.000Z"_s);
    QTest::newRow("session with plain dates")
        << u"/session/create"_s << sessionBody(u"2031/2032"_s, u"2031-09-08"_s, u"2032-07-24"_s)
        << SessionList.path << SessionList.key << session(u"2031/2032"_s, u"2031-09-08T00:00:00.000Z"_s);
    // 01:00 at an offset of +01:00 is 00:00 UTC on the same day, so the stored date-time is
    // 2032-09-08T00:00:00.000Z. The blanks around the title must be gone from the record.
    QTest::newRow("session with blanks and a zone offset")
        << u"/session/create"_s
        << sessionBody(u" 2032/2033 "_s, u"2032-09-08T01:00:00+01:00"_s, u"2033-07-24"_s) << SessionList.path
        << SessionList.key << session(u"2032/2033"_s, u"2032-09-08T00:00:00.000Z"_s);
    QTest::newRow("term as the client sends it")
        << u"/term"_s << termBody(u"2nd"_s, u"2030/2031"_s, u"2031-01-05"_s, u"2031-04-02"_s) << TermList.path
        << TermList.key << term(u"2nd"_s, u"2030/2031"_s, u"2031-01-05"_s, u"2031-04-02"_s);
    // The reverse of the session with plain dates: the time part is dropped and "2030-09-08" is
    // stored.
    QTest::newRow("term with date-times")
        << u"/term"_s
        << termBody(u"1st"_s, u"2030/2031"_s, u"2030-09-08T00:00:00.000Z"_s, u"2030-12-12T00:00:00.000Z"_s)
        << TermList.path << TermList.key << term(u"1st"_s, u"2030/2031"_s, u"2030-09-08"_s, u"2030-12-12"_s);
    QTest::newRow("the same term of another session")
        << u"/term"_s << termBody(u"1st"_s, u"2031/2032"_s, u"2031-09-08"_s, u"2031-12-12"_s) << TermList.path
        << TermList.key << term(u"1st"_s, u"2031/2032"_s, u"2031-09-08"_s, u"2031-12-12"_s);
    // A section is active from the moment it is created, while a new session or term stays
    // inactive until someone activates it.
    QTest::newRow("section") << u"/section/create"_s << sectionBody(u"  Sixth Form College "_s)
                             << SectionList.path << SectionList.key
                             << QJsonObject { { u"name"_s, u"Sixth Form College"_s },
                                              { u"status"_s, u"active"_s } };
}

void ServerAcademicPeriodTest::createdRecordsMatchTheirLists()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, listPath);
    QFETCH(QString, listKey);
    QFETCH(QJsonObject, expected);
    const ServerReply reply = m_server.api().post(path, body, m_director);
    QCOMPARE(reply.status, 201);
    QVERIFY(!reply.message().isEmpty());
    const QJsonObject created = reply.at(u"data"_s).toObject();
    // Looks at the expected fields only; the id and the creator also come back, but can't be known
    // in the table.
    for (auto field = expected.constBegin(); field != expected.constEnd(); ++field)
        QCOMPARE(created.value(field.key()), field.value());
    QCOMPARE(created.value(u"createdBy"_s)[u"staffType"_s].toString(), u"director"_s);
    // Stays empty when the list lacks the new id, and the final comparison then fails. Otherwise
    // the whole record must match, so the reply to a create may not differ from the list in any
    // field.
    QJsonObject listed;
    for (const QJsonValue &record : list({ listPath, listKey })) {
        if (record[u"_id"_s] == created.value(u"_id"_s))
            listed = record.toObject();
    }
    QCOMPARE(listed, created);
}

// Walks the active period through its changes in one fixed order, each step starting from the
// state the last one left. After every change the lists and the current period are read again,
// because they must agree.
void ServerAcademicPeriodTest::oneSessionAndOneTermAreActive()
{
    // The demo school is in the 2nd term of 2025/2026.
    const QStringList sessionFields = { u"session"_s };
    const QStringList termFields = { u"session"_s, u"term"_s };
    QCOMPARE(active(SessionList, sessionFields), QStringList { u"2025/2026"_s });
    QCOMPARE(active(TermList, termFields), QStringList { u"2025/2026 2nd"_s });
    QCOMPARE(currentPeriod(), u"2025/2026 • Second Term"_s);

    // Activating the current session again keeps its term.
    const QString current = idOf(SessionList, u"session"_s, u"2025/2026"_s);
    QCOMPARE(
        m_server.api().patch(u"/session/deactivate/%1?status=active"_s.arg(current), {}, m_director).status,
        200);
    QCOMPARE(active(TermList, termFields), QStringList { u"2025/2026 2nd"_s });
    QCOMPARE(currentPeriod(), u"2025/2026 • Second Term"_s);

    // Another session becomes current without a term: none of its terms has been activated yet.
    const QString older = idOf(SessionList, u"session"_s, u"2024/2025"_s);
    const ServerReply session
        = m_server.api().patch(u"/session/deactivate/%1?status=active"_s.arg(older), {}, m_director);
    QCOMPARE(session.status, 200);
    QCOMPARE(session.at(u"data.status"_s).toString(), u"active"_s);
    QCOMPARE(active(SessionList, sessionFields), QStringList { u"2024/2025"_s });
    QCOMPARE(active(TermList, termFields), QStringList());
    QCOMPARE(currentPeriod(), u"2024/2025 • no term"_s);

    // A term becomes current with its session.
    QString firstTerm;
    // Both fields are compared, since other sessions have a "1st" term too. If none matched, the
    // id would stay empty and the activation below would not return 200 with that id.
    for (const QJsonValue &term : list(TermList)) {
        if (term[u"session"_s].toString() == u"2025/2026"_s && term[u"term"_s].toString() == u"1st"_s)
            firstTerm = term[u"_id"_s].toString();
    }
    // 2024/2025 is current at this point, so activating a term of 2025/2026 has to move the
    // session along with it. Both lists are checked afterwards for exactly one active record.
    const ServerReply term = m_server.api().patch(u"/term/%1?status=active"_s.arg(firstTerm),
                                                  R"({"status":"active"})", m_director);
    QCOMPARE(term.status, 200);
    QCOMPARE(term.at(u"data._id"_s).toString(), firstTerm);
    QCOMPARE(term.at(u"data.status"_s).toString(), u"active"_s);
    QCOMPARE(active(TermList, termFields), QStringList { u"2025/2026 1st"_s });
    QCOMPARE(active(SessionList, sessionFields), QStringList { u"2025/2026"_s });
    QCOMPARE(currentPeriod(), u"2025/2026 • First Term"_s);

    // Activating the current one again changes nothing.
    QCOMPARE(m_server.api().patch(u"/term/%1?status=active"_s.arg(firstTerm), {}, m_director).status, 200);
    QCOMPARE(active(TermList, termFields), QStringList { u"2025/2026 1st"_s });
    QCOMPARE(currentPeriod(), u"2025/2026 • First Term"_s);
}

// Goes through Qt's own network classes instead of the test's API caller, because the headers Qt
// chooses are what is being tested. The previous test leaves 2025/2026 current, so success here is
// a visible change to 2024/2025.
void ServerAcademicPeriodTest::activationWithoutBodyAsQtSendsIt()
{
    // Qt sends a custom request without data with no Content-Length header at all.
    const QString older = idOf(SessionList, u"session"_s, u"2024/2025"_s);
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(
        u"http://127.0.0.1:%1/api/v1/session/deactivate/%2?status=active"_s.arg(m_server.port()).arg(older)));
    request.setRawHeader("Authorization", "Bearer " + m_director.toLatin1());
    // The manager is the parent of its replies. The reply is declared after it and so destroyed
    // first; the other way round it would be deleted twice.
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, "PATCH"));
    // Connected before the event loop runs. wait() then runs the loop, without which the request
    // would make no progress, for at most ten seconds.
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(active(SessionList, { u"session"_s }), QStringList { u"2024/2025"_s });
}

// Every role gets a year of its own, 2050 to 2053 for the four that may write and 2054 to 2061 for
// the eight that may not. A shared year would turn the second create into a 409 for a title that
// exists.
void ServerAcademicPeriodTest::writesNeedAnAdministrator_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("year"); // of the session the row creates
    QTest::addColumn<bool>("allowed");
    int year = 2050;
    for (const QString &role : { u"principal"_s, u"head-master"_s, u"head-mistress"_s, u"admin-officer"_s })
        QTest::newRow(qPrintable(role)) << role << year++ << true;
    for (const QString &role : { u"exam-officer"_s, u"finance-officer"_s, u"teacher"_s, u"non-academic"_s,
                                 u"librarian"_s, u"counselor"_s, u"proprietor"_s, u"chairman"_s })
        QTest::newRow(qPrintable(role)) << role << year++ << false;
}

void ServerAcademicPeriodTest::writesNeedAnAdministrator()
{
    QFETCH(QString, role);
    QFETCH(int, year);
    QFETCH(bool, allowed);
    const QString token = m_server.tokenFor(role);
    // One pair of statuses serves the whole row: an allowed role gets 201 for creates and 200 for
    // activations, any other gets 403 for both.
    const int created = allowed ? 201 : 403;
    const int updated = allowed ? 200 : 403;
    const QJsonArray before = allLists();
    const QJsonArray sessions = before.at(0).toArray();
    const QJsonArray terms = before.at(1).toArray();
    // For the year 2050 this gives "2050/2051", opening on 2050-09-08 and closing on 2051-07-24.
    const QString title = u"%1/%2"_s.arg(year).arg(year + 1);
    const QString from = u"%1-09-08"_s.arg(year);

    const ServerReply session = m_server.api().post(
        u"/session/create"_s, sessionBody(title, from, u"%1-07-24"_s.arg(year + 1)), token);
    QCOMPARE(session.status, created);
    // The session must be created first, as the term names it by title. For a refused role that
    // session doesn't exist, and the answer must still be 403 and not 404: the role is checked
    // before the session is looked up.
    const ServerReply term
        = m_server.api().post(u"/term"_s, termBody(u"1st"_s, title, from, u"%1-12-12"_s.arg(year)), token);
    QCOMPARE(term.status, created);
    const ServerReply section
        = m_server.api().post(u"/section/create"_s, sectionBody(u"Annex "_s + role), token);
    QCOMPARE(section.status, created);
    // A refused role has created nothing, so it tries an existing term. An empty or unknown id
    // could fail for a reason other than the role.
    const QString termId = allowed ? term.at(u"data._id"_s).toString() : terms.at(0)[u"_id"_s].toString();
    const ServerReply termActivation
        = m_server.api().patch(u"/term/%1?status=active"_s.arg(termId), R"({"status":"active"})", token);
    QCOMPARE(termActivation.status, updated);
    const QString sessionId
        = allowed ? session.at(u"data._id"_s).toString() : sessions.at(0)[u"_id"_s].toString();
    // Comes after the term's activation, which has already made this session current for an
    // allowed role. It must keep the term, as the check below confirms.
    const ServerReply sessionActivation
        = m_server.api().patch(u"/session/deactivate/%1?status=active"_s.arg(sessionId), {}, token);
    QCOMPARE(sessionActivation.status, updated);

    if (allowed) {
        QCOMPARE(active(TermList, { u"session"_s, u"term"_s }), QStringList { title + u" 1st"_s });
        return;
    }
    for (const ServerReply &refused : { session, term, section, termActivation, sessionActivation })
        QVERIFY(!refused.message().isEmpty());
    // Five refused writes, and none of them may leave a trace in the three lists.
    QCOMPARE(allLists(), before);
}

QTEST_GUILESS_MAIN(ServerAcademicPeriodTest)
#include "tst_serveracademicperiod.moc"
