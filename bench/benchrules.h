#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The arithmetic and text of the benchmark report, kept apart from the
// measuring so that it can be checked on its own.
namespace BenchRules {

// One line of the report. target is empty for figures that only show a floor.
struct Row
{
    QString metric;
    QString quillory;
    QString floor;
    QString ratio;
    QString target;
    std::optional<bool> met; // none: nothing to meet
};

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double median(QList<double> values);

// "1.23 ms", "45.6 µs", "2.05 s": three significant digits in a unit that suits.
QString durationText(double milliseconds);
QString megabytesText(double kilobytes);
// "1.42×"; "—" when the floor is zero.
QString ratioText(double value, double floor);

// The report as a fixed-width table with a heading line.
QString formatTable(const QList<Row> &rows);

// "VmHWM:    52340 kB" from /proc/<pid>/status.
std::optional<qint64> peakResidentKilobytes(const QString &procStatus);

struct WrkFigures
{
    double requestsPerSecond = 0;
    double p99Milliseconds = 0;
    qint64 requests = 0;
    qint64 failedRequests = 0; // socket errors and non-2xx/3xx replies
};

// What a user types into a search field, one keystroke at a time, then erases: "o", "ok", …,
// "okafor", "okafo", …, "".
QStringList typedAndErased(const QString &typed);

// The figures a probe program prints, one line each: "<name> <number> [<number>…]".
// Lines of any other shape are left out.
QHash<QByteArray, QList<double>> parseProbeReport(const QByteArray &report);

// wrk's report printed with --latency.
std::optional<WrkFigures> parseWrkReport(const QString &report);
// "512.00us", "1.20ms", "2.01s", "1.00m" in milliseconds.
std::optional<double> parseWrkDuration(const QString &text);

} // namespace BenchRules
