// The activity log's rules, without widgets: badges, the request of each page and filter,
// the search of the loaded page and the grouping by local day.
#include "admin/activitylog/activitylogrules.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The time is inserted last, so it replaces a createdAt already in the other fields. It is written
// as UTC, which makes the tests cover the way back to local time as well.
QJsonObject entry(const QDateTime &when, const QJsonObject &more = {})
{
    QJsonObject record = more;
    record.insert(u"createdAt"_s, when.toUTC().toString(Qt::ISODateWithMs));
    return record;
}

// Joins the parameters in their own order, so the comparison also fixes the order in which they
// are sent. Values pass through QVariant, so the number 1 and the text "1" both read as 1. Nothing
// is percent-encoded.
QString paramsText(const QueryParams &params)
{
    QStringList parts;
    for (const auto &[name, value] : params)
        parts.append(name + u'=' + value.toVariant().toString());
    return parts.join(u'&');
}

} // namespace

// Qt Test runs each slot ending in _data first and then the slot of the same name once for every
// row.
class TestActivityLogRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badges_data();
    void badges();
    void eachPageAndFilterIsItsOwnRequest_data();
    void eachPageAndFilterIsItsOwnRequest();
    void searchCoversTheLoadedPage_data();
    void searchCoversTheLoadedPage();
    void daysAreLocalCalendarDays_data();
    void daysAreLocalCalendarDays();
    void groupsKeepTheServersOrder();
    void userLine_data();
    void userLine();
};

// The rows fix how a module name is matched. Upper case makes no difference. "school_fees_payment"
// is Finance while "school_settings" is Settings, so the shared word "school" does not decide. A
// name without a label of its own is shown with spaces for its underscores, in grey.
void TestActivityLogRules::badges_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("tone");

    QTest::newRow("exam") << u"exam"_s << u"Results"_s << u"indigo"_s;
    QTest::newRow("result, upper case") << u"RESULT"_s << u"Results"_s << u"indigo"_s;
    QTest::newRow("payment") << u"school_fees_payment"_s << u"Finance"_s << u"green"_s;
    QTest::newRow("expense") << u"expense"_s << u"Finance"_s << u"green"_s;
    QTest::newRow("student") << u"student"_s << u"Students"_s << u"blue"_s;
    QTest::newRow("school settings") << u"school_settings"_s << u"Settings"_s << u"purple"_s;
    QTest::newRow("auth") << u"auth"_s << u"Authentication"_s << u"grey"_s;
    QTest::newRow("unlisted words") << u"calendar_event_series"_s << u"calendar event series"_s << u"grey"_s;
}

void TestActivityLogRules::badges()
{
    QFETCH(QString, module);
    QFETCH(QString, label);
    QFETCH(QString, tone);
    const ActivityLogRules::Badge badge = ActivityLogRules::badgeFor(module);
    QCOMPARE(badge.label, label);
    // The tone is compared by name, so a failure prints a readable colour.
    QCOMPARE(ActivityLogRules::toneName(badge.tone), tone);
}

// A filter set to "all" is left out of the request. The row for page 3 keeps its page together
// with a status: the rules send the page they are given, and going back to page 1 on a new filter
// is left to the screen.
void TestActivityLogRules::eachPageAndFilterIsItsOwnRequest_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("sent");

    QTest::newRow("first page") << 1 << u"all"_s << u"all"_s << u"page=1&limit=10"_s;
    QTest::newRow("fees") << 1 << u"fees"_s << u"all"_s << u"page=1&limit=10&module=fees"_s;
    QTest::newRow("failed on page 3") << 3 << u"all"_s << u"failed"_s << u"page=3&limit=10&status=failed"_s;
    QTest::newRow("both") << 2 << u"auth"_s << u"success"_s
                          << u"page=2&limit=10&module=auth&status=success"_s;
}

void TestActivityLogRules::eachPageAndFilterIsItsOwnRequest()
{
    QFETCH(int, page);
    QFETCH(QString, module);
    QFETCH(QString, status);
    QFETCH(QString, sent);
    const ListRequest request = ActivityLogRules::pageRequest({ page, 10, module, status });
    QCOMPARE(request.path, u"/activity-logs/school"_s);
    QCOMPARE(paramsText(request.params), sent);
    // Checked on every row, so the first page without filters has to carry the flag as much as a
    // filtered one.
    QVERIFY(request.exactOnly);
}

void TestActivityLogRules::searchCoversTheLoadedPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("details, other case") << u"DIESEL"_s << true;
    QTest::newRow("action") << u"approve"_s << true;
    QTest::newRow("surname") << u"okafor"_s << true;
    // The record does hold the first name Chidi, so this row fails if the search is widened from
    // the surname to the whole name.
    QTest::newRow("first name is not searched") << u"Chidi"_s << false;
    QTest::newRow("nothing matches") << u"timetable"_s << false;
}

