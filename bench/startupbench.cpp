#include "bench/benches.h"
#include "bench/benchsession.h"
#include "bench/processrun.h"

using namespace BenchRules;

namespace {

// Quillory within half as long again as an empty Qt window, and at most 60 MB above it.
constexpr double startupRatioTarget = 1.5;
constexpr double memoryHeadroomKilobytes = 60 * 1024;
// How long each program may go on after its milestone before its peak memory is read:
// long enough for the work a milestone sets off (the first screen's loads) to settle.
constexpr int settleMs = 1500;

ProgramLaunch minimalWindow(const BenchOptions &options, int settle)
{
    return { options.minimalWindowProgram, {}, QStringLiteral("window-painted"), settle };
}

ProgramLaunch quillory(const BenchOptions &options, const QString &milestone, int settle)
{
    return { options.quilloryProgram,
             { QStringLiteral("--api-url"), options.apiBaseUrl.toString() },
             milestone,
             settle };
}

} // namespace

QList<Row> Benches::startupAndMemory(const BenchOptions &options)
{
    const QString startupMetric = QStringLiteral("start-up: launch to first painted sign-in frame");
    const QString memoryMetric = QStringLiteral("memory: peak resident, director after a full sync down");
    qputenv("QUILLORY_REPORT_MILESTONES", "1");

    // One unmeasured start of each puts the libraries in the page cache and creates the profile.
    if (!runUntilMilestone(minimalWindow(options, 0))
        || !runUntilMilestone(quillory(options, QStringLiteral("sign-in-painted"), 0)))
        return { failedRow(startupMetric, QStringLiteral("a program did not reach its first frame")) };

    QList<double> floorTimes, quilloryTimes, floorMemory;
    for (int run = 0; run < options.runs; ++run) {
        const auto floorRun = runUntilMilestone(minimalWindow(options, settleMs));
        const auto quilloryRun = runUntilMilestone(quillory(options, QStringLiteral("sign-in-painted"), 0));
        if (!floorRun || !quilloryRun)
            return { failedRow(startupMetric, QStringLiteral("a program did not reach its first frame")) };
        floorTimes.append(floorRun->milliseconds);
        floorMemory.append(double(floorRun->peakResidentKilobytes));
        quilloryTimes.append(quilloryRun->milliseconds);
    }
    const double floorTime = median(floorTimes);
    const double quilloryTime = median(quilloryTimes);
    QList<Row> rows { { startupMetric, durationText(quilloryTime), durationText(floorTime),
                        ratioText(quilloryTime, floorTime), QStringLiteral("≤ 1.50×"),
                        quilloryTime <= floorTime * startupRatioTarget } };

    // From here on the program starts signed in and syncs the whole school down.
    if (const std::optional<QString> problem = saveProgramSession(options)) {
        rows.append(failedRow(memoryMetric, *problem));
        return rows;
    }
    QList<double> quilloryMemory;
    for (int run = 0; run < options.runs; ++run) {
        const auto synced
            = runUntilMilestone(quillory(options, QStringLiteral("sync-down-finished"), settleMs));
        if (!synced) {
            rows.append(
                failedRow(memoryMetric, QStringLiteral("the signed-in program never finished a sync down")));
            return rows;
        }
        quilloryMemory.append(double(synced->peakResidentKilobytes));
    }
    const double floorPeak = median(floorMemory);
    const double quilloryPeak = median(quilloryMemory);
    rows.append({ memoryMetric, megabytesText(quilloryPeak), megabytesText(floorPeak),
                  ratioText(quilloryPeak, floorPeak), QStringLiteral("≤ floor + 60 MB"),
                  quilloryPeak <= floorPeak + memoryHeadroomKilobytes });
    return rows;
}
