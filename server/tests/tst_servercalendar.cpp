// The school calendar: dates kept as the calendar dates they were sent as, the end never
// before the start, and writes for the administration alone.
#include "demoserver.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives the compact UTF-8 form of a request body. An empty object becomes "{}", so a request built
// this way still carries valid JSON.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, against the one server held in
// m_server. Records made by one function or data row are still there for the next, so tests use
// titles of their own to find what they wrote.
class ServerCalendarTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void eventsKeepTheirDates_data();
    void eventsKeepTheirDates();
    void badEventsAreRefused_data();
    void badEventsAreRefused();
    void editAndDelete();
    void writesNeedTheAdministration_data();
    void writesNeedTheAdministration();

private:
    // Not a slot, so Qt Test does not take it for a test function.
    QJsonObject event(const QString &title);

    DemoServer m_server;
    QString m_admin;
};

void ServerCalendarTest::initTestCase()
{
    // A failure here stops the run before the test functions, and the server's log is printed as
    // the reason. The token can only be asked for once the server is up.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_admin = m_server.tokenFor(u"admin-officer"_s);
}

void ServerCalendarTest::cleanupTestCase()
{
    QCOMPARE(m_server.terminate(), 0);
}

// Fetches the calendar anew on each call, so it shows what the server holds now and not what a
// write replied. The title must match exactly, with no trimming or change of case. No match gives
// an empty object, which callers use as proof that nothing was stored.
QJsonObject ServerCalendarTest::event(const QString &title)
{
    for (const QJsonValue &record : m_server.api().get(u"/calendar"_s, m_admin).at(u"data"_s).toArray()) {
        if (record[u"title"_s].toString() == title)
            return record.toObject();
    }
    return {};
}

void ServerCalendarTest::eventsKeepTheirDates_data()
{
    // The dates sent are JSON values and not strings, so that a row can send null as well as text.
    QTest::addColumn<QJsonValue>("start");
    QTest::addColumn<QJsonValue>("end");
    QTest::addColumn<QString>("storedStart");
    // The expected end is a JSON value because "no end" must come back as null, which a string
    // column could not tell from an empty string.
    QTest::addColumn<QJsonValue>("storedEnd");

    QTest::newRow("range") << QJsonValue(u"2026-03-30"_s) << QJsonValue(u"2026-04-10"_s) << u"2026-03-30"_s
                           << QJsonValue(u"2026-04-10"_s);
    QTest::newRow("one day, end null")
        << QJsonValue(u"2026-03-30"_s) << QJsonValue() << u"2026-03-30"_s << QJsonValue();
    // An empty string for the end means the same as null: it is stored as null, not as "".
    QTest::newRow("one day, end empty")
        << QJsonValue(u"2026-05-01"_s) << QJsonValue(u""_s) << u"2026-05-01"_s << QJsonValue();
    // The day as written, never moved by a time zone.
    QTest::newRow("date-time") << QJsonValue(u"2026-03-30T00:00:00.000Z"_s) << QJsonValue() << u"2026-03-30"_s
                               << QJsonValue();
    // An end equal to the start is allowed and kept as sent. It is not folded into the null that
    // marks an event without an end.
    QTest::newRow("same day end") << QJsonValue(u"2026-06-12"_s) << QJsonValue(u"2026-06-12"_s)
                                  << u"2026-06-12"_s << QJsonValue(u"2026-06-12"_s);
}

void ServerCalendarTest::eventsKeepTheirDates()
{
    QFETCH(QJsonValue, start);
    QFETCH(QJsonValue, end);
    QFETCH(QString, storedStart);
    QFETCH(QJsonValue, storedEnd);

    // The row's tag makes the title unique, as in "Dates range", so event() cannot pick up a
    // record left by an earlier row.
    const QString title = u"Dates "_s + QString::fromLatin1(QTest::currentDataTag());
    // The title goes out with two spaces before it and one after. As event() looks for the bare
    // title, the lookup below succeeds only if the server trimmed it.
    const ServerReply added = m_server.api().post(u"/calendar"_s,
                                                  json({ { u"title"_s, QString(u"  "_s + title + u" "_s) },
                                                         { u"description"_s, u"Details"_s },
                                                         { u"category"_s, u"holiday"_s },
                                                         { u"startDate"_s, start },
                                                         { u"endDate"_s, end } }),
                                                  m_admin);
    QCOMPARE(added.status, 201);
    const QJsonObject stored = event(title);
    // For the date-time row this is the first ten characters of what was sent. Converting midnight
    // UTC to a zone behind UTC would give 2026-03-29 and fail here.
    QCOMPARE(stored.value(u"startDate"_s).toString(), storedStart);
    // A missing key reads as undefined, which does not equal null, so the record must contain
    // endDate even when the event has no end.
    QCOMPARE(stored.value(u"endDate"_s), storedEnd);
}

