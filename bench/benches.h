#pragma once

#include "bench/benchrules.h"

#include <QUrl>

// What every benchmark needs to know: where the reference server answers, who
// signs in, which programs to start and how often to repeat a measurement.
struct BenchOptions
{
    QUrl apiBaseUrl;
    QString email; // a director's account in the demo school
    QString password;
    QString quilloryProgram;
    QString minimalWindowProgram;
    QString wrkProgram;
    QString floorReplyFile; // where the server reads the bytes its /floor-reply answers
    QString workFolder; // scratch space, emptied by the caller
    int runs = 7;
};

// Each benchmark measures its figures and their floors and returns the rows of
// the report; a measurement that could not be taken is a row saying why.
namespace Benches {

QList<BenchRules::Row> startupAndMemory(const BenchOptions &options);
QList<BenchRules::Row> syncDown(const BenchOptions &options);
QList<BenchRules::Row> offlineCache(const BenchOptions &options);
QList<BenchRules::Row> mutationQueue(const BenchOptions &options);
QList<BenchRules::Row> waitingStrip(const BenchOptions &options);
QList<BenchRules::Row> classGrid(const BenchOptions &options);
QList<BenchRules::Row> server(const BenchOptions &options);
QList<BenchRules::Row> spreadsheetRead(const BenchOptions &options);
QList<BenchRules::Row> resultGeneration(const BenchOptions &options);
QList<BenchRules::Row> scores(const BenchOptions &options);
// Admits students to the demo school for good, so it runs after every figure that reads it.
QList<BenchRules::Row> students(const BenchOptions &options);
QList<BenchRules::Row> fees(const BenchOptions &options);

// One hydrate of the cache the offline cache benchmark stored in folder (or, when
// bare, the same rows read and parsed with nothing around them), printed in
// milliseconds. The benchmark runs it in a process of its own for each figure.
int hydrateProbe(const QString &folder, bool bare);

// A row for a measurement that failed: the metric and what went wrong.
BenchRules::Row failedRow(const QString &metric, const QString &reason);

} // namespace Benches
