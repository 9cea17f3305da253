#include "bench/probe.h"

#include <QCoreApplication>
#include <QProcess>

using namespace BenchRules;
using namespace Qt::StringLiterals;

namespace {

constexpr int probeTimeoutMs = 300000;
constexpr double frameMs = 16;

} // namespace

std::optional<ProbeFigures> runProbe(const QString &name, int runs, const QList<QByteArray> &expected,
                                     QString &problem)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + u"/quillory-bench-"_s + name,
                { QString::number(std::max(runs, 1)) });
    if (!probe.waitForFinished(probeTimeoutMs) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0) {
        // Its own last words; Qt's warnings about the platform come before them.
        const QStringList said = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed().split(u'\n');
        problem = u"the probe failed: "_s + said.last();
        return std::nullopt;
    }
    ProbeFigures figures = parseProbeReport(probe.readAllStandardOutput());
    for (const QByteArray &figure : expected) {
        if (!figures.contains(figure)) {
            problem = u"the probe printed no %1"_s.arg(QString::fromLatin1(figure));
            return std::nullopt;
        }
    }
    return figures;
}

Row keystrokeRow(const QString &metric, const ProbeFigures &figures)
{
    const double typical = figures.value("keystroke").value(0);
    const double slowest = figures.value("keystroke").value(1);
    const double floor = figures.value("floor").value(0);
    return { metric + u" (median; slowest)"_s,
             u"%1 (%2)"_s.arg(durationText(typical), durationText(slowest)),
             durationText(floor),
             ratioText(typical, floor),
             u"< 16 ms"_s,
             typical < frameMs };
}
