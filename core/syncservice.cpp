#include "core/syncservice.h"

#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/corelogging.h"
#include "core/networkstatus.h"
#include "core/prefetchplan.h"
#include "core/schoolstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Whether a call's outcome came from the server rather than from the offline cache.
bool reachedServer(const ApiResult &result)
{
    return result ? !result.value().fromOfflineCache : result.error().reply.has_value();
}

void logSyncDownFailure(const ApiFailure &failure)
{
    qCWarning(lcSyncService).noquote()
        << "[SyncService] Sync down encountered network/offline issue:" << failure.message;
}

void logNoServerReached()
{
    qCInfo(lcSyncService) << "[SyncService] Sync down reached no server; the last sync time is kept";
}

QueryParams limitOf(int count)
{
    return { { QStringLiteral("limit"), count } };
}

} // namespace

SyncService::SyncService(ApiClient &api, AuthStore &auth, SchoolStore &school, MutationQueue &queue,
                         NetworkStatus &network, SyncIntervals intervals, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_auth(auth)
    , m_school(school)
    , m_queue(queue)
    , m_network(network)
    , m_checkTimer(new QTimer(this))
    , m_fullSyncTimer(new QTimer(this))
{
    m_checkTimer->setInterval(intervals.checkMs);
    m_fullSyncTimer->setInterval(intervals.fullSyncMs);
    connect(m_checkTimer, &QTimer::timeout, this, [this] { check(); });
    connect(m_fullSyncTimer, &QTimer::timeout, this, &SyncService::onFullSyncDue);
}

QString SyncService::lastSyncTimeText(const QTime &time, const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Two digits for the hour whatever the locale writes ("h:mm AP" becomes "hh:mm AP").
    static const QRegularExpression singleHour(QStringLiteral("(?<![hH])([hH])(?![hH])"));
    format.replace(singleHour, QStringLiteral("\\1\\1"));
    static const QRegularExpression singleMinute(QStringLiteral("(?<!m)m(?!m)"));
    format.replace(singleMinute, QStringLiteral("mm"));
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    format.remove(seconds);
    return locale.toString(time, format);
}

QString SyncService::role() const
{
    return m_auth.user() ? m_auth.user()->value(QLatin1String("staffType")).toString().toLower() : QString();
}

bool SyncService::canSyncDown() const
{
    return m_auth.isAuthenticated() && m_auth.user()
        && !m_auth.user()->value(QLatin1String("passwordUpdateRequired")).toBool();
}

QCoro::Task<bool> SyncService::probeServer()
{
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto probing = m_api.refreshClient().get(u"/test"_s, {}, probeTimeoutMs);
    const ApiResult result = co_await probing;
    co_return result.ok() || result.error().reply.has_value();
}

QCoro::Task<QueuePassCounts> SyncService::syncUp()
{
    co_return co_await m_queue.processQueue(m_api);
}

QCoro::Task<bool> SyncService::syncDown()
{
    if (!canSyncDown())
        co_return false;
    QPointer<SyncService> self(this);
    const QString role = this->role();
    // The overview leads the lanes. Its failure ends the pass: no lane starts another
    // request, and the pass reports no sync.
    bool overviewFailed = false;
    QList<Step> steps;
    if (PrefetchPlan::overviewRoles().contains(role))
        steps.append([this, &overviewFailed] { return refreshOverview(overviewFailed); });
    if (PrefetchPlan::headRoles().contains(role))
        steps.append([this] { return refreshSchool(); });
    steps.append([this] { return refreshAcademicPeriod(); });
    steps.append([this] { return refreshClasses(); });
    steps += prefetchSteps(role);
    auto running = runInLanes(std::move(steps), overviewFailed);
    const bool reached = co_await running;
    if (!self)
        co_return false;
    if (overviewFailed) {
        Q_EMIT syncDownFinished(false);
        co_return false;
    }

    // A pass answered only by the offline cache refreshed the context, but it is no sync.
    if (!reached) {
        logNoServerReached();
        Q_EMIT syncDownFinished(false);
        co_return false;
    }
    m_school.setLastSyncTime(lastSyncTimeText(QTime::currentTime(), QLocale()));
    Q_EMIT syncDownFinished(true);
    co_return true;
}

QCoro::Task<> SyncService::prefetchAll(QString role)
{
    const bool neverStop = false;
    auto running = runInLanes(prefetchSteps(role), neverStop);
    co_await running;
}

QList<SyncService::Step> SyncService::prefetchSteps(const QString &role)
{
    QList<Step> steps;
    for (const PrefetchPlan::Entry &entry : PrefetchPlan::entriesFor(role))
        steps.append([this, entry] { return prefetch(entry.path, entry.params); });
    return steps;
}

QCoro::Task<bool> SyncService::runInLanes(QList<Step> steps, const bool &stop)
{
    qsizetype next = 0;
    std::vector<QCoro::Task<bool>> lanes;
    for (qsizetype lane = 0; lane < std::min<qsizetype>(prefetchBatchSize, steps.size()); ++lane)
        lanes.push_back(runLane(steps, next, stop));
    // The lanes already run; waiting on each in turn waits until all have finished.
    bool reached = false;
    for (QCoro::Task<bool> &lane : lanes) {
        const bool laneReached = co_await lane;
        reached = reached || laneReached;
    }
    co_return reached;
}

QCoro::Task<bool> SyncService::runLane(const QList<Step> &steps, qsizetype &next, const bool &stop)
{
    QPointer<SyncService> self(this);
    bool reached = false;
    while (!stop && next < steps.size()) {
        auto step = steps.at(next++)();
        const bool stepReached = co_await step;
        if (!self)
            co_return reached;
        reached = reached || stepReached;
    }
    co_return reached;
}

QCoro::Task<bool> SyncService::prefetch(QString path, QueryParams params)
{
    // Only kept for later: a list is parsed if and when it is first read from the cache.
    RequestOptions options { std::move(params) };
    options.parseReply = false;
    auto reading = m_api.get(path, std::move(options));
    const ApiResult result = co_await reading;
    co_return reachedServer(result);
}

QCoro::Task<bool> SyncService::refreshOverview(bool &failed)
{
    QPointer<SyncService> self(this);
    auto reading = m_api.get(u"/schools/dashboard/overview"_s);
    const ApiResult overview = co_await reading;
    if (!self)
        co_return false;
    if (!overview) {
        logSyncDownFailure(overview.error());
        failed = true;
        co_return false;
    }
    const QJsonObject body = overview.value().data.toObject();
    if (body.contains(QLatin1String("data")))
        m_school.setDashboardOverview(body.value(QLatin1String("data")).toObject());
    else if (body.contains(QLatin1String("summary")))
        m_school.setDashboardOverview(body);
    co_return reachedServer(overview);
}

QCoro::Task<bool> SyncService::refreshSchool()
{
    QPointer<SyncService> self(this);
    auto reading = m_api.get(u"/schools/director/school"_s);
    const ApiResult school = co_await reading;
    if (!self)
        co_return false;
    if (school && school.value().payload().isObject())
        m_school.setSchool(school.value().payload().toObject());
    co_return reachedServer(school);
}

QCoro::Task<bool> SyncService::refreshAcademicPeriod()
{
    QPointer<SyncService> self(this);
    auto reading = m_api.get(u"/staff/last-term-session"_s);
    const ApiResult period = co_await reading;
    if (!self)
        co_return false;
    if (period) {
        const QJsonObject value = period.value().payload().toObject();
        if (value.contains(QLatin1String("session")) && value.contains(QLatin1String("term")))
            m_school.setAcademicPeriod(value.value(QLatin1String("session")).toString(),
                                       value.value(QLatin1String("term")).toString());
    }
    co_return reachedServer(period);
}

QCoro::Task<bool> SyncService::refreshClasses()
{
    QPointer<SyncService> self(this);
    auto reading = m_api.get(u"/class"_s, { limitOf(200) });
    const ApiResult classes = co_await reading;
    if (!self)
        co_return false;
    if (classes && classes.value().payload().isArray()) {
        const QJsonArray flat = PrefetchPlan::flattenClasses(classes.value().payload());
        if (!flat.isEmpty())
            m_school.setClasses(flat);
    }
    co_return reachedServer(classes);
}

QCoro::Task<> SyncService::reconnect()
{
    QPointer<SyncService> self(this);
    m_school.setOfflineMode(false);
    co_await syncUp();
    if (!self)
        co_return;
    co_await syncDown();
}

void SyncService::startWatcher()
{
    if (m_watching)
        return;
    m_watching = true;
    connect(&m_network, &NetworkStatus::onlineChanged, this, &SyncService::onNetworkChanged,
            Qt::UniqueConnection);
    m_network.start();
    m_checkTimer->start();
    m_fullSyncTimer->start();
    check();
}

void SyncService::stopWatcher()
{
    m_watching = false;
    disconnect(&m_network, &NetworkStatus::onlineChanged, this, &SyncService::onNetworkChanged);
    m_checkTimer->stop();
    m_fullSyncTimer->stop();
}

bool SyncService::isWatching() const
{
    return m_watching;
}

void SyncService::onNetworkChanged(bool online)
{
    if (online)
        check();
    else
        m_school.setOfflineMode(true);
}

void SyncService::onFullSyncDue()
{
    if (!m_school.isOfflineMode() && m_auth.isAuthenticated())
        syncDown();
}

QCoro::Task<> SyncService::check()
{
    if (m_busy || !m_auth.isAuthenticated())
        co_return;
    QPointer<SyncService> self(this);
    m_busy = true;
    co_await runCheck();
    if (self)
        m_busy = false;
}

QCoro::Task<> SyncService::runCheck()
{
    QPointer<SyncService> self(this);
    const bool flaggedOffline = m_school.isOfflineMode();
    bool reachable = false;
    if (m_network.isOnline()) {
        reachable = co_await probeServer();
        if (!self)
            co_return;
    }
    if (reachable && flaggedOffline)
        co_await reconnect();
    else if (!reachable && !flaggedOffline)
        m_school.setOfflineMode(true);
    else if (reachable && m_queue.getPendingCount() > 0)
        co_await syncUp();
}
