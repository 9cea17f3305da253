#pragma once

#include "bench/benchrules.h"

#include <QStringList>

#include <optional>

// What a probe printed: each figure's name with its numbers, in milliseconds.
using ProbeFigures = QHash<QByteArray, QList<double>>;

// A measurement that needs a window, which the benchmark driver does not make, is taken by a
// program of its own beside the driver ("quillory-bench-<name>"), started with the runs per
// figure. Its figures, or none when it failed or left out one of `expected`; problem then says why.
std::optional<ProbeFigures> runProbe(const QString &name, int runs, const QList<QByteArray> &expected,
                                     QString &problem);

// A search keystroke timed by a probe ("keystroke <median> <slowest>", "floor <median>": the
// filter's pass over the records alone) against the target of one frame, 16 ms.
BenchRules::Row keystrokeRow(const QString &metric, const ProbeFigures &figures);
