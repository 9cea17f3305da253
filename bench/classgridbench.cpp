/*
 * Runs the separate class grid probe, reads the figures it prints and turns them into one report
 * row. The median keystroke is judged against the target; the slowest one is shown beside it
 * without counting.
 */
#include "bench/benches.h"

#include <QCoreApplication>
#include <QProcess>

using namespace BenchRules;
using namespace Qt::StringLiterals;

namespace {

constexpr double targetMs = 16;

} // namespace

// The grid needs a window, which this process does not make: a program of its own measures it.
QList<Row> Benches::classGrid(const BenchOptions &options)
{
    const QString metric
        = u"class grid: a search keystroke over 300 arms, filtered and painted (median; slowest)"_s;
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + u"/quillory-bench-class-grid"_s,
                { QString::number(std::max(options.runs, 1)) });
    // A probe that cannot start, takes over two minutes or crashes gives a failed row. So does
    // exit code 1, which it returns when the grid and the bare filter disagree on the number of
    // matches.
    if (!probe.waitForFinished(120000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return { failedRow(metric,
                           u"the probe failed: "_s + QString::fromLocal8Bit(probe.readAllStandardError())) };
    // Negative means not printed yet, as 0 could be a real reading.
    double typical = -1;
    double slowest = -1;
    double floor = -1;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "keystroke" && words.size() == 3) {
            typical = words.at(1).toDouble();
            slowest = words.at(2).toDouble();
        } else if (words.value(0) == "floor" && words.size() == 2) {
            floor = words.at(1).toDouble();
        }
    }
    if (typical < 0 || floor < 0)
        return { failedRow(metric, u"the probe printed no figures"_s) };
    return { { metric, u"%1 (%2)"_s.arg(durationText(typical), durationText(slowest)), durationText(floor),
               ratioText(typical, floor), u"< 16 ms"_s, typical < targetMs } };
}
