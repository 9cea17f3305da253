/*
 * Starts a program, collects its standard output until the milestone line appears, then reads its
 * peak memory from /proc and ends it.
 */
#include "bench/processrun.h"

#include "bench/benchrules.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

// Works while the process still exists; 0 stands for a figure that could not be read.
qint64 peakResidentKilobytesOf(qint64 processId)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return BenchRules::peakResidentKilobytes(QString::fromLatin1(status.readAll())).value_or(0);
}

// Asks politely first and kills after five seconds without an exit.
void end(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

std::optional<MilestoneRun> runUntilMilestone(const ProgramLaunch &launch)
{
    // The newline keeps "milestone ready" from matching "milestone ready-late".
    const QByteArray expected = "milestone " + launch.milestone.toLatin1() + '\n';
    QProcess process;
    // The program's own log is shown only when the run goes wrong.
    const auto showLog
        = [&process] { std::fprintf(stderr, "%s", process.readAllStandardError().constData()); };

    QElapsedTimer clock;
    clock.start();
    process.start(launch.program, launch.arguments);
    if (!process.waitForStarted(launch.timeoutMs)) {
        std::fprintf(stderr, "%s did not start: %s\n", qPrintable(launch.program),
                     qPrintable(process.errorString()));
        return std::nullopt;
    }

    // One deadline spans all the reads, so a program that keeps printing other lines cannot extend
    // it.
    const QDeadlineTimer deadline(launch.timeoutMs);
    QByteArray output;
    while (!output.contains(expected)) {
        if (!process.waitForReadyRead(int(deadline.remainingTime()))) {
            end(process);
            showLog();
            std::fprintf(stderr, "%s never reported %s\n", qPrintable(launch.program), expected.constData());
            return std::nullopt;
        }
        // Gathered up because a line may arrive in pieces.
        output += process.readAllStandardOutput();
    }

    MilestoneRun run;
    // Taken before the settle time, which must not count as start-up.
    run.milliseconds = double(clock.nsecsElapsed()) / 1e6;
    if (launch.settleMs > 0)
        QThread::msleep(launch.settleMs);
    run.peakResidentKilobytes = peakResidentKilobytesOf(process.processId());
    end(process);
    return run;
}
