/*
 * Compares the time of a whole sync down with that of a BareClient fetching the same requests. A
 * recording transport under the stores supplies the request list from a first, unmeasured pass.
 * After that the sync and the floor are timed in turn within each run, so a slow spell of the
 * machine is likely to touch both.
 */
#include "bench/bareclient.h"
#include "bench/benches.h"
#include "bench/benchsession.h"
#include "bench/recordingtransport.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QElapsedTimer>

using namespace BenchRules;

namespace {

// Against a floor of 40 ms the limit is 52 ms.
constexpr double ratioTarget = 1.3;
// A pass takes some 50 ms, so more of them than of the slower figures are cheap
// and steady the median against a busy machine.
constexpr int minimumRuns = 25;

} // namespace

QList<Row> Benches::syncDown(const BenchOptions &options)
{
    const QString metric = QStringLiteral("sync down: director, whole pass");
    ShellHttpService shell(options.apiBaseUrl);
    RecordingTransport recorder(shell);
    CoreStores stores(options.apiBaseUrl, CoreStorePaths::inFolder(options.workFolder + u"/sync-down"), {},
                      &recorder);
    if (const std::optional<QString> problem = signIn(stores, options))
        return { failedRow(metric, *problem) };

    // One unmeasured pass of each opens their connections and tells the floor what to send.
    recorder.clear();
    // The recorder was emptied after the sign-in, so it now gathers the requests of this pass
    // alone.
    if (!QuilloryTest::waitFor(stores.sync.syncDown()))
        return { failedRow(metric, QStringLiteral("the sync down did not reach its end")) };
    // A list of its own, which stays as it is while the timed passes below go through the same
    // recorder.
    const QList<TransportRequest> requests = recorder.requests();
    BareClient bare;
    if (const int refused = bare.fetchAll(requests, SyncService::prefetchBatchSize); refused > 0)
        return { failedRow(metric, QStringLiteral("the server refused %1 of the requests").arg(refused)) };

    QList<double> quilloryTimes, floorTimes;
    // Asking for 7 runs still gives 25; asking for 40 gives 40.
    for (int run = 0; run < std::max(options.runs, minimumRuns); ++run) {
        QElapsedTimer clock;
        clock.start();
        const bool synced = QuilloryTest::waitFor(stores.sync.syncDown());
        quilloryTimes.append(double(clock.nsecsElapsed()) / 1e6);
        if (!synced)
            return { failedRow(metric, QStringLiteral("a sync down did not reach its end")) };

        // start() on a running timer begins again from zero, so the floor's time does not include
        // the sync's.
        clock.start();
        bare.fetchAll(requests, SyncService::prefetchBatchSize);
        floorTimes.append(double(clock.nsecsElapsed()) / 1e6);
    }
    const double quilloryTime = median(quilloryTimes);
    const double floorTime = median(floorTimes);
    return { { QStringLiteral("%1 (%2 requests)").arg(metric).arg(requests.size()),
               durationText(quilloryTime), durationText(floorTime), ratioText(quilloryTime, floorTime),
               QStringLiteral("≤ 1.30×"), quilloryTime <= floorTime * ratioTarget } };
}
