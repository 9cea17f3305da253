#pragma once

#include "bench/benchrules.h"

#include <QStringList>

#include <optional>

// What a probe printed, each figure's name with its numbers in milliseconds, and why it
// stopped early if it did.
struct ProbeRun
{
    QHash<QByteArray, QList<double>> figures;
    QString problem; // empty when the probe ran to its end

    // The figure's first number; none when the probe did not print it.
    std::optional<double> figure(const QByteArray &name) const;
    // Why a figure is missing: the probe's problem, or that it printed none.
    QString missing(const QByteArray &name) const;
};

// A measurement that needs a window, which the benchmark driver does not make, is taken by a
// program of its own beside the driver ("quillory-bench-<name>"), started with the runs per figure.
ProbeRun runProbe(const QString &name, int runs);

// A search keystroke timed by a probe ("keystroke <median> <slowest>", "floor <median>": the
// filter's pass over the records alone) against the target of one frame, 16 ms; a failed row
// when the probe printed none.
BenchRules::Row keystrokeRow(const QString &metric, const ProbeRun &probe);
