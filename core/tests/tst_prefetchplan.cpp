/*
 * Checks which lists are fetched ahead for each role, how grouped classes are flattened, and how
 * the time of the last sync is written. The role and time tests are driven by tables: Qt Test
 * calls the function ending in _data first, then runs the test once per row. The code under test
 * is called through static functions with plain values, so no server, settings file or shared
 * state is involved and the tests can run in any order.
 */
#include "core/prefetchplan.h"
#include "core/syncservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QTest>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order and the duplicates of the plan, since the test below checks both the number of
// entries and the last one.
QStringList pathsFor(const QString &role)
{
    QStringList paths;
    for (const PrefetchPlan::Entry &entry : PrefetchPlan::entriesFor(role))
        paths.append(entry.path);
    return paths;
}

} // namespace

class TestPrefetchPlan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRoleReadsTheSharedListsAndItsOwn_data();
    void everyRoleReadsTheSharedListsAndItsOwn();
    void flattensGroupedClasses();
    void lastSyncTimeHasTwoDigitHours_data();
    void lastSyncTimeHasTwoDigitHours();
};

void TestPrefetchPlan::everyRoleReadsTheSharedListsAndItsOwn_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("ownLists");

    // Each row holds only what a role reads on top of the shared lists. A path that is fetched
    // twice has to be listed twice, as /staff is below.
    const QStringList finance { u"/schoolfees"_s, u"/payment/get-all-school-fees-transaction"_s,
                                u"/expenses"_s, u"/inventory"_s };
    // The whole staff list, its teachers (subject allocations, form masters) and the form masters.
    const QStringList staff { u"/staff"_s, u"/staff"_s, u"/teacherClass/history"_s };
    // The admission cycles, read by the administration and the exam officer.
    const QStringList admissions { u"/application"_s };
    // Nine entries: three for staff, one for results, four for finance and one for admissions.
    // With the twelve shared ones a director's plan has 21.
    const QStringList head = staff + QStringList { u"/result/results"_s } + finance + admissions;
    QTest::newRow("teacher") << u"teacher"_s
                             << QStringList { u"/attendance/my-classes"_s, u"/result/results"_s };
    QTest::newRow("finance officer") << u"finance-officer"_s << finance;
    QTest::newRow("director") << u"director"_s << head;
    QTest::newRow("principal") << u"principal"_s << head;
    QTest::newRow("head-mistress") << u"head-mistress"_s << head;
    QTest::newRow("admin officer") << u"admin-officer"_s
                                   << staff + QStringList { u"/inventory"_s } + admissions;
    QTest::newRow("exam officer") << u"exam-officer"_s << QStringList { u"/result/results"_s } + admissions;
    // A known role without lists of its own and an empty role are both expected to get just the
    // shared lists.
    QTest::newRow("librarian") << u"librarian"_s << QStringList {};
    QTest::newRow("no role") << QString() << QStringList {};
}

void TestPrefetchPlan::everyRoleReadsTheSharedListsAndItsOwn()
{
    QFETCH(QString, role);
    QFETCH(QStringList, ownLists);
    // A role with no list of its own reads exactly the twelve everyone reads.
    const QStringList shared = pathsFor(u"non-academic"_s);
    QCOMPARE(shared.size(), 12);
    QVERIFY(!shared.contains(u"/staff"_s) && !shared.contains(u"/attendance/my-classes"_s));

    const QStringList paths = pathsFor(role);

    // The size check is what catches duplicates and extras. The loop below is satisfied by a
    // single /staff, so without this line a missing second one would go unnoticed.
    QCOMPARE(paths.size(), shared.size() + ownLists.size());
    for (const QString &path : shared + ownLists)
        QVERIFY2(paths.contains(path), qPrintable(path));
    // Role lists must go in before the end of the plan, because /calendar stays last whatever the
    // role.
    QCOMPARE(paths.last(), u"/calendar"_s);
}

void TestPrefetchPlan::flattensGroupedClasses()
{
    const QJsonObject jss1a { { u"_id"_s, u"c1"_s }, { u"code"_s, u"JSS 1"_s }, { u"subclass"_s, u"A"_s } };
    const QJsonObject jss1b { { u"_id"_s, u"c2"_s }, { u"code"_s, u"JSS 1"_s }, { u"subclass"_s, u"B"_s } };
    const QJsonObject loose { { u"_id"_s, u"c3"_s }, { u"code"_s, u"SSS 1"_s } };
    const QJsonArray grouped {
        QJsonObject { { u"name"_s, u"JSS 1"_s }, { u"classes"_s, QJsonArray { jss1a, jss1b } } }, loose
    };

    // A group is replaced by its members in place, and an entry without a classes array passes
    // through as it is: the group of c1 and c2 followed by c3 becomes c1, c2, c3.
    QCOMPARE(PrefetchPlan::flattenClasses(grouped), (QJsonArray { jss1a, jss1b, loose }));
    // Only an array is flattened. An object gives an empty result, even if it has a classes array
    // itself.
    QVERIFY(PrefetchPlan::flattenClasses(QJsonObject { { u"classes"_s, QJsonArray { jss1a } } }).isEmpty());
}

void TestPrefetchPlan::lastSyncTimeHasTwoDigitHours_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // Seconds are dropped and not rounded, so 9:05:42 stays at 05 minutes.
    QTest::newRow("24-hour clock") << u"en_GB"_s << QTime(9, 5, 42) << u"09:05"_s;
    QTest::newRow("12-hour clock") << u"en_US"_s << QTime(9, 5, 42) << u"09:05 AM"_s;
    // The hour is padded after the change to the 12-hour clock: 21 becomes 9, then 09.
    QTest::newRow("12-hour clock, evening") << u"en_US"_s << QTime(21, 7, 3) << u"09:07 PM"_s;
    QTest::newRow("Nigeria") << u"en_NG"_s << QTime(9, 5, 42) << u"09:05"_s;
    QTest::newRow("dot between hours and minutes") << u"fi_FI"_s << QTime(9, 5, 42) << u"09.05"_s;
    QTest::newRow("German") << u"de_DE"_s << QTime(21, 7, 3) << u"21:07"_s;
}

void TestPrefetchPlan::lastSyncTimeHasTwoDigitHours()
{
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    // The locale is passed in explicitly, so the result does not depend on the settings of the
    // machine running the test.
    QCOMPARE(SyncService::lastSyncTimeText(time, QLocale(locale)), expected);
}

QTEST_GUILESS_MAIN(TestPrefetchPlan)
#include "tst_prefetchplan.moc"
