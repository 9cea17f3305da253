/*
 * Puts the server under load with wrk and compares its list of students with a floor, the list's
 * own bytes served from /floor-reply. The steps depend on each other: signing in yields the token,
 * the token goes into a script for wrk, and the list's reply is saved for the floor before any
 * load is applied. Each round then makes four runs, list and floor at 32 connections and both
 * again at 200. Medians over the rounds fill three rows, and the first step to fail ends the
 * benchmark with one failed row.
 */
#include "bench/benches.h"
#include "bench/benchsession.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QFile>
#include <QProcess>

using namespace BenchRules;

namespace {

// Caps the requested runs, because a round is four wrk runs of ten seconds: three rounds already
// take about two minutes.
constexpr int maximumRounds = 3;
constexpr int listConnections = 32;
// Connections in the second pair of runs, which are judged by latency; throughput is judged at
// listConnections.
constexpr int crowd = 200;
constexpr int seconds = 10;
constexpr double throughputTarget = 3.0; // at most this many times slower than the floor
constexpr double crowdLatencyTargetMs = 2000;

// wrk takes request headers from a script; the token stays out of the process list.
std::optional<QString> writeHeaderScript(const QString &path, const QString &accessToken)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write %1").arg(path);
    // The order matters: permissions are narrowed while the file is still empty, before the token
    // goes in.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    script.write("wrk.headers[\"Authorization\"] = \"Bearer " + accessToken.toLatin1() + "\"\n");
    return std::nullopt;
}

// The floor's bytes: the list's own reply, which the server then answers from memory.
std::optional<QString> writeFloorReply(CoreStores &stores, const BenchOptions &options,
                                       const QString &listPath)
{
    if (options.floorReplyFile.isEmpty())
        return QStringLiteral("no --floor-reply-file: start the server with --floor-reply (bench/run does)");
    const ApiResult result = QuilloryTest::waitFor(stores.api.get(listPath));
    // An empty body is refused like a failed request, since the floor would then have nothing to
    // send.
    if (!result || result.value().jsonText.isEmpty())
        return QStringLiteral("cannot read %1 for the floor").arg(listPath);
    QFile file(options.floorReplyFile);
    // A short write counts as a failure: with fewer bytes than the list the floor would be
    // cheaper, and the ratio would mean nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(result.value().jsonText) != result.value().jsonText.size())
        return QStringLiteral("cannot write %1").arg(options.floorReplyFile);
    return std::nullopt;
}

// Runs wrk once against a path and returns its figures, or nothing with the reason in problem. The
// caller must pass problem in empty, because text left over from an earlier call would turn good
// figures into a failure.
std::optional<WrkFigures> runWrk(const BenchOptions &options, const QString &script, const QString &path,
                                 int connections, QString &problem)
{
    QProcess wrk;
    // With the channels merged, the readAll() calls below also return what wrk wrote to standard
    // error.
    wrk.setProcessChannelMode(QProcess::MergedChannels);
    wrk.start(options.wrkProgram,
              { QStringLiteral("--threads"), QStringLiteral("2"), QStringLiteral("--connections"),
                QString::number(connections), QStringLiteral("--timeout"), QStringLiteral("10s"),
                QStringLiteral("--duration"), QStringLiteral("%1s").arg(seconds), QStringLiteral("--latency"),
                QStringLiteral("--script"), script, options.apiBaseUrl.toString() + path });
    // The process gets thirty seconds beyond the run itself, (10 + 30) * 1000 = 40,000 ms, to
    // start, drain its connections and report.
    if (!wrk.waitForFinished((seconds + 30) * 1000) || wrk.exitCode() != 0) {
        problem = QStringLiteral("wrk failed: %1").arg(QString::fromLocal8Bit(wrk.readAll()).trimmed());
        return std::nullopt;
    }
    const QString report = QString::fromLocal8Bit(wrk.readAll());
    const std::optional<WrkFigures> figures = parseWrkReport(report);
    // A single failed request spoils the run, because wrk counts error replies in its request rate
    // and quick refusals would pass for throughput.
    if (!figures)
        problem = QStringLiteral("unreadable wrk report: %1").arg(report.trimmed());
    else if (figures->failedRequests > 0)
        problem = QStringLiteral("%1 of %2 requests to %3 failed")
                      .arg(figures->failedRequests)
                      .arg(figures->requests)
                      .arg(path);
    if (!problem.isEmpty())
        return std::nullopt;
    return figures;
}

} // namespace

