#include "offlinecache.h"

#include "corelogging.h"
#include "localsettingsstore.h"
#include "offlinedatabase.h"
#include "serialworker.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString legacyPrefix = QStringLiteral("quillory-cache:");

const QLatin1String dataField("data");
const QLatin1String cachedAtField("cachedAt");
const QLatin1String endpointField("endpoint");

QByteArray recordOf(const CacheEntry &entry)
{
    const QJsonObject record { { dataField, entry.data },
                               { cachedAtField, entry.cachedAt },
                               { endpointField, entry.endpoint } };
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

std::optional<CacheEntry> entryOf(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject record = document.object();
    return CacheEntry { record.value(dataField), record.value(cachedAtField).toString(),
                        record.value(endpointField).toString() };
}

void warnUnreadableRecord(const QString &key)
{
    qCWarning(lcOfflineCache).noquote() << "[offlineCache] Skipping the unreadable stored entry" << key;
}

void warnUnreadableLegacyCopy(const QString &key)
{
    qCWarning(lcOfflineCache).noquote() << "[offlineCache] Dropping the unreadable legacy copy" << key
                                        << "and leaving the rest for the next start";
}

} // namespace

QString endpointOf(const QString &path)
{
    const qsizetype question = path.indexOf(QLatin1Char('?'));
    return question < 0 ? path : path.left(question);
}

OfflineCache::OfflineCache(QObject *parent)
    : QObject(parent)
{ }

OfflineCache::OfflineCache(LocalSettingsStore &settings, const QString &databasePath, QObject *parent)
    : QObject(parent)
    , m_settings(&settings)
    , m_worker(std::make_unique<SerialWorker>(QStringLiteral("offline cache")))
{
    // Opened first on the worker, so every later piece of work finds it open (or unavailable).
    m_worker->post([this, databasePath] {
        m_database = std::make_unique<OfflineDatabase>(databasePath);
        m_database->open();
    });
}

OfflineCache::~OfflineCache()
{
    if (!m_worker)
        return;
    m_worker->post([this] { m_database.reset(); });
    m_worker.reset();
}

QString OfflineCache::defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/quillory-offline.db");
}

QCoro::Task<> OfflineCache::hydrate()
{
    if (!m_worker)
        co_return;
    QPointer<OfflineCache> self(this);
    auto stored = std::make_shared<StoredEntries>();
    // Parsing dominates loading, so it happens here and the UI thread only files the
    // entries. Each record's text is released as soon as it is parsed, so the values
    // parsed next take memory the worker has already touched: first touches of fresh
    // pages cost as much as the parsing. For the same reason one thread parses them
    // all; helper threads would each allocate from untouched memory of their own and
    // measured slower than this thread alone.
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto reading = m_worker->run(this, [this, stored] {
        std::vector<OfflineDatabase::Row> rows = m_database->readAll();
        stored->reserve(rows.size());
        for (auto &[key, record] : rows)
            stored->emplace_back(std::move(key), entryOf(std::exchange(record, {})));
    });
    co_await reading;
    if (!self)
        co_return;
    takeStoredEntries(std::move(*stored));
    migrateLegacyCopies();
}

void OfflineCache::takeStoredEntries(StoredEntries stored)
{
    for (auto &[key, entry] : stored) {
        if (entry)
            set(key, std::move(*entry));
        else
            warnUnreadableRecord(key);
    }
}

void OfflineCache::migrateLegacyCopies()
{
    for (const QString &legacyKey : m_settings->keysWithPrefix(legacyPrefix)) {
        const QString text = m_settings->value(legacyKey).value_or(QString());
        m_settings->remove(legacyKey);
        const QString key = legacyKey.mid(legacyPrefix.size());
        if (text.isEmpty() || m_indexByKey.contains(key))
            continue;
        std::optional<CacheEntry> entry = entryOf(text.toUtf8());
        if (!entry) {
            warnUnreadableLegacyCopy(legacyKey);
            return;
        }
        set(key, *entry);
        writeInBackground(key, *entry);
    }
}

void OfflineCache::put(const QString &key, const QJsonValue &data, const QString &path)
{
    CacheEntry entry { data, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), endpointOf(path) };
    set(key, entry);
    writeInBackground(key, entry);
}

void OfflineCache::set(const QString &key, CacheEntry entry)
{
    const auto found = m_indexByKey.constFind(key);
    if (found != m_indexByKey.constEnd()) {
        m_entries[*found].entry = std::move(entry);
        return;
    }
    m_indexByKey.insert(key, m_entries.size());
    m_entries.push_back({ key, std::move(entry) });
}

void OfflineCache::writeInBackground(const QString &key, const CacheEntry &entry)
{
    if (!m_worker)
        return;
    // The copy of the entry shares its data with memory; serialising it on the
    // worker keeps large lists off the UI thread.
    m_worker->post([this, key, entry] { m_database->write(key, recordOf(entry)); });
}

std::optional<CacheEntry> OfflineCache::get(const QString &key) const
{
    const auto found = m_indexByKey.constFind(key);
    if (found == m_indexByKey.constEnd())
        return std::nullopt;
    return m_entries[*found].entry;
}

std::optional<CacheEntry> OfflineCache::latestForPath(const QString &path) const
{
    const QString endpoint = endpointOf(path);
    const CacheEntry *latest = nullptr;
    for (const Slot &slot : m_entries) {
        if (slot.entry.endpoint == endpoint && (!latest || slot.entry.cachedAt > latest->cachedAt))
            latest = &slot.entry;
    }
    if (!latest)
        return std::nullopt;
    return *latest;
}

QCoro::Task<> OfflineCache::clear()
{
    m_entries.clear();
    m_indexByKey.clear();
    if (!m_worker)
        co_return;
    QPointer<OfflineCache> self(this);
    auto clearing = m_worker->run(this, [this] { m_database->clear(); });
    co_await clearing;
    if (!self)
        co_return;
    for (const QString &legacyKey : m_settings->keysWithPrefix(legacyPrefix))
        m_settings->remove(legacyKey);
}
