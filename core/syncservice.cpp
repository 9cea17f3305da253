#include "syncservice.h"

#include "apiclient.h"
#include "authstore.h"
#include "corelogging.h"
#include "networkstatus.h"
#include "prefetchplan.h"
#include "schoolstore.h"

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
    bool reached = false;

    if (PrefetchPlan::overviewRoles().contains(role)) {
        const ApiResult overview = co_await m_api.get(u"/schools/dashboard/overview"_s);
        if (!self)
            co_return false;
        if (!overview) {
            logSyncDownFailure(overview.error());
            Q_EMIT syncDownFinished(false);
            co_return false;
        }
        reached = reached || reachedServer(overview);
        const QJsonObject body = overview.value().data.toObject();
        if (body.contains(QLatin1String("data")))
            m_school.setDashboardOverview(body.value(QLatin1String("data")).toObject());
        else if (body.contains(QLatin1String("summary")))
            m_school.setDashboardOverview(body);
    }

    if (PrefetchPlan::headRoles().contains(role)) {
        const ApiResult school = co_await m_api.get(u"/schools/director/school"_s);
        if (!self)
            co_return false;
        reached = reached || reachedServer(school);
        if (school && school.value().payload().isObject())
            m_school.setSchool(school.value().payload().toObject());
    }

    const ApiResult period = co_await m_api.get(u"/staff/last-term-session"_s);
    if (!self)
        co_return false;
    reached = reached || reachedServer(period);
    if (period) {
        const QJsonObject value = period.value().payload().toObject();
        if (value.contains(QLatin1String("session")) && value.contains(QLatin1String("term")))
            m_school.setAcademicPeriod(value.value(QLatin1String("session")).toString(),
                                       value.value(QLatin1String("term")).toString());
    }

    auto readingClasses = m_api.get(u"/class"_s, { limitOf(200) });
    const ApiResult classes = co_await readingClasses;
    if (!self)
        co_return false;
    reached = reached || reachedServer(classes);
    if (classes && classes.value().payload().isArray()) {
        const QJsonArray flat = PrefetchPlan::flattenClasses(classes.value().payload());
        if (!flat.isEmpty())
            m_school.setClasses(flat);
    }

    const bool prefetchReached = co_await prefetchBatches(role);
    if (!self)
        co_return false;

    // A pass answered only by the offline cache refreshed the context, but it is no sync.
    if (!reached && !prefetchReached) {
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
    co_await prefetchBatches(std::move(role));
}

QCoro::Task<bool> SyncService::prefetchBatches(QString role)
{
    const QList<PrefetchPlan::Entry> entries = PrefetchPlan::entriesFor(role);
    bool reached = false;
    for (qsizetype start = 0; start < entries.size(); start += prefetchBatchSize) {
        std::vector<QCoro::Task<ApiResult>> batch;
        for (qsizetype index = start; index < std::min(entries.size(), start + prefetchBatchSize); ++index)
            batch.push_back(m_api.get(entries.at(index).path, { entries.at(index).params }));
        // The requests already run; waiting on each in turn waits until all have settled.
        for (QCoro::Task<ApiResult> &request : batch) {
            const ApiResult result = co_await request;
            reached = reached || reachedServer(result);
        }
    }
    co_return reached;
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
