#include "workspace/dashboard/dashboardfigures.h"
#include "workspace/dashboard/staffdashboardrules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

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

QJsonValue parsed(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QStringList describe(const QList<StaffDashboardRules::ClassTeaching> &teaching)
{
    QStringList lines;
    for (const StaffDashboardRules::ClassTeaching &entry : teaching)
        lines.append(entry.className + u": "_s + entry.subjects.join(u", "_s));
    return lines;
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
    void overviewIsForTheSchoolsManagers_data();
    void overviewIsForTheSchoolsManagers();
    void ownTeaching_data();
    void ownTeaching();
    void registerClasses();
    void recentNotices();
    void periodTexts();
};

void TestDashboardFigures::nairaAmounts_data()
{
    QTest::addColumn<QJsonValue>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("half a naira rounds up") << QJsonValue(1234.5) << u"₦1,235"_s;
    QTest::newRow("more than half rounds up") << QJsonValue(999.51) << u"₦1,000"_s;
    QTest::newRow("less than half rounds down") << QJsonValue(1234567.49) << u"₦1,234,567"_s;
    QTest::newRow("zero") << QJsonValue(0) << u"₦0"_s;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << u"₦0"_s;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << u"₦0"_s;
    QTest::newRow("a number sent as text") << QJsonValue(u"2500000.5"_s) << u"₦2,500,001"_s;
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
    QTest::newRow("share of all students") << 200.0 << QList<int> { 50, 100 } << QList<double> { 25, 50 };
    QTest::newRow("no total yet: a class of 5 fills its bar")
        << 0.0 << QList<int> { 5 } << QList<double> { 100 };
    QTest::newRow("a class above the total is capped")
        << 10.0 << QList<int> { 12, 1 } << QList<double> { 100, 10 };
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
    QCOMPARE(bars.size(), widths.size());
    for (qsizetype index = 0; index < bars.size(); ++index) {
        QCOMPARE(bars.at(index).classCode, QString(u"JSS "_s + QString::number(index + 1)));
        QCOMPARE(bars.at(index).students, sizes.at(index));
        QCOMPARE(bars.at(index).widthPercent, widths.at(index));
    }
}

void TestDashboardFigures::pendingActionsNoun()
{
    QCOMPARE(DashboardFigures::pendingActions(1), u"1 Pending Action Queued"_s);
    QCOMPARE(DashboardFigures::pendingActions(2), u"2 Pending Actions Queued"_s);
    QCOMPARE(DashboardFigures::pendingActions(0), u"0 Pending Actions Queued"_s);
}

void TestDashboardFigures::standInsForMissingContext()
{
    QCOMPARE(DashboardFigures::greetingName(QJsonObject {}), u"School Administrator"_s);
    QCOMPARE(DashboardFigures::roleBadge(QJsonObject {}), u"Director"_s);
    QCOMPARE(DashboardFigures::schoolLine(QString(), std::nullopt, std::nullopt),
             u"Quillory Institution • Academic Session: 2025/2026 (1st Term)"_s);
    QCOMPARE(DashboardFigures::schoolLine(u"Greenfield"_s, u"2024/2025"_s, u"Second Term"_s),
             u"Greenfield • Academic Session: 2024/2025 (Second Term)"_s);
    QCOMPARE(DashboardFigures::schoolLine(u"Greenfield"_s, u"2026/2027"_s, std::nullopt),
             u"Greenfield • Academic Session: 2026/2027 (No active term)"_s);
}

void TestDashboardFigures::overviewIsForTheSchoolsManagers_data()
{
    QTest::addColumn<QString>("staffType");
    QTest::addColumn<bool>("overview");
    QTest::addColumn<bool>("teacher");
    QTest::newRow("director") << u"director"_s << true << false;
    QTest::newRow("capitalised head") << u"Head-Mistress"_s << true << false;
    QTest::newRow("finance officer") << u"finance-officer"_s << true << false;
    QTest::newRow("teacher") << u"teacher"_s << false << true;
    QTest::newRow("capitalised teacher") << u"Teacher"_s << false << true;
    QTest::newRow("librarian") << u"librarian"_s << false << false;
    QTest::newRow("proprietor") << u"proprietor"_s << false << false;
    QTest::newRow("no role") << QString() << false << false;
}

void TestDashboardFigures::overviewIsForTheSchoolsManagers()
{
    QFETCH(QString, staffType);
    QFETCH(bool, overview);
    QFETCH(bool, teacher);
    const QJsonObject user { { u"staffType"_s, staffType } };
    QCOMPARE(StaffDashboardRules::readsSchoolOverview(user), overview);
    QCOMPARE(StaffDashboardRules::isTeacher(user), teacher);
}

void TestDashboardFigures::ownTeaching_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("summary");
    QTest::newRow("section groups, another teacher's left out")
        << QByteArray(R"([{"name":"JSS","classes":[
               {"subject":{"subjectName":"Mathematics"},"class":{"code":"JSS 1","subclass":"A"},"teacher":{"_id":"me"}},
               {"subject":{"subjectName":"English"},"class":{"code":"JSS 1","subclass":"A"},"teacher":{"_id":"other"}},
               {"subject":{"subjectName":"Basic Science"},"class":{"code":"JSS 1","subclass":"A"},"teacher":{"_id":"me"}},
               {"subject":{"subjectName":"Mathematics"},"class":{"code":"JSS 2"},"teacher":"me"}]}])")
        << QStringList { u"JSS 1 A: Mathematics, Basic Science"_s, u"JSS 2: Mathematics"_s }
        << u"2 subjects in 2 classes"_s;
    QTest::newRow("records without a teacher are kept, repeats once")
        << QByteArray(R"([{"subject":{"subjectName":"Civic Education"},"class":{"code":"SSS 1"}},
               {"subject":{"subjectName":"Civic Education"},"class":{"code":"SSS 1"}}])")
        << QStringList { u"SSS 1: Civic Education"_s } << u"1 subject in 1 class"_s;
    QTest::newRow("all someone else's") << QByteArray(
        R"([{"classes":[{"subject":{"subjectName":"Music"},"class":{"code":"JSS 3"},"teacher":{"_id":"other"}}]}])")
                                        << QStringList() << QString();
    QTest::newRow("not a list") << QByteArray(R"({"message":"none"})") << QStringList() << QString();
}

