#pragma once

#include <QStringList>

#include <optional>

// A program started, timed from the moment it is launched until it prints the
// milestone line the benchmark waits for, and then ended.
struct MilestoneRun
{
    double milliseconds = 0;
    qint64 peakResidentKilobytes = 0; // read after the settle time, just before the program is ended
};

struct ProgramLaunch
{
    QString program;
    QStringList arguments;
    QString milestone; // waits for the line "milestone <milestone>"
    int settleMs = 0; // how long the program may go on working before its memory is read
    int timeoutMs = 60000;
};

// None when the program did not start, ended early or never reached the milestone;
// its log then goes to the benchmark's error output.
std::optional<MilestoneRun> runUntilMilestone(const ProgramLaunch &launch);
