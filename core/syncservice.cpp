#include "core/syncservice.h"

#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/corelogging.h"
#include "core/networkstatus.h"
#include "core/prefetchplan.h"
#include "core/replylimits.h"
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
    // An error that carries a reply counts as reached, since the server did answer; a success
    // served from the cache does not.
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
    // The intervals are only set here; neither timer runs until startWatcher.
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
    // The lookarounds match a lone h or H, so "hh" is not doubled again. "h:mm:ss AP" becomes
    // "hh:mm:ss AP" here and "hh:mm AP" once the seconds go, which gives "09:05 AM" for five past
    // nine.
    format.replace(singleHour, QStringLiteral("\\1\\1"));
    static const QRegularExpression singleMinute(QStringLiteral("(?<!m)m(?!m)"));
    format.replace(singleMinute, QStringLiteral("mm"));
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    format.remove(seconds);
    return locale.toString(time, format);
}

QString SyncService::role() const
{
    // Lower case, because the role is compared with the lists in PrefetchPlan; empty while no user
    // is known.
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
    // A reply with an error status still proves that the server can be reached; a timeout without
    // a reply does not.
    co_return result.ok() || result.error().reply.has_value();
}

QCoro::Task<QueuePassCounts> SyncService::syncUp()
{
    QPointer<SyncService> self(this);
    auto pass = m_queue.processQueue(m_api);
    const QueuePassCounts counts = co_await pass;
    // The dashboard's figures follow what the replayed writes changed at once, not at the next full sync.
    if (self && counts.success > 0 && PrefetchPlan::overviewRoles().contains(role())) {
        // Required by refreshOverview but not read here: a failed refresh does not change the
        // counts of the pass.
        bool failed = false;
        auto overview = refreshOverview(failed);
        co_await overview;
    }
    co_return counts;
}

QCoro::Task<bool> SyncService::syncDown()
{
    // Refused before any request, and without syncDownFinished, because no pass has begun.
    if (!canSyncDown())
        co_return false;
    QPointer<SyncService> self(this);
    const QString role = this->role();
    // One step after another, so that a refused overview ends the pass before
    // anything else is asked or changed.
    bool reached = false;
    if (PrefetchPlan::overviewRoles().contains(role)) {
        bool overviewFailed = false;
        auto overview = refreshOverview(overviewFailed);
        reached = co_await overview;
        if (!self)
            co_return false;
        // Failed means no overview from the server or the cache. A cached one lets the pass go on
        // with reached still false.
        if (overviewFailed) {
            Q_EMIT syncDownFinished(false);
            co_return false;
        }
    }
    if (PrefetchPlan::headRoles().contains(role)) {
        auto school = refreshSchool();
        const bool schoolReached = co_await school;
        if (!self)
            co_return false;
        reached = reached || schoolReached;
    }
    auto period = refreshAcademicPeriod();
    const bool periodReached = co_await period;
    if (!self)
        co_return false;
    auto classes = refreshClasses();
    const bool classesReached = co_await classes;
    if (!self)
        co_return false;
    auto prefetching = prefetchInBatches(role);
    const bool prefetchReached = co_await prefetching;
    if (!self)
        co_return false;
    // The results were awaited into variables first, so the short-circuit of || cannot skip a
    // step. One answer from the server is enough: a cached overview and a live class list make a
    // successful pass.
    reached = reached || periodReached || classesReached || prefetchReached;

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
    auto prefetching = prefetchInBatches(std::move(role));
    co_await prefetching;
}

QCoro::Task<bool> SyncService::prefetchInBatches(QString role)
{
    QPointer<SyncService> self(this);
    const QList<PrefetchPlan::Entry> entries = PrefetchPlan::entriesFor(role);
    bool reached = false;
    for (qsizetype first = 0; first < entries.size(); first += prefetchBatchSize) {
        // A task starts running when it is made: the whole batch is on its way before the first wait.
        std::vector<QCoro::Task<bool>> batch;
        for (const PrefetchPlan::Entry &entry : entries.mid(first, prefetchBatchSize))
            batch.push_back(prefetch(entry));
        for (QCoro::Task<bool> &request : batch) {
            const bool requestReached = co_await request;
            reached = reached || requestReached;
        }
        if (!self)
            co_return reached;
    }
    co_return reached;
}

