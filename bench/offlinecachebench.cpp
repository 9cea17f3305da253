/*
 * Measures the offline cache in three ways: putting 300 large replies, reading them all back from
 * disk, and finding the latest entry for a path among 1,000 in memory. The database in the work
 * folder is filled first, because the read-back probes open that same file. Each read-back runs in
 * a fresh process: this program is started again with --hydrate-probe and prints one figure in
 * milliseconds, or exits with 1. A bare SQL read of the same rows is the floor for hydrating.
 */
#include "bench/benches.h"
#include "core/localsettingsstore.h"
#include "core/offlinecache.h"
#include "testsupport/waitfor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>

using namespace BenchRules;

namespace {

constexpr int storedEntries = 300;
// Split over the entries this gives 20,971,520 / 300 = 69,905 bytes each, the 68 KB named in the
// report. The row labels are written out by hand, so they have to follow any change to these
// sizes.
constexpr qsizetype storedBytes = 20 * 1024 * 1024;
constexpr int scannedEntries = 1000;
constexpr double hydrateTargetMs = 200;
// In milliseconds like the other targets, so 0.050 is the 50 µs of the report.
constexpr double lookupTargetMs = 0.050;
constexpr double putTargetMs = 1;

double millisecondsSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// A list reply shaped like the server's student list, about `bytes` long as JSON.
QJsonArray listReply(int entry, qsizetype bytes)
{
    QJsonArray list;
    // Starts at 2 for the array's brackets; each record then adds its compact length and one
    // comma. The loop stops once the wanted length is reached, so a reply overshoots by less than
    // one record.
    qsizetype size = 2;
    for (int index = 0; size < bytes; ++index) {
        const QJsonObject student {
            { QStringLiteral("_id"), QStringLiteral("%1-%2-5f1e2d3c4b5a69788796a5b4").arg(entry).arg(index) },
            { QStringLiteral("firstName"), QStringLiteral("Adaeze") },
            { QStringLiteral("lastName"), QStringLiteral("Okonkwo-%1").arg(index) },
            { QStringLiteral("admissionNumber"),
              QStringLiteral("GHA/2024/%1").arg(index, 4, 10, QLatin1Char('0')) },
            { QStringLiteral("gender"), QStringLiteral("female") },
            { QStringLiteral("class"),
              QJsonObject { { QStringLiteral("name"), QStringLiteral("JSS 2") },
                            { QStringLiteral("arm"), QStringLiteral("Gold") } } },
            { QStringLiteral("dateOfBirth"), QStringLiteral("2012-04-17T00:00:00.000Z") },
            { QStringLiteral("guardianPhone"), QStringLiteral("+234 803 555 %1").arg(index % 10000) },
        };
        size += QJsonDocument(student).toJson(QJsonDocument::Compact).size() + 1;
        list.append(student);
    }
    return list;
}

// Reading the same rows, with nothing of the cache around them. Their data is
// parsed by neither: the cache parses an entry when it is first read.
double bareReadMilliseconds(const QString &databasePath)
{
    const QString connection = QStringLiteral("bench-bare-read");
    double elapsed = 0;
    {
        // The connection and the query live in this inner scope because removeDatabase() must run
        // after both are gone; Qt otherwise warns that the connection is still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(databasePath);
        QElapsedTimer clock;
        clock.start();
        database.open();
        QSqlQuery query(database);
        query.setForwardOnly(true);
        // The cast hands the data over as bytes, which keeps a conversion to QString out of the
        // floor.
        query.exec(QStringLiteral("SELECT key, cached_at, endpoint, CAST(data AS BLOB) FROM entries"));
        qsizetype rows = 0;
        qsizetype bytes = 0;
        while (query.next()) {
            ++rows;
            // Taking the value copies the data out of SQLite, so the floor covers the payload and
            // not just stepping through the rows.
            bytes += query.value(3).toByteArray().size();
        }
        elapsed = millisecondsSince(clock);
        // A failed query, a wrong row count or empty data ends as 0, which hydrateProbe() turns
        // into exit code 1. A broken read thus cannot pass for a very fast floor.
        if (rows != storedEntries || bytes == 0)
            elapsed = 0;
    }
    QSqlDatabase::removeDatabase(connection);
    return elapsed;
}

// The probe's figure, timed in a process of its own: memory as cold as at the
// program's start, whatever the benchmark did before.
std::optional<double> probeMilliseconds(const QString &folder, bool bare)
{
    QProcess probe;
    QStringList arguments { QStringLiteral("--hydrate-probe"), folder };
    if (bare)
        arguments.append(QStringLiteral("--bare"));
    probe.start(QCoreApplication::applicationFilePath(), arguments);
    // There is no figure when the probe cannot start, runs for over a minute or exits with another
    // code than 0, nor below when its output is not a number.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return std::nullopt;
    bool readable = false;
    const double milliseconds
        = QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toDouble(&readable);
    return readable ? std::optional<double>(milliseconds) : std::nullopt;
}

} // namespace

