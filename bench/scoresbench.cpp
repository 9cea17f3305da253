#include "bench/benches.h"
#include "bench/probe.h"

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
    const ProbeRun probe = runProbe(u"scores"_s, options.runs);
    if (!probe.figure("sheet") || !probe.figure("print"))
        return { failedRow(metric, probe.missing("sheet")) };
    const double sheet = *probe.figure("sheet");
    const double print = *probe.figure("print");
    return { { u"score sheet of 60 students shown and editable (median)"_s, durationText(sheet), u"—"_s,
               u"—"_s, u"< 100 ms"_s, sheet < sheetTargetMs },
             { u"60 report cards printed to PDF (median)"_s, durationText(print), u"—"_s, u"—"_s, u"< 6 s"_s,
               print < printTargetMs } };
}
