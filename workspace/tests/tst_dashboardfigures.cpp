/*
 * Pins down how the dashboard turns raw JSON values into text and bar widths: rounding and
 * separators of amounts, shares of classes, singular and plural, and the wording used when the
 * context is missing. Amounts and bars are table driven, with one data row for each case; the
 * other tests compare directly. The functions under test are called with values built here, so
 * neither a server nor a window is needed.
 */
#include "workspace/dashboard/dashboardfigures.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Class codes follow the position, "JSS 1" for the first size, so a test can tell from the code
// alone whether the order was kept.
QJsonObject overviewWith(double totalStudents, const QList<int> &classSizes)
{
    QJsonArray distribution;
    for (qsizetype index = 0; index < classSizes.size(); ++index) {
        distribution.append(QJsonObject { { u"classCode"_s, QString(u"JSS "_s + QString::number(index + 1)) },
                                          { u"totalStudents"_s, classSizes.at(index) } });
    }
    return { { u"summary"_s, QJsonObject { { u"totalStudents"_s, totalStudents } } },
             { u"analytics"_s, QJsonObject { { u"classDistribution"_s, distribution } } } };
}

} // namespace

class TestDashboardFigures final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nairaAmounts_data();
    void nairaAmounts();
    void studentCountsHaveSeparators();
    void classBars_data();
    void classBars();
    void pendingActionsNoun();
    void standInsForMissingContext();
};

void TestDashboardFigures::nairaAmounts_data()
{
    QTest::addColumn<QJsonValue>("amount");
    QTest::addColumn<QString>("text");
    // The first three rows fix the rounding to whole naira: a half goes up, as does .51, while .49
    // goes down.
    QTest::newRow("half a naira rounds up") << QJsonValue(1234.5) << u"₦1,235"_s;
    QTest::newRow("more than half rounds up") << QJsonValue(999.51) << u"₦1,000"_s;
    QTest::newRow("less than half rounds down") << QJsonValue(1234567.49) << u"₦1,234,567"_s;
    QTest::newRow("zero") << QJsonValue(0) << u"₦0"_s;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << u"₦0"_s;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << u"₦0"_s;
    QTest::newRow("a number sent as text") << QJsonValue(u"2500000.5"_s) << u"₦2,500,001"_s;
    // A half rounds away from zero, so -1500.5 gives 1,501 and not 1,500, and the minus stands
    // before the currency sign.
    QTest::newRow("a refund") << QJsonValue(-1500.5) << u"-₦1,501"_s;
}

void TestDashboardFigures::nairaAmounts()
{
    QFETCH(QJsonValue, amount);
    QFETCH(QString, text);
    QCOMPARE(DashboardFigures::naira(amount), text);
}

void TestDashboardFigures::studentCountsHaveSeparators()
{
    QCOMPARE(DashboardFigures::count(QJsonValue(1234)), u"1,234"_s);
    QCOMPARE(DashboardFigures::count(QJsonValue(7)), u"7"_s);
    QCOMPARE(DashboardFigures::count(QJsonValue(QJsonValue::Undefined)), u"0"_s);
}

void TestDashboardFigures::classBars_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QList<double>>("widths");
    // Widths are percentages of the total: 50 of 200 is 25, 100 of 200 is 50.
    QTest::newRow("share of all students") << 200.0 << QList<int> { 50, 100 } << QList<double> { 25, 50 };
    QTest::newRow("no total yet: a class of 5 fills its bar")
        << 0.0 << QList<int> { 5 } << QList<double> { 100 };
    // 12 of 10 would be 120 percent and is held at 100, while 1 of 10 stays at its true 10.
    QTest::newRow("a class above the total is capped")
        << 10.0 << QList<int> { 12, 1 } << QList<double> { 100, 10 };
    // 70 of 700 is 10 percent and 140 is 20; the seventh class gets no bar although it has
    // students.
    QTest::newRow("seven classes show the first six")
        << 700.0 << QList<int> { 70, 140, 70, 140, 70, 140, 70 } << QList<double> { 10, 20, 10, 20, 10, 20 };
    QTest::newRow("no classes") << 10.0 << QList<int> {} << QList<double> {};
}

void TestDashboardFigures::classBars()
{
    QFETCH(double, total);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<double>, widths);
    const QList<DashboardFigures::ClassBar> bars = DashboardFigures::classBars(overviewWith(total, sizes));
    // A failed comparison leaves the test here, so the loop below cannot read past the end of the
    // expected widths.
    QCOMPARE(bars.size(), widths.size());
    for (qsizetype index = 0; index < bars.size(); ++index) {
        QCOMPARE(bars.at(index).classCode, QString(u"JSS "_s + QString::number(index + 1)));
        QCOMPARE(bars.at(index).students, sizes.at(index));
        QCOMPARE(bars.at(index).widthPercent, widths.at(index));
    }
}

void TestDashboardFigures::pendingActionsNoun()
{
    // The singular is for exactly one; zero takes the plural like two does.
    QCOMPARE(DashboardFigures::pendingActions(1), u"1 Pending Action Queued"_s);
    QCOMPARE(DashboardFigures::pendingActions(2), u"2 Pending Actions Queued"_s);
    QCOMPARE(DashboardFigures::pendingActions(0), u"0 Pending Actions Queued"_s);
}

void TestDashboardFigures::standInsForMissingContext()
{
    // An empty user object still gives a name and a badge, so the greeting has no gaps.
    QCOMPARE(DashboardFigures::greetingName(QJsonObject {}), u"School Administrator"_s);
    QCOMPARE(DashboardFigures::roleBadge(QJsonObject {}), u"Director"_s);
    QCOMPARE(DashboardFigures::schoolLine(QString(), std::nullopt, std::nullopt),
             u"Quillory Institution • Academic Session: 2025/2026 (1st Term)"_s);
    QCOMPARE(DashboardFigures::schoolLine(u"Greenfield"_s, u"2024/2025"_s, u"Second Term"_s),
             u"Greenfield • Academic Session: 2024/2025 (Second Term)"_s);
}

// Starts a QCoreApplication without a GUI, which is enough because no widget is made.
QTEST_GUILESS_MAIN(TestDashboardFigures)
#include "tst_dashboardfigures.moc"
