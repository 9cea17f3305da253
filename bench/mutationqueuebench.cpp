#include "bench/benches.h"
#include "bench/benchsession.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpServer>

using namespace BenchRules;

namespace {

constexpr int smallQueue = 100;
constexpr int largeQueue = 1000;
constexpr double growthTarget = 12;
constexpr double runTargetMs = 5;
// A round of a thousand writes takes seconds and leaves a thousand sections behind on
// the server, so fewer rounds are taken than of the quicker figures.
constexpr int maximumRounds = 3;

struct QueueRound
{
    double queueingMs = 0;
    double replayMs = 0;
    QList<double> runTimes;
};

double millisecondsSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// An address on this computer where nothing listens: every send fails at once, as
// without a network, and the write is queued.
QUrl unreachableBaseUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port));
}

WriteDescriptor sectionCreation(const QString &name)
{
    return { QStringLiteral("general"), QStringLiteral("CREATE"), "POST", QStringLiteral("/section/create"),
             QJsonObject { { QStringLiteral("name"), name } } };
}

std::optional<QueueRound> queueAndReplay(const BenchOptions &options, const SessionTokens &session, int count,
                                         const QString &tag, QString &problem)
{
    const QString folder = options.workFolder + u"/queue-" + tag;
    QueueRound round;
    {
        CoreStores offline(unreachableBaseUrl(), folder);
        offline.tokens.setTokens(session.accessToken(), session.refreshToken());
        // A running program has used its network stack before; the first use sets it up.
        QuilloryTest::waitFor(offline.api.get(QStringLiteral("/test")));
        QElapsedTimer total;
        total.start();
        for (int index = 0; index < count; ++index) {
            QElapsedTimer clock;
            clock.start();
            const WriteResult result = QuilloryTest::waitFor(offline.queue.run(
                offline.api, sectionCreation(QStringLiteral("Bench %1 %2").arg(tag).arg(index))));
            round.runTimes.append(millisecondsSince(clock));
            if (!result || !result.value().pending) {
                problem = QStringLiteral("a write was not queued");
                return std::nullopt;
            }
        }
        round.queueingMs = millisecondsSince(total);
    }

    // The same queue read back by a client that reaches the server, as after a restart.
    CoreStores online(options.apiBaseUrl, folder);
    online.tokens.setTokens(session.accessToken(), session.refreshToken());
    QElapsedTimer clock;
    clock.start();
    const QueuePassCounts counts = QuilloryTest::waitFor(online.queue.processQueue(online.api));
    round.replayMs = millisecondsSince(clock);
    if (counts.success != count || online.queue.getPendingCount() != 0) {
        problem = QStringLiteral("the replay sent %1 of %2 writes (%3 failed)")
                      .arg(counts.success)
                      .arg(count)
                      .arg(counts.failed);
        return std::nullopt;
    }
    return round;
}

} // namespace

QList<Row> Benches::mutationQueue(const BenchOptions &options)
{
    const QString metric = QStringLiteral("mutation queue");
    CoreStores signingIn(options.apiBaseUrl, options.workFolder + u"/queue-session");
    if (const std::optional<QString> problem = signIn(signingIn, options))
        return { failedRow(metric, *problem) };

    QList<double> smallTotals, largeTotals, smallReplays, largeReplays, largeRuns;
    const int rounds = std::min(options.runs, maximumRounds);
    // Section names must be new to the school, also on a server kept from an earlier run.
    const QString runTag = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    for (int round = 0; round < rounds; ++round) {
        QString problem;
        const auto small = queueAndReplay(options, signingIn.tokens, smallQueue,
                                          QStringLiteral("%1-%2-small").arg(runTag).arg(round), problem);
        const auto large = small
            ? queueAndReplay(options, signingIn.tokens, largeQueue,
                             QStringLiteral("%1-%2-large").arg(runTag).arg(round), problem)
            : std::nullopt;
        if (!large)
            return { failedRow(metric, problem) };
        smallTotals.append(small->queueingMs + small->replayMs);
        largeTotals.append(large->queueingMs + large->replayMs);
        smallReplays.append(small->replayMs);
        largeReplays.append(large->replayMs);
        largeRuns.append(large->runTimes);
    }
    std::sort(largeRuns.begin(), largeRuns.end());
    // The 99th percentile judges the target: on a shared machine the single slowest
    // run says more about the scheduler than about the queue; it is shown all the same.
    const double slowestRun = largeRuns.last();
    const double nearlySlowestRun = largeRuns.at(qsizetype(double(largeRuns.size() - 1) * 0.99));
    const double typicalRun = median(largeRuns);
    const double smallTotal = median(smallTotals);
    const double largeTotal = median(largeTotals);
    return {
        { QStringLiteral("mutation queue: queue and replay 1,000 writes (floor: 100)"),
          durationText(largeTotal), durationText(smallTotal), ratioText(largeTotal, smallTotal),
          QStringLiteral("≤ 12×"), largeTotal <= smallTotal * growthTarget },
        { QStringLiteral("mutation queue: replay pass alone, 1,000 writes (floor: 100)"),
          durationText(median(largeReplays)),
          durationText(median(smallReplays)),
          ratioText(median(largeReplays), median(smallReplays)),
          {},
          {} },
        { QStringLiteral("mutation queue: queued run of 1,000, 99th percentile (median; slowest)"),
          QStringLiteral("%1 (%2; %3)")
              .arg(durationText(nearlySlowestRun), durationText(typicalRun), durationText(slowestRun)),
          {},
          {},
          QStringLiteral("< 5 ms"),
          nearlySlowestRun < runTargetMs },
    };
}