QList<Row> Benches::server(const BenchOptions &options)
{
    const QString metric = QStringLiteral("server: GET /student?limit=500");
    const QString listPath = QStringLiteral("/student?limit=500");
    CoreStores signingIn(options.apiBaseUrl, options.workFolder + u"/server-session");
    if (const std::optional<QString> problem = signIn(signingIn, options))
        return { failedRow(metric, *problem) };
    const QString script = options.workFolder + u"/wrk-headers.lua";
    if (const std::optional<QString> problem = writeHeaderScript(script, signingIn.tokens.accessToken()))
        return { failedRow(metric, *problem) };
    if (const std::optional<QString> problem = writeFloorReply(signingIn, options, listPath))
        return { failedRow(metric, *problem) };

    QList<double> listRates, listLatencies, floorRates, floorLatencies, crowdLatencies, crowdFloorLatencies;
    for (int round = 0; round < std::min(options.runs, maximumRounds); ++round) {
        QString problem;
        // Each run starts only if the one before it gave figures, and problem keeps the reason of
        // the one that failed. A filled crowdedFloor therefore proves that all four are filled,
        // which the dereferences below rely on.
        const auto list = runWrk(options, script, listPath, listConnections, problem);
        const auto floor = list
            ? runWrk(options, script, QStringLiteral("/floor-reply"), listConnections, problem)
            : std::nullopt;
        const auto crowded = floor ? runWrk(options, script, listPath, crowd, problem) : std::nullopt;
        const auto crowdedFloor = crowded
            ? runWrk(options, script, QStringLiteral("/floor-reply"), crowd, problem)
            : std::nullopt;
        if (!crowdedFloor)
            return { failedRow(metric, problem) };
        listRates.append(list->requestsPerSecond);
        listLatencies.append(list->p99Milliseconds);
        floorRates.append(floor->requestsPerSecond);
        floorLatencies.append(floor->p99Milliseconds);
        crowdLatencies.append(crowded->p99Milliseconds);
        crowdFloorLatencies.append(crowdedFloor->p99Milliseconds);
    }
    const auto rate = [](double value) { return QStringLiteral("%1 req/s").arg(qRound64(value)); };
    const double listRate = median(listRates), floorRate = median(floorRates);
    const double listLatency = median(listLatencies), floorLatency = median(floorLatencies);
    const double crowdLatency = median(crowdLatencies), crowdFloorLatency = median(crowdFloorLatencies);
    // Throughput is met when three times the list's rate reaches the floor's: against a floor of
    // 1,400 req/s, 500 gives 1,500 and passes, while 450 gives 1,350 and does not. The middle row
    // has neither target nor verdict and is there for information.
    return {
        { QStringLiteral("%1, throughput, %2 connections (floor: the same bytes from memory)")
              .arg(metric)
              .arg(listConnections),
          rate(listRate), rate(floorRate), ratioText(listRate, floorRate),
          QStringLiteral("≥ 1/%1 of the floor").arg(throughputTarget),
          listRate * throughputTarget >= floorRate },
        { QStringLiteral("%1, 99th percentile latency, %2 connections").arg(metric).arg(listConnections),
          durationText(listLatency),
          durationText(floorLatency),
          ratioText(listLatency, floorLatency),
          {},
          {} },
        { QStringLiteral("%1, 99th percentile latency, %2 connections").arg(metric).arg(crowd),
          durationText(crowdLatency), durationText(crowdFloorLatency),
          ratioText(crowdLatency, crowdFloorLatency),
          QStringLiteral("< %1").arg(durationText(crowdLatencyTargetMs)),
          crowdLatency < crowdLatencyTargetMs },
    };
}