void TestActivityLogRules::searchCoversTheLoadedPage()
{
    QFETCH(QString, text);
    QFETCH(bool, passes);
    const QJsonObject record {
        { u"details"_s, u"Expense recorded: diesel"_s },
        { u"action"_s, u"APPROVE"_s },
        { u"userId"_s, QJsonObject { { u"firstName"_s, u"Chidi"_s }, { u"surname"_s, u"Okafor"_s } } }
    };
    QCOMPARE(ActivityLogRules::matchesSearch(record, text), passes);
    // An empty search lets through even a record without any fields, while any other text finds
    // nothing in it. Missing fields must therefore count as no match and not as an error.
    QVERIFY(ActivityLogRules::matchesSearch(QJsonObject {}, QString()));
    QVERIFY(!ActivityLogRules::matchesSearch(QJsonObject {}, u"x"_s));
}

void TestActivityLogRules::daysAreLocalCalendarDays_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("heading");

    // The day is fixed, so the expected headings do not depend on when the test runs. 17 March
    // 2026 is a Tuesday, which makes two days earlier SUN MAR 15.
    const QDate today(2026, 3, 17);
    // Five past midnight shows a mix-up of zones: at UTC+1 it is written as 23:05 on 16 March, and
    // reading the day straight from that text would give YESTERDAY.
    QTest::newRow("this morning") << QDateTime(today, QTime(0, 5)) << u"TODAY"_s;
    // The same check for zones behind UTC: at UTC-1 this is written as 00:50 on 17 March, which
    // would wrongly read as TODAY.
    QTest::newRow("late yesterday") << QDateTime(today.addDays(-1), QTime(23, 50)) << u"YESTERDAY"_s;
    QTest::newRow("two days ago") << QDateTime(today.addDays(-2), QTime(12, 0)) << u"SUN MAR 15 2026"_s;
    QTest::newRow("across a year") << QDateTime(QDate(2026, 1, 5), QTime(8, 0)) << u"MON JAN 05 2026"_s;
}

void TestActivityLogRules::daysAreLocalCalendarDays()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, heading);
    // Written as UTC text by the server, read back in local time.
    const QJsonObject record = entry(when);
    // Today is passed in and not read from the clock, so the rule can be tested with a fixed date.
    QCOMPARE(ActivityLogRules::dayHeading(ActivityLogRules::recordedAt(record), QDate(2026, 3, 17)), heading);
}

// B, from yesterday, stands between two entries of today. C still joins A's group, because a day
// gets one group however its entries are spread. Groups come in the order in which their day first
// appears, and entries keep their order within them. D's time cannot be read, so it goes under
// UNDATED and is not dropped.
void TestActivityLogRules::groupsKeepTheServersOrder()
{
    const QDate today(2026, 3, 17);
    const QJsonArray entries {
        entry(QDateTime(today, QTime(9, 0)), { { u"action"_s, u"A"_s } }),
        entry(QDateTime(today.addDays(-1), QTime(23, 50)), { { u"action"_s, u"B"_s } }),
        entry(QDateTime(today, QTime(8, 0)), { { u"action"_s, u"C"_s } }),
        QJsonObject { { u"action"_s, u"D"_s }, { u"createdAt"_s, u"not a time"_s } },
    };
    const QList<ActivityLogRules::DayGroup> groups = ActivityLogRules::groupByDay(entries, today);
    QStringList shown;
    // Each group becomes one text such as "TODAY: A,C", so a single comparison covers the
    // headings, the entries and both orders.
    for (const ActivityLogRules::DayGroup &group : groups) {
        QStringList actions;
        for (const QJsonValue &item : group.entries)
            actions.append(item[u"action"_s].toString());
        shown.append(group.heading + u": "_s + actions.join(u','));
    }
    QCOMPARE(shown, (QStringList { u"TODAY: A,C"_s, u"YESTERDAY: B"_s, u"UNDATED: D"_s }));
}

// "Staff" takes the place of a missing first name. A missing surname or staff type leaves out its
// part completely, with no extra space or empty brackets.
void TestActivityLogRules::userLine_data()
{
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QString>("line");

    QTest::newRow("full") << QJsonObject {
        { u"firstName"_s, u"Ada"_s }, { u"surname"_s, u"Obi"_s }, { u"staffType"_s, u"principal"_s }
    } << u"Ada Obi (principal) • 14:05"_s;
    QTest::newRow("no first name") << QJsonObject { { u"surname"_s, u"Obi"_s } } << u"Staff Obi • 14:05"_s;
    QTest::newRow("nobody") << QJsonObject {} << u"Staff • 14:05"_s;
}

void TestActivityLogRules::userLine()
{
    QFETCH(QJsonObject, user);
    QFETCH(QString, line);
    // 14:05 is local time, stored as UTC and turned back by the rule, so the line must show 14:05
    // in whatever zone the test runs.
    QJsonObject record = entry(QDateTime(QDate(2026, 3, 17), QTime(14, 5)));
    record.insert(u"userId"_s, user);
    QCOMPARE(ActivityLogRules::userLine(record), line);
}

// Runs with a QCoreApplication only, so no display is needed; a test that creates widgets could
// not be added here.
QTEST_GUILESS_MAIN(TestActivityLogRules)
#include "tst_activitylogrules.moc"
