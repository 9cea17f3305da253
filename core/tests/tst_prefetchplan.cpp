#include "core/prefetchplan.h"
#include "core/syncservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QTest>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

QStringList pathsFor(const QString &role)
{
    QStringList paths;
    for (const PrefetchPlan::Entry &entry : PrefetchPlan::entriesFor(role))
        paths.append(entry.path);
    return paths;
}

const QStringList everyone = { u"/session"_s,           u"/term"_s,
                               u"/section"_s,           u"/class"_s,
                               u"/subject"_s,           u"/student"_s,
                               u"/subject-class/get"_s, u"/notification"_s,
                               u"/complain/school"_s,   u"/school-settings"_s,
                               u"/exam-settings"_s,     u"/calendar"_s };

QStringList withExtras(const QStringList &extras)
{
    QStringList paths = everyone.mid(0, 11) + extras;
    paths.append(u"/calendar"_s);
    return paths;
}

} // namespace

class TestPrefetchPlan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsForEachRole_data();
    void listsForEachRole();
    void keepsTheQueryOfEachList();
    void flattensGroupedClasses();
    void lastSyncTimeHasTwoDigitHours_data();
    void lastSyncTimeHasTwoDigitHours();
};

void TestPrefetchPlan::listsForEachRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("teacher") << u"teacher"_s
                             << withExtras({ u"/attendance/my-classes"_s, u"/result/results"_s });
    QTest::newRow("finance officer") << u"finance-officer"_s
                                     << withExtras({ u"/schoolfees"_s,
                                                     u"/payment/get-all-school-fees-transaction"_s,
                                                     u"/expenses"_s, u"/inventory"_s });
    QTest::newRow("director") << u"director"_s
                              << withExtras({ u"/staff"_s, u"/result/results"_s, u"/schoolfees"_s,
                                              u"/payment/get-all-school-fees-transaction"_s, u"/expenses"_s,
                                              u"/inventory"_s });
    QTest::newRow("admin officer") << u"admin-officer"_s << withExtras({ u"/staff"_s, u"/inventory"_s });
    QTest::newRow("librarian") << u"librarian"_s << everyone;
    QTest::newRow("no role") << QString() << everyone;
}

void TestPrefetchPlan::listsForEachRole()
{
    QFETCH(QString, role);
    QFETCH(QStringList, paths);
    QCOMPARE(pathsFor(role), paths);
}

void TestPrefetchPlan::keepsTheQueryOfEachList()
{
    const QList<PrefetchPlan::Entry> entries = PrefetchPlan::entriesFor(u"director"_s);
    const auto find = [&entries](const QString &path) {
        return *std::find_if(entries.cbegin(), entries.cend(),
                             [&path](const PrefetchPlan::Entry &entry) { return entry.path == path; });
    };
    QCOMPARE(find(u"/student"_s).params, (QueryParams { { u"limit"_s, 500 } }));
    QCOMPARE(find(u"/staff"_s).params, (QueryParams { { u"limit"_s, 300 } }));
    QVERIFY(find(u"/complain/school"_s).params.isEmpty());
}

void TestPrefetchPlan::flattensGroupedClasses()
{
    const QJsonObject jss1a { { u"_id"_s, u"c1"_s }, { u"code"_s, u"JSS 1"_s }, { u"subclass"_s, u"A"_s } };
    const QJsonObject jss1b { { u"_id"_s, u"c2"_s }, { u"code"_s, u"JSS 1"_s }, { u"subclass"_s, u"B"_s } };
    const QJsonObject loose { { u"_id"_s, u"c3"_s }, { u"code"_s, u"SSS 1"_s } };
    const QJsonArray grouped {
        QJsonObject { { u"name"_s, u"JSS 1"_s }, { u"classes"_s, QJsonArray { jss1a, jss1b } } }, loose
    };

    QCOMPARE(PrefetchPlan::flattenClasses(grouped), (QJsonArray { jss1a, jss1b, loose }));
    QVERIFY(PrefetchPlan::flattenClasses(QJsonObject { { u"classes"_s, QJsonArray { jss1a } } }).isEmpty());
}

void TestPrefetchPlan::lastSyncTimeHasTwoDigitHours_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("24-hour clock") << u"en_GB"_s << u"09:05"_s;
    QTest::newRow("12-hour clock") << u"en_US"_s << u"09:05 AM"_s;
    QTest::newRow("Nigeria") << u"en_NG"_s << QLocale(u"en_NG"_s).toString(QTime(9, 5), u"hh:mm"_s);
}

void TestPrefetchPlan::lastSyncTimeHasTwoDigitHours()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    const QString text = SyncService::lastSyncTimeText(QTime(9, 5, 42), QLocale(locale));
    if (locale == u"en_NG"_s)
        QVERIFY2(text.startsWith(expected), qPrintable(text));
    else
        QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestPrefetchPlan)
#include "tst_prefetchplan.moc"
