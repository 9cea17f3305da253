#include "bench/benchrules.h"

#include <QTest>

using namespace BenchRules;

class TestBenchRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void medianOfRuns_data();
    void medianOfRuns();
    void durationsInASuitableUnit_data();
    void durationsInASuitableUnit();
    void wrkDurations_data();
    void wrkDurations();
    void wrkReport();
    void wrkReportCountsFailures();
    void wrkReportWithoutFiguresIsRefused();
    void peakResidentMemory();
    void tableAlignsColumnsAndShowsVerdicts();
    void keystrokesTypeThenErase();
    void probeReportKeepsItsFigureLines();
};

void TestBenchRules::medianOfRuns_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("expected");
    // An empty list must give 0 and not read a middle element that does not exist.
    QTest::newRow("none") << QList<double> {} << 0.0;
    QTest::newRow("one") << QList<double> { 4 } << 4.0;
    QTest::newRow("odd count, unsorted") << QList<double> { 9, 1, 5 } << 5.0;
    // Sorted, the values are 2, 4, 6, 8, and (4 + 6) / 2 = 5.
    QTest::newRow("even count takes the mean of the middle two") << QList<double> { 8, 2, 4, 6 } << 5.0;
    // The mean of these would be 108.7.
    QTest::newRow("an outlier does not move it") << QList<double> { 10, 11, 12, 500, 10.5 } << 11.0;
}

void TestBenchRules::medianOfRuns()
{
    QFETCH(QList<double>, values);
    QFETCH(double, expected);
    QCOMPARE(median(values), expected);
}

// The cases fix the digits as well as the unit: three significant figures each, so 245.4 loses its
// fraction while 1.5 gains a zero.
void TestBenchRules::durationsInASuitableUnit_data()
{
    QTest::addColumn<double>("milliseconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("microseconds") << 0.0123 << QStringLiteral("12.3 µs");
    QTest::newRow("milliseconds") << 1.5 << QStringLiteral("1.50 ms");
    QTest::newRow("hundreds of milliseconds") << 245.4 << QStringLiteral("245 ms");
    QTest::newRow("seconds") << 2050.0 << QStringLiteral("2.05 s");
}

void TestBenchRules::durationsInASuitableUnit()
{
    QFETCH(double, milliseconds);
    QFETCH(QString, expected);
    QCOMPARE(durationText(milliseconds), expected);
}

// Suffixes overlap, which is what the cases guard: "ms" and "us" also end in "s", and a bare "m"
// is a minute, 60,000 ms.
void TestBenchRules::wrkDurations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("milliseconds");
    QTest::addColumn<bool>("readable");
    QTest::newRow("microseconds") << QStringLiteral("512.00us") << 0.512 << true;
    QTest::newRow("milliseconds") << QStringLiteral("1.20ms") << 1.2 << true;
    QTest::newRow("seconds") << QStringLiteral("2.01s") << 2010.0 << true;
    QTest::newRow("minutes") << QStringLiteral("1.00m") << 60000.0 << true;
    // For unreadable text the 0.0 only fills the column; it is not compared.
    QTest::newRow("no unit") << QStringLiteral("12.5") << 0.0 << false;
    QTest::newRow("not a number") << QStringLiteral("fastms") << 0.0 << false;
}

void TestBenchRules::wrkDurations()
{
    QFETCH(QString, text);
    QFETCH(double, milliseconds);
    QFETCH(bool, readable);
    const std::optional<double> parsed = parseWrkDuration(text);
    // QCOMPARE leaves the function when it fails, so the dereference below is reached only with a
    // value present.
    QCOMPARE(parsed.has_value(), readable);
    // A relative comparison, as converting units can leave a rounding error. It does not suit
    // zero, which no readable case uses.
    if (readable)
        QVERIFY(qFuzzyCompare(*parsed, milliseconds));
}

namespace {

// A sample report from wrk. The extra lines go where wrk prints its error counts, just before the
// request rate, and each must bring its own line break.
QString wrkReport(const QString &extraLines)
{
    return QStringLiteral("Running 10s test @ http://127.0.0.1:40123/api/v1/student?limit=500\n"
                          "  2 threads and 32 connections\n"
                          "  Thread Stats   Avg      Stdev     Max   +/- Stdev\n"
                          "    Latency    21.31ms    4.02ms  58.11ms   81.20%\n"
                          "    Req/Sec   752.66     61.02     0.90k    70.50%\n"
                          "  Latency Distribution\n"
                          "     50%   20.80ms\n"
                          "     75%   22.95ms\n"
                          "     90%   25.70ms\n"
                          "     99%   35.44ms\n"
                          "  15007 requests in 10.01s, 1.60GB read\n")
        + extraLines
        + QStringLiteral("Requests/sec:   1499.25\n"
                         "Transfer/sec:    163.80MB\n");
}

} // namespace

