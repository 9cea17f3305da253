// The school calendar's rules: how dates read, whatever the computer's time zone, the
// form's checks and what a save sends.
#include "admin/calendar/calendarrules.h"

#include <QJsonObject>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

// Checks plain functions with no window, mostly from tables where each row is one case.
// initTestCase() sets the locale and the time zone once for the whole process, so the expected
// texts don't depend on the computer that runs them.
class TestCalendarRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dateText_data();
    void dateText();
    void categoryLabel_data();
    void categoryLabel();
    void formProblem_data();
    void formProblem();
    void payloadSendsDatesAsCalendarDates();
};

void TestCalendarRules::initTestCase()
{
    // Set before any case runs, so that text formatted with the default locale has English day and
    // month names.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // West of UTC, where a date read as UTC midnight shows as the day before.
    qputenv("TZ", "America/Los_Angeles");
    // Makes the C library read TZ again. It has to follow qputenv, or a zone read earlier could
    // stay in force.
    tzset();
}

void TestCalendarRules::dateText_data()
{
    QTest::addColumn<QJsonValue>("start");
    QTest::addColumn<QJsonValue>("end");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one day") << QJsonValue(u"2026-01-05"_s) << QJsonValue() << u"Mon, 5 Jan 2026"_s;
    QTest::newRow("range") << QJsonValue(u"2026-03-30"_s) << QJsonValue(u"2026-04-10"_s)
                           << u"Mon, 30 Mar 2026 – Fri, 10 Apr 2026"_s;
    // An end equal to the start is shown as a single day, not as a range from a day to itself.
    QTest::newRow("same day end") << QJsonValue(u"2026-03-30"_s) << QJsonValue(u"2026-03-30"_s)
                                  << u"Mon, 30 Mar 2026"_s;
    // Midnight UTC on 30 March is 17:00 on 29 March in Los Angeles. Converting to local time would
    // therefore give Sunday the 29th, so the day must be taken as written.
    QTest::newRow("utc midnight stays that day")
        << QJsonValue(u"2026-03-30T00:00:00.000Z"_s) << QJsonValue(u"2026-04-10T00:00:00.000Z"_s)
        << u"Mon, 30 Mar 2026 – Fri, 10 Apr 2026"_s;
    // An empty text counts as no end date, just like the null in the first row.
    QTest::newRow("empty end") << QJsonValue(u"2026-03-30"_s) << QJsonValue(u""_s) << u"Mon, 30 Mar 2026"_s;
    QTest::newRow("unreadable start shown as sent") << QJsonValue(u"soon"_s) << QJsonValue() << u"soon"_s;
}

void TestCalendarRules::dateText()
{
    QFETCH(QJsonValue, start);
    QFETCH(QJsonValue, end);
    QFETCH(QString, shown);
    // Both keys are always in the record. A row without an end date puts null there, so this
    // covers a null end and not a missing key.
    QCOMPARE(CalendarRules::dateText({ { u"startDate"_s, start }, { u"endDate"_s, end } }), shown);
}

void TestCalendarRules::categoryLabel_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("label");
    QTest::newRow("holiday") << u"holiday"_s << u"Holiday / break"_s;
    QTest::newRow("meeting") << u"meeting"_s << u"Meeting (PTA, staff)"_s;
    // A category without a label of its own is shown as it came, so a new one from the server
    // stays readable.
    QTest::newRow("unknown shown raw") << u"graduation"_s << u"graduation"_s;
}

void TestCalendarRules::categoryLabel()
{
    QFETCH(QString, category);
    QFETCH(QString, label);
    QCOMPARE(CalendarRules::categoryLabel(category), label);
}

void TestCalendarRules::formProblem_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("problem");

    const QDate day(2026, 3, 30);
    // QDate() is an invalid date and stands for a date that wasn't chosen; an empty problem means
    // that the form may be saved.
    QTest::newRow("good") << u"Exams"_s << day << QDate() << QString();
    QTest::newRow("same day") << u"Exams"_s << day << day << QString();
    QTest::newRow("blank title") << u"   "_s << day << QDate() << u"Title and start date are required."_s;
    QTest::newRow("no start") << u"Exams"_s << QDate() << QDate() << u"Title and start date are required."_s;
    // The day before the start, 29 March, is the nearest date that must be refused, while the
    // "same day" row shows that equality is allowed.
    QTest::newRow("end before start")
        << u"Exams"_s << day << day.addDays(-1) << u"The end date must be on or after the start date."_s;
}

void TestCalendarRules::formProblem()
{
    QFETCH(QString, title);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, problem);
    // formProblem takes optional dates, but the table holds plain ones. An invalid date becomes
    // nullopt here, so the rule sees "not chosen" instead of a broken date.
    const auto optional
        = [](const QDate &date) { return date.isValid() ? std::optional(date) : std::nullopt; };
    QCOMPARE(CalendarRules::formProblem(title, optional(start), optional(end)), problem);
}

void TestCalendarRules::payloadSendsDatesAsCalendarDates()
{
    // The spaces around the title and the description are there to prove that both are trimmed
    // before sending.
    const WriteDescriptor add = CalendarRules::addWrite(
        { u"  Mid-term break "_s, u" Home "_s, u"holiday"_s, QDate(2026, 2, 12), std::nullopt });
    const QJsonObject sent = add.payload.toObject();
    QCOMPARE(sent.value(u"title"_s).toString(), u"Mid-term break"_s);
    QCOMPARE(sent.value(u"description"_s).toString(), u"Home"_s);
    QCOMPARE(sent.value(u"startDate"_s).toString(), u"2026-02-12"_s);
    // A key that is missing reads as undefined, for which isNull() is false. This therefore proves
    // that endDate is sent, with null as its value.
    QVERIFY(sent.value(u"endDate"_s).isNull());
    QCOMPARE(add.feature, u"general"_s);

    // An edit names its event in the path, and an end date that is set goes out as plain year,
    // month and day with no time.
    const WriteDescriptor edit = CalendarRules::editWrite(
        u"e1"_s, { u"Break"_s, {}, u"holiday"_s, QDate(2026, 2, 12), QDate(2026, 2, 16) });
    QCOMPARE(edit.method, QByteArray("PUT"));
    QCOMPARE(edit.path, u"/calendar/e1"_s);
    QCOMPARE(edit.payload.toObject().value(u"endDate"_s).toString(), u"2026-02-16"_s);
}

QTEST_GUILESS_MAIN(TestCalendarRules)
#include "tst_calendarrules.moc"