void ServerCalendarTest::badEventsAreRefused_data()
{
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("message");

    // The base from which each row departs in one field, so that a refusal can be put down to that
    // field. Assigning it to another object copies it, and later inserts leave this one as it was.
    const QJsonObject good { { u"title"_s, u"Refused"_s },
                             { u"category"_s, u"exam"_s },
                             { u"startDate"_s, u"2026-03-30"_s } };
    QJsonObject before = good;
    // One day before the start of 30 March, the nearest end that must be refused.
    before.insert(u"endDate"_s, u"2026-03-29"_s);
    QTest::newRow("end before start") << before << u"The end date must be on or after the start date."_s;
    QJsonObject noTitle = good;
    // A title of blanks counts as no title, in line with the trimming of stored titles.
    noTitle.insert(u"title"_s, u"   "_s);
    QTest::newRow("no title") << noTitle << u"Title and start date are required."_s;
    QJsonObject noStart = good;
    noStart.remove(u"startDate"_s);
    QTest::newRow("no start") << noStart << u"Title and start date are required."_s;
    QJsonObject badDate = good;
    // A start in another notation gets the same answer as no start at all; the server does not try
    // to interpret it.
    badDate.insert(u"startDate"_s, u"30/03/2026"_s);
    QTest::newRow("not a calendar date") << badDate << u"Title and start date are required."_s;
    QJsonObject category = good;
    category.insert(u"category"_s, u"party"_s);
    QTest::newRow("unknown type") << category
                                  << u"The type must be one of: holiday, exam, meeting, event, other."_s;
}

void ServerCalendarTest::badEventsAreRefused()
{
    QFETCH(QJsonObject, fields);
    QFETCH(QString, message);

    const ServerReply reply = m_server.api().post(u"/calendar"_s, json(fields), m_admin);
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.message(), message);
    // The status alone would not show whether the record was written before the refusal, so the
    // calendar is read again.
    QVERIFY(event(u"Refused"_s).isEmpty());
}

void ServerCalendarTest::editAndDelete()
{
    QCOMPARE(m_server.api()
                 .post(u"/calendar"_s,
                       json({ { u"title"_s, u"Briefing"_s },
                              { u"category"_s, u"meeting"_s },
                              { u"startDate"_s, u"2026-04-02"_s },
                              { u"endDate"_s, u"2026-04-03"_s } }),
                       m_admin)
                 .status,
             201);
    // The id is taken from the calendar list. Were the event not found, it would be empty and the
    // requests below would address no record.
    const QString id = event(u"Briefing"_s).value(u"_id"_s).toString();
    // The end of 3 April suits the stored start of 2 April but not the new start of 5 April, so
    // the check has to use the dates of the edit itself.
    const ServerReply backwards = m_server.api().put(u"/calendar/"_s + id,
                                                     json({ { u"title"_s, u"Briefing"_s },
                                                            { u"startDate"_s, u"2026-04-05"_s },
                                                            { u"endDate"_s, u"2026-04-03"_s } }),
                                                     m_admin);
    QCOMPARE(backwards.status, 422);
    // A refused edit must leave the old start in place.
    QCOMPARE(event(u"Briefing"_s).value(u"startDate"_s).toString(), u"2026-04-02"_s);
    // Moves the start past the old end of 3 April, which works because null clears that end in the
    // same request.
    const ServerReply edited = m_server.api().put(u"/calendar/"_s + id,
                                                  json({ { u"title"_s, u"Staff briefing"_s },
                                                         { u"category"_s, u"meeting"_s },
                                                         { u"startDate"_s, u"2026-04-05"_s },
                                                         { u"endDate"_s, QJsonValue() } }),
                                                  m_admin);
    QCOMPARE(edited.status, 200);
    const QJsonObject now = event(u"Staff briefing"_s);
    QCOMPARE(now.value(u"startDate"_s).toString(), u"2026-04-05"_s);
    // True only for a null that is present. If the key or the whole event were missing, the value
    // would be undefined and this would fail.
    QVERIFY(now.value(u"endDate"_s).isNull());
    QCOMPARE(m_server.api().remove(u"/calendar/"_s + id, m_admin).status, 200);
    QVERIFY(event(u"Staff briefing"_s).isEmpty());
    // A second delete of the same id finds nothing, which shows that the first removed the record
    // and did not merely hide it from the list.
    QCOMPARE(m_server.api().remove(u"/calendar/"_s + id, m_admin).status, 404);
}

void ServerCalendarTest::writesNeedTheAdministration_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("status");

    // Roles that may write expect 201 and the others 403. The status also tells the test whether
    // the event should exist afterwards.
    QTest::newRow("principal") << u"principal"_s << 201;
    QTest::newRow("admin officer") << u"admin-officer"_s << 201;
    QTest::newRow("teacher") << u"teacher"_s << 403;
    QTest::newRow("finance officer") << u"finance-officer"_s << 403;
}

void ServerCalendarTest::writesNeedTheAdministration()
{
    QFETCH(QString, role);
    QFETCH(int, status);

    const QString title = u"By "_s + role;
    // Only a title and a start date are sent. The 201 rows therefore also show that the category
    // and the end may be left out.
    const ServerReply reply = m_server.api().post(
        u"/calendar"_s, json({ { u"title"_s, title }, { u"startDate"_s, u"2026-07-01"_s } }),
        m_server.tokenFor(role));
    QCOMPARE(reply.status, status);
    // Compares two truth values: for 201 the event must be found, so both sides are false; for 403
    // it must be absent, so both are true.
    QCOMPARE(event(title).isEmpty(), status != 201);
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc output is included
// below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ServerCalendarTest)
#include "tst_servercalendar.moc"