void TestBenchRules::wrkReport()
{
    // The leading :: picks the free function above; without it the name would mean this test slot.
    const std::optional<WrkFigures> figures = parseWrkReport(::wrkReport({}));
    QVERIFY(figures);
    QCOMPARE(figures->requestsPerSecond, 1499.25);
    // From the 99% line of the distribution, not the average of 21.31 ms or the maximum of 58.11
    // ms.
    QCOMPARE(figures->p99Milliseconds, 35.44);
    QCOMPARE(figures->requests, 15007);
    QCOMPARE(figures->failedRequests, 0);
}

void TestBenchRules::wrkReportCountsFailures()
{
    const std::optional<WrkFigures> figures
        = parseWrkReport(::wrkReport(QStringLiteral("  Socket errors: connect 0, read 2, write 1, timeout 4\n"
                                                    "  Non-2xx or 3xx responses: 10\n")));
    QVERIFY(figures);
    // Socket errors of all four kinds and bad statuses are added up: 0 + 2 + 1 + 4 + 10 = 17.
    QCOMPARE(figures->failedRequests, 17);
}

void TestBenchRules::wrkReportWithoutFiguresIsRefused()
{
    QVERIFY(!parseWrkReport(QStringLiteral("unable to connect to 127.0.0.1:1 Connection refused\n")));
    // The request rate is still readable here, yet one unreadable figure refuses the whole report.
    QVERIFY(!parseWrkReport(::wrkReport({}).replace(QStringLiteral("35.44ms"), QStringLiteral("n/a"))));
}

void TestBenchRules::peakResidentMemory()
{
    // VmHWM is the peak resident size. VmPeak is the peak of virtual memory and VmRSS the present
    // resident size, so both are near misses the parser must pass over.
    const QString status
        = QStringLiteral("Name:\tquillory\nVmPeak:\t  912340 kB\nVmHWM:\t   84512 kB\nVmRSS:\t   80100 kB\n");
    QCOMPARE(peakResidentKilobytes(status), 84512);
    // Without VmHWM there is no result; the present size must not stand in for the peak.
    QVERIFY(!peakResidentKilobytes(QStringLiteral("Name:\tquillory\nVmRSS:\t 80100 kB\n")));
}

void TestBenchRules::tableAlignsColumnsAndShowsVerdicts()
{
    // One row for each verdict, met, missed and none, with some cells left empty to show that the
    // columns still line up.
    const QString table = formatTable({
        { QStringLiteral("start-up"), QStringLiteral("120 ms"), QStringLiteral("100 ms"),
          QStringLiteral("1.20×"), QStringLiteral("≤ 1.50×"), true },
        { QStringLiteral("memory"), QStringLiteral("90.0 MB"), QStringLiteral("20.0 MB"), {}, {}, false },
        { QStringLiteral("server throughput"), QStringLiteral("1499 req/s"), {}, {}, {}, std::nullopt },
    });
    const QStringList lines = table.split(u'\n', Qt::SkipEmptyParts);
    // Two lines of heading and three rows, so the rows start at index 2.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("| metric ")));
    // Sizes count UTF-16 units, in which ×, ≤ and — are one each; counted in UTF-8 bytes the lines
    // would differ.
    for (const QString &line : lines)
        QCOMPARE(line.size(), lines.at(0).size());
    QVERIFY(lines.at(2).endsWith(QStringLiteral("| met     |")));
    QVERIFY(lines.at(3).endsWith(QStringLiteral("| MISSED  |")));
    QVERIFY(lines.at(4).contains(QStringLiteral("| —       |")));
}

void TestBenchRules::keystrokesTypeThenErase()
{
    QCOMPARE(typedAndErased(QStringLiteral("oka")),
             (QStringList { QStringLiteral("o"), QStringLiteral("ok"), QStringLiteral("oka"),
                            QStringLiteral("ok"), QStringLiteral("o"), QString() }));
    QVERIFY(typedAndErased({}).isEmpty());
}

void TestBenchRules::probeReportKeepsItsFigureLines()
{
    const QHash<QByteArray, QList<double>> figures
        = parseProbeReport("keystroke 8.4 30.25\nfloor 0.27\nQt: a warning with words\nshown\nsheet 1e2\n\n");
    QCOMPARE(figures.size(), 3);
    QCOMPARE(figures.value("keystroke"), (QList<double> { 8.4, 30.25 }));
    QCOMPARE(figures.value("floor"), QList<double> { 0.27 });
    QCOMPARE(figures.value("sheet"), QList<double> { 100 });
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestBenchRules)
#include "tst_benchrules.moc"
