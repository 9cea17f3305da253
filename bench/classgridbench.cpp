#include "bench/benches.h"
#include "bench/probe.h"

using namespace Qt::StringLiterals;

// The grid needs a window, which this process does not make: a program of its own measures it.
QList<BenchRules::Row> Benches::classGrid(const BenchOptions &options)
{
    const QString metric = u"class grid: a search keystroke over 300 arms, filtered and painted"_s;
    return { keystrokeRow(metric, runProbe(u"class-grid"_s, options.runs)) };
}