void TestDashboardFigures::ownTeaching()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, lines);
    QFETCH(QString, summary);
    const auto teaching = StaffDashboardRules::ownTeaching(parsed(reply.constData()), u"me"_s);
    QCOMPARE(describe(teaching), lines);
    QCOMPARE(StaffDashboardRules::teachingSummary(teaching), summary);
}

void TestDashboardFigures::registerClasses()
{
    QCOMPARE(
        StaffDashboardRules::registerClasses(parsed(
            R"([{"code":"JSS 1","subclass":"A"},{"code":"Primary 4"},{"code":"JSS 1","subclass":"A"}])")),
        (QStringList { u"JSS 1 A"_s, u"Primary 4"_s }));
    QVERIFY(StaffDashboardRules::registerClasses(parsed(R"({"data":[]})")).isEmpty());
    QCOMPARE(StaffDashboardRules::dayLine(QDate(2026, 12, 14)), u"Monday, 14 December 2026"_s);
}

void TestDashboardFigures::recentNotices()
{
    const QJsonValue reply = parsed(R"({"notifications":[
        {"header":"Old","createdAt":"2026-10-01T12:00:00.000Z","from":"School Admin"},
        {"header":"Newest","createdAt":"2026-12-10T12:00:00.000Z"},
        {"header":"Middle","createdAt":"2026-11-05T12:00:00.000Z","from":"Quillory"}],"total":41})");
    const QList<StaffDashboardRules::NoticeLine> two = StaffDashboardRules::recentNotices(reply, 2);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two.at(0).title, u"Newest"_s);
    QCOMPARE(two.at(0).meta, u"10 Dec 2026"_s);
    QCOMPARE(two.at(1).title, u"Middle"_s);
    QCOMPARE(two.at(1).meta, u"5 Nov 2026 · Quillory"_s);
    QCOMPARE(StaffDashboardRules::noticeCount(reply), 41);

    const QJsonValue bare = parsed(R"([{"header":"Only","from":"School Admin"}])");
    QCOMPARE(StaffDashboardRules::recentNotices(bare, 5).first().meta, u"School Admin"_s);
    QCOMPARE(StaffDashboardRules::noticeCount(bare), 1);
}

void TestDashboardFigures::periodTexts()
{
    QCOMPARE(StaffDashboardRules::termText(u"Second Term"_s), u"Second Term"_s);
    QCOMPARE(StaffDashboardRules::termText(std::nullopt), u"No active term"_s);
    QCOMPARE(StaffDashboardRules::termText(QString()), u"No active term"_s);
    QCOMPARE(StaffDashboardRules::sessionText(u"2025/2026"_s), u"2025/2026"_s);
    QCOMPARE(StaffDashboardRules::sessionText(std::nullopt), u"No academic session yet"_s);
}

QTEST_GUILESS_MAIN(TestDashboardFigures)
#include "tst_dashboardfigures.moc"
