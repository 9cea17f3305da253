#include "bench/probe.h"

#include "bench/benches.h"

#include <QCoreApplication>
#include <QProcess>

using namespace BenchRules;
using namespace Qt::StringLiterals;

namespace {

constexpr int probeTimeoutMs = 300000;
constexpr double frameMs = 16;

} // namespace

std::optional<double> ProbeRun::figure(const QByteArray &name) const
{
    if (!figures.contains(name) || figures.value(name).isEmpty())
        return std::nullopt;
    return figures.value(name).first();
}

QString ProbeRun::missing(const QByteArray &name) const
{
    return problem.isEmpty() ? u"the probe printed no %1"_s.arg(QString::fromLatin1(name)) : problem;
}

ProbeRun runProbe(const QString &name, int runs)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + u"/quillory-bench-"_s + name,
                { QString::number(std::max(runs, 1)) });
    ProbeRun run;
    if (!probe.waitForFinished(probeTimeoutMs) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0) {
        // Its own last words; Qt's warnings about the platform come before them.
        const QStringList said = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed().split(u'\n');
        run.problem = u"the probe failed: "_s + said.last();
    }
    // What it measured before it stopped still counts.
    run.figures = parseProbeReport(probe.readAllStandardOutput());
    return run;
}

Row keystrokeRow(const QString &metric, const ProbeRun &probe)
{
    const std::optional<double> typical = probe.figure("keystroke");
    const std::optional<double> floor = probe.figure("floor");
    if (!typical || !floor)
        return Benches::failedRow(metric, probe.missing("keystroke"));
    const double slowest = probe.figures.value("keystroke").value(1);
    return { metric + u" (median; slowest)"_s,
             u"%1 (%2)"_s.arg(durationText(*typical), durationText(slowest)),
             durationText(*floor),
             ratioText(*typical, *floor),
             u"< 16 ms"_s,
             *typical < frameMs };
}
