/*
 * Starts a separate program to do the timing, reads its two median figures from standard output
 * and turns them into two table rows with verdicts. If that program fails, or either figure is
 * absent from its output, a single failed row comes back instead.
 */
#include "bench/benches.h"

#include <QCoreApplication>
#include <QProcess>

using namespace BenchRules;
using namespace Qt::StringLiterals;

namespace {

constexpr double sheetTargetMs = 100;
constexpr double printTargetMs = 6000;

} // namespace

// A sheet and printing need a window system, which this process does not load: a program of its own measures
// them.
QList<Row> Benches::scores(const BenchOptions &options)
{
    const QString metric = u"score sheet of 60 shown and editable; 60 report cards printed to PDF"_s;
    QProcess probe;
    // A run count of 0 or less is passed on as 1.
    probe.start(QCoreApplication::applicationDirPath() + u"/quillory-bench-scores"_s,
                { QString::number(std::max(options.runs, 1)) });
    // Five minutes are allowed; a time-out, a crash and a non-zero exit all end here.
    if (!probe.waitForFinished(300000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return { failedRow(metric,
                           u"the probe failed: "_s + QString::fromLocal8Bit(probe.readAllStandardError())) };
    // A measured time cannot be negative, so -1 marks a figure whose line was never seen.
    double sheet = -1;
    double print = -1;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words.at(0) == "sheet")
            sheet = words.at(1).toDouble();
        else if (words.size() == 2 && words.at(0) == "print")
            print = words.at(1).toDouble();
    }
    if (sheet < 0 || print < 0)
        return { failedRow(metric, u"the probe printed no figures"_s) };
    return { { u"score sheet of 60 students shown and editable (median)"_s, durationText(sheet), u"—"_s,
               u"—"_s, u"< 100 ms"_s, sheet < sheetTargetMs },
             { u"60 report cards printed to PDF (median)"_s, durationText(print), u"—"_s, u"—"_s, u"< 6 s"_s,
               print < printTargetMs } };
}