int Benches::hydrateProbe(const QString &folder, bool bare)
{
    // Both file names must match the ones offlineCache() fills.
    const QString databasePath = folder + u"/offline.sqlite";
    double elapsed = 0;
    if (bare) {
        elapsed = bareReadMilliseconds(databasePath);
    } else {
        LocalSettingsStore settings(folder + u"/settings.sqlite");
        OfflineCache cache(settings, databasePath);
        // Started after the cache is built, so the figure covers hydrate() alone, up to the end of
        // its task.
        QElapsedTimer clock;
        clock.start();
        QuilloryTest::waitFor(cache.hydrate());
        elapsed = millisecondsSince(clock);
        // Finding fewer or more entries than were stored makes the timing worthless, so it is
        // failed in the same way as a bad bare read.
        if (cache.size() != storedEntries)
            elapsed = 0;
    }
    if (elapsed <= 0)
        return 1;
    std::printf("%f\n", elapsed);
    return 0;
}

QList<Row> Benches::offlineCache(const BenchOptions &options)
{
    const QString folder = options.workFolder + u"/offline-cache";
    QDir().mkpath(folder);
    const QString databasePath = folder + u"/offline.sqlite";
    LocalSettingsStore settings(folder + u"/settings.sqlite");

    // Filling the cache: every put timed on the calling thread, then the time until
    // the worker has written them all, which is what the puts would cost if they waited.
    QList<QJsonArray> replies;
    // Built before the clock starts, so that making the JSON does not count as writing time.
    for (int entry = 0; entry < storedEntries; ++entry)
        replies.append(listReply(entry, storedBytes / storedEntries));
    QList<double> putTimes;
    QElapsedTimer writing;
    writing.start();
    {
        OfflineCache cache(settings, databasePath);
        for (int entry = 0; entry < storedEntries; ++entry) {
            QElapsedTimer clock;
            clock.start();
            cache.put(QStringLiteral("/list-%1?limit=500").arg(entry), replies.at(entry),
                      QStringLiteral("/list-%1").arg(entry));
            putTimes.append(millisecondsSince(clock));
        }
    } // waits until the worker has written every entry
    // The total includes the wait for the worker at the end of the block. Spread over 300 entries,
    // 1,500 ms in all would be shown as 5 ms written.
    const double writingTime = millisecondsSince(writing) / storedEntries;
    replies.clear();
    // As for the queue: the 99th percentile judges, the single slowest is the scheduler's.
    std::sort(putTimes.begin(), putTimes.end());
    // With 300 puts the index is 299 × 0.99 = 296.01, cut to 296, which leaves the three slowest
    // puts above it. The list must be sorted by then.
    const double nearlySlowestPut = putTimes.at(qsizetype(double(putTimes.size() - 1) * 0.99));
    const double slowestPut = putTimes.last();

    QList<double> hydrateTimes, floorTimes;
    for (int run = 0; run < options.runs; ++run) {
        // Each round takes one reading of both kinds, so a machine that slows down during the
        // benchmark affects the hydrate and its floor alike.
        const std::optional<double> hydrate = probeMilliseconds(folder, false);
        const std::optional<double> floor = probeMilliseconds(folder, true);
        if (!hydrate || !floor)
            return { failedRow(QStringLiteral("offline cache: hydrate"),
                               QStringLiteral("a hydrate did not find every entry")) };
        hydrateTimes.append(*hydrate);
        floorTimes.append(*floor);
    }

    OfflineCache memory;
    for (int entry = 0; entry < scannedEntries; ++entry)
        memory.put(QStringLiteral("/list-%1?limit=500").arg(entry), QJsonArray { entry },
                   QStringLiteral("/list-%1").arg(entry));
    QList<double> lookupTimes;
    // One lookup is too short to time well, so a sample times 1,000 and divides: 2 ms for the
    // sample means 2 µs each. Building the path string is part of that figure.
    constexpr int lookupsPerSample = 1000;
    for (int sample = 0; sample < 20; ++sample) {
        QElapsedTimer clock;
        clock.start();
        int found = 0;
        // With as many lookups as entries, each stored path is asked for once per sample, and
        // every one must be found.
        for (int lookup = 0; lookup < lookupsPerSample; ++lookup)
            found += memory.latestForPath(QStringLiteral("/list-%1").arg(lookup % scannedEntries)) ? 1 : 0;
        lookupTimes.append(millisecondsSince(clock) / lookupsPerSample);
        if (found != lookupsPerSample)
            return { failedRow(QStringLiteral("offline cache: latestForPath"),
                               QStringLiteral("entries went missing")) };
    }

    const double hydrateTime = median(hydrateTimes);
    const double floorTime = median(floorTimes);
    const double lookupTime = median(lookupTimes);
    return {
        { QStringLiteral("offline cache: hydrate 300 entries, 20 MB"), durationText(hydrateTime),
          durationText(floorTime), ratioText(hydrateTime, floorTime), QStringLiteral("< 200 ms"),
          hydrateTime < hydrateTargetMs },
        { QStringLiteral("offline cache: latestForPath among 1,000 entries"),
          durationText(lookupTime),
          {},
          {},
          QStringLiteral("< 50 µs"),
          lookupTime < lookupTargetMs },
        { QStringLiteral("offline cache: put of 68 KB on the calling thread, 99th percentile (slowest)"),
          QStringLiteral("%1 (%2)").arg(durationText(nearlySlowestPut), durationText(slowestPut)),
          durationText(writingTime) + u" written",
          {},
          QStringLiteral("< 1 ms, no disk wait"),
          nearlySlowestPut < putTargetMs },
    };
}
