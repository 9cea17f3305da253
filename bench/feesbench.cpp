#include "bench/benches.h"
#include "bench/benchsession.h"
#include "bench/probe.h"
#include "finance/fees/feesrules.h"
#include "http/apiserver.h"
#include "kit/listload.h"
#include "seed/demoseeder.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <thread>

using namespace BenchRules;
using namespace Qt::StringLiterals;

namespace {

constexpr int payments = 100000;
constexpr double totalsTargetMs = 100;
// A request takes milliseconds, so more of them than of the slower figures are cheap.
constexpr int minimumRuns = 15;

QString financeOfficerOf(const QString &dataDir)
{
    QFile file(DemoSeeder::accountsFilePath(dataDir));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue &account : QJsonDocument::fromJson(file.readAll()).array()) {
        if (account[u"staffType"_s].toString() == u"finance-officer"_s)
            return account[u"email"_s].toString();
    }
    return {};
}

// The screen's transactions list with the school's totals beside it, from a school of its own with
// 100,000 payments that the server's demo seed makes, served in this process. Each request timed
// from the client's call to its reply read.
std::optional<double> totalsTime(const BenchOptions &options, QString &problem)
{
    const QString dataDir = options.workFolder + u"/fees-school"_s;
    const QString password = DemoSeeder::generatePassword();
    if (const std::optional<QString> refusal = DemoSeeder::seedDirectory(dataDir, password, { payments })) {
        problem = *refusal;
        return std::nullopt;
    }
    ApiServer server(ServerOptions { dataDir });
    const int port = server.bind(u"127.0.0.1"_s, 0);
    if (port < 0) {
        problem = u"the server could not listen"_s;
        return std::nullopt;
    }
    std::thread serving([&server] { server.listen(); });
    const auto stopped = qScopeGuard([&] {
        server.stop();
        serving.join();
    });

    BenchOptions school = options;
    school.apiBaseUrl = QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(port));
    school.email = financeOfficerOf(dataDir);
    school.password = password;
    CoreStores stores(school.apiBaseUrl, options.workFolder + u"/fees-session"_s);
    if (const std::optional<QString> refusal = signIn(stores, school)) {
        problem = *refusal;
        return std::nullopt;
    }
    QList<double> times;
    // One unmeasured read opens the connection, as a screen's first read after a sync finds it open.
    for (int run = 0; run <= std::max(options.runs, minimumRuns); ++run) {
        QElapsedTimer clock;
        clock.start();
        const ListLoad load = QuilloryTest::waitFor(loadList(stores.api, FeesRules::transactionsList()));
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        const qint64 counted = load.body[u"summary"_s][u"transactionCount"_s].toInteger();
        if (!load.error.isEmpty() || load.fromOfflineCache || counted < payments) {
            problem = load.error.isEmpty() ? u"the totals counted %1 payments"_s.arg(counted) : load.error;
            return std::nullopt;
        }
        if (run > 0)
            times.append(elapsed);
    }
    return median(times);
}

} // namespace

QList<Row> Benches::fees(const BenchOptions &options)
{
    QList<Row> rows;
    const QString metric = u"fees: transactions with the school's totals over 100,000 payments (median)"_s;
    QString problem;
    if (const std::optional<double> totals = totalsTime(options, problem))
        rows.append(
            { metric, durationText(*totals), u"—"_s, u"—"_s, u"< 100 ms"_s, *totals < totalsTargetMs });
    else
        rows.append(failedRow(metric, problem));

    rows.append(keystrokeRow(u"fees: a search keystroke over 5,000 transactions"_s,
                             runProbe(u"fees"_s, options.runs)));
    return rows;
}