QCoro::Task<bool> SyncService::prefetch(PrefetchPlan::Entry entry)
{
    QPointer<SyncService> self(this);
    // Only kept for later: a list is parsed if and when it is first read from the cache. The
    // first page of a paged list is the exception, since its total says how many pages follow.
    RequestOptions options { entry.params };
    options.parseReply = entry.paged;
    options.maxReplyBytes = ReplyLimits::listReplyBytes;
    auto reading = m_api.get(entry.path, std::move(options));
    const ApiResult first = co_await reading;
    const bool reached = reachedServer(first);
    // Pages answered by the cache would only be stored again.
    if (!self || !entry.paged || !first || first.value().fromOfflineCache)
        co_return reached;
    const int pages = PrefetchPlan::pageCount(first.value().data, entry.params);
    // One after another, so the prefetch still has no more than its batch out at a time.
    for (int page = 2; page <= pages; ++page) {
        RequestOptions later { PrefetchPlan::pageParams(entry.params, page) };
        later.parseReply = false;
        later.maxReplyBytes = ReplyLimits::listReplyBytes;
        auto nextReading = m_api.get(entry.path, std::move(later));
        const ApiResult next = co_await nextReading;
        // The pages after a failed one are left to the screen, which says which students it lacks.
        if (!self || !next || next.value().fromOfflineCache)
            break;
    }
    co_return reached;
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
    // Two shapes are accepted: the overview wrapped in "data", or the bare object, known by its
    // "summary". With neither, the stored overview stays and the step does not count as failed.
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
    // On an error or an unexpected payload the stored school stays as it was, and the pass goes
    // on.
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
        const QString session = value.value(QLatin1String("session")).toString();
        // An empty session leaves the stored period alone; a session with an empty term is stored
        // with nullopt.
        const QString term = value.value(QLatin1String("term")).toString();
        // A session without a term has none of its terms under way yet; the old term must not come back.
        if (!session.isEmpty())
            m_school.setAcademicPeriod(session, term.isEmpty() ? std::nullopt : std::optional(term));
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
        // An empty result does not overwrite the classes already held.
        if (!flat.isEmpty())
            m_school.setClasses(flat);
    }
    co_return reachedServer(classes);
}

QCoro::Task<> SyncService::reconnect()
{
    QPointer<SyncService> self(this);
    // The flag is cleared before the replay, so the store counts as online while the queue and the
    // sync down run. ApiClient::networkFailed, once wired to the store, can set it again.
    m_school.setOfflineMode(false);
    // Only the pass: the sync down after it reads the overview anyway.
    auto pass = m_queue.processQueue(m_api);
    co_await pass;
    if (!self)
        co_return;
    co_await syncDown();
}

void SyncService::startWatcher()
{
    // A second call while watching changes nothing, so the timers are not restarted.
    if (m_watching)
        return;
    m_watching = true;
    connect(&m_network, &NetworkStatus::onlineChanged, this, &SyncService::onNetworkChanged,
            Qt::UniqueConnection);
    // The network status starts before the first check, which reads isOnline(). That check runs at
    // once instead of waiting for the first timer tick.
    m_network.start();
    m_checkTimer->start();
    m_fullSyncTimer->start();
    check();
}

void SyncService::stopWatcher()
{
    // Stops new checks from being triggered; one already under way runs to its end.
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
    // Coming online only prompts a check, since a network does not prove that the server answers.
    // Losing the network sets the flag without a probe.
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
    // A check that finds another under way is dropped, not queued; the next tick tries again.
    // m_busy covers the whole of runCheck, including a reconnect that takes longer than the
    // interval.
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
    // Read before the probe, because the flag may change during the wait and the choice below
    // needs the state the check began with.
    const bool flaggedOffline = m_school.isOfflineMode();
    bool reachable = false;
    // Without a network the probe is skipped and the server counts as unreachable.
    if (m_network.isOnline()) {
        reachable = co_await probeServer();
        if (!self)
            co_return;
    }
    // Reachable after being offline runs the full reconnect; unreachable while marked online sets
    // the flag; reachable and already online replays the queue if writes are pending. Unreachable
    // and already offline needs nothing.
    if (reachable && flaggedOffline)
        co_await reconnect();
    else if (!reachable && !flaggedOffline)
        m_school.setOfflineMode(true);
    else if (reachable && m_queue.getPendingCount() > 0)
        co_await syncUp();
}
