#include "core/offlinecache.h"

#include "core/apitypes.h"
#include "core/corelogging.h"
#include "core/datafolder.h"
#include "core/localsettingsstore.h"
#include "core/offlinedatabase.h"
#include "core/serialworker.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString legacyPrefix = QStringLiteral("quillory-cache:");

const QLatin1String dataField("data");
const QLatin1String cachedAtField("cachedAt");
const QLatin1String endpointField("endpoint");

// QJsonDocument reads and writes only an object or an array at the top, and data may
// be any JSON value, so any other value travels as the one element of an array.
std::optional<QByteArray> textOf(const QJsonValue &data)
{
    if (data.isUndefined())
        return std::nullopt;
    if (data.isObject())
        return QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact);
    if (data.isArray())
        return QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray { data }).toJson(QJsonDocument::Compact);
    return wrapped.sliced(1, wrapped.size() - 2);
}

std::optional<QJsonValue> valueOf(const QByteArray &text)
{
    const bool container = text.startsWith('{') || text.startsWith('[');
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(container ? text : QByteArray('[' + text + ']'), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isObject())
        return document.object();
    const QJsonArray array = document.array();
    if (container)
        return array;
    if (array.size() != 1)
        return std::nullopt;
    return array.first();
}

// Legacy copies in the local settings are whole records: {"cachedAt","data","endpoint"}.
std::optional<CacheEntry> entryOfRecord(const QByteArray &text)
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

void logKeptOverUnreadable(const QString &key)
{
    qCWarning(lcOfflineCache).noquote()
        << "[offlineCache] Keeping the stored list or record of" << key << "over a reply that held neither";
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
    return DataFolder::path() + QStringLiteral("/quillory-offline.db");
}

QCoro::Task<> OfflineCache::hydrate()
{
    if (!m_worker)
        co_return;
    QPointer<OfflineCache> self(this);
    auto stored = std::make_shared<std::vector<OfflineDatabase::Row>>();
    // Awaited by name: g++ 12 destroys temporaries inside a co_await expression twice.
    auto reading = m_worker->run(this, [this, stored] { *stored = m_database->readAll(); });
    co_await reading;
    if (!self)
        co_return;
    takeStoredEntries(std::move(*stored));
    migrateLegacyCopies();
    // From now on the worker only copies puts to disk, which can wait: a sync down
    // then has the processors to itself and the writes follow when it is done.
    m_worker->setPriority(QThread::IdlePriority);
}

void OfflineCache::takeStoredEntries(std::vector<OfflineDatabase::Row> stored)
{
    // An entry stored without data holds no value and has nothing to parse; any other
    // replaces the undefined value when it is first read.
    for (auto &[key, entry] : stored)
        set({ std::move(key), std::move(entry.cachedAt), std::move(entry.endpoint),
              QJsonValue(QJsonValue::Undefined), std::move(entry.data) });
}

void OfflineCache::migrateLegacyCopies()
{
    for (const QString &legacyKey : m_settings->keysWithPrefix(legacyPrefix)) {
        const QString text = m_settings->value(legacyKey).value_or(QString());
        m_settings->remove(legacyKey);
        const QString key = legacyKey.mid(legacyPrefix.size());
        if (text.isEmpty() || m_indexByKey.contains(key))
            continue;
        const std::optional<CacheEntry> entry = entryOfRecord(text.toUtf8());
        if (!entry) {
            warnUnreadableLegacyCopy(legacyKey);
            return;
        }
        set({ key, entry->cachedAt, entry->endpoint, entry->data, std::nullopt });
        writeInBackground(key, *entry);
    }
}

bool OfflineCache::Slot::holdsListOrRecord() const
{
    if (unparsedData)
        return startsAsListOrRecord(*unparsedData);
    return data.isArray() || data.isObject();
}

void OfflineCache::put(const QString &key, const QJsonValue &data, const QString &path,
                       const QByteArray &dataText)
{
    CacheEntry entry { data, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), endpointOf(path) };
    // Data left unparsed (undefined, with its text) is parsed on the first read, as after hydrate.
    const bool unparsed = data.isUndefined() && !dataText.isEmpty();
    Slot slot { key,
                entry.cachedAt,
                entry.endpoint,
                entry.data,
                unparsed ? std::optional<QByteArray>(dataText) : std::nullopt,
                nullptr,
                ++m_putCount };

    const auto found = m_indexByKey.constFind(key);
    Slot *current = found == m_indexByKey.constEnd() ? nullptr : &m_entries[*found];
    if (current && current->holdsListOrRecord() && !slot.holdsListOrRecord()) {
        logKeptOverUnreadable(key);
        return;
    }
    if (!unparsed) {
        set(std::move(slot));
        writeInBackground(key, entry, dataText);
        return;
    }
    // A copy still being checked hands on the one it replaced: that is the last one known good.
    if (current)
        slot.replaced = current->replaced ? current->replaced : std::make_shared<Slot>(std::move(*current));
    set(std::move(slot));
    checkAndWriteInBackground(key, entry, dataText, m_putCount);
}

void OfflineCache::set(Slot slot)
{
    const auto found = m_indexByKey.constFind(slot.key);
    if (found != m_indexByKey.constEnd()) {
        m_entries[*found] = std::move(slot);
        return;
    }
    m_indexByKey.insert(slot.key, m_entries.size());
    m_entries.push_back(std::move(slot));
}

void OfflineCache::writeInBackground(const QString &key, const CacheEntry &entry, const QByteArray &dataText)
{
    if (!m_worker)
        return;
    // The copy of the entry shares its data with memory; serialising it on the
    // worker keeps large lists off the UI thread.
    m_worker->post([this, key, entry, dataText] {
        const std::optional<QByteArray> text = dataText.isEmpty() ? textOf(entry.data) : dataText;
        m_database->write(key, { entry.cachedAt, entry.endpoint, text });
    });
}

void OfflineCache::checkAndWriteInBackground(const QString &key, const CacheEntry &entry,
                                             const QByteArray &dataText, quint64 putNumber)
{
    if (!m_worker)
        return;
    m_worker->post([this, key, entry, dataText, putNumber] {
        const bool readable = valueOf(dataText).has_value();
        if (readable)
            m_database->write(key, { entry.cachedAt, entry.endpoint, dataText });
        // Queued to the cache's own thread; dropped unheard if the cache is gone by then.
        QMetaObject::invokeMethod(
            this, [this, key, putNumber, readable] { onTextChecked(key, putNumber, readable); },
            Qt::QueuedConnection);
    });
}

void OfflineCache::onTextChecked(const QString &key, quint64 putNumber, bool readable)
{
    const auto found = m_indexByKey.constFind(key);
    if (found == m_indexByKey.constEnd() || m_entries[*found].putNumber != putNumber)
        return;
    Slot &slot = m_entries[*found];
    if (readable) {
        slot.replaced.reset();
        return;
    }
    // Not read yet, or it would have been found out and replaced already.
    warnUnreadableRecord(key);
    if (slot.replaced)
        slot = std::move(*slot.replaced);
    else
        drop(*found);
}

std::optional<CacheEntry> OfflineCache::readAt(size_t index) const
{
    Slot &slot = m_entries[index];
    if (slot.unparsedData) {
        std::optional<QJsonValue> data = valueOf(*slot.unparsedData);
        if (!data) {
            warnUnreadableRecord(slot.key);
            if (!slot.replaced) {
                drop(index);
                return std::nullopt;
            }
            // The one it replaced is what the database still holds.
            Slot replaced = std::move(*slot.replaced);
            slot = std::move(replaced);
            return readAt(index);
        }
        slot.data = std::move(*data);
        slot.unparsedData.reset();
        slot.replaced.reset();
    }
    return CacheEntry { slot.data, slot.cachedAt, slot.endpoint };
}

void OfflineCache::drop(size_t index) const
{
    m_indexByKey.remove(m_entries[index].key);
    m_entries.erase(m_entries.begin() + qsizetype(index));
    for (size_t later = index; later < m_entries.size(); ++later)
        m_indexByKey[m_entries[later].key] = later;
}

std::optional<CacheEntry> OfflineCache::get(const QString &key) const
{
    const auto found = m_indexByKey.constFind(key);
    if (found == m_indexByKey.constEnd())
        return std::nullopt;
    return readAt(*found);
}

std::optional<CacheEntry> OfflineCache::latestForPath(const QString &path) const
{
    const QString endpoint = endpointOf(path);
    // A winner whose stored data proves unreadable is dropped, and the search runs again
    // over the rest, as if it had never been stored.
    for (;;) {
        std::optional<size_t> latest;
        for (size_t index = 0; index < m_entries.size(); ++index) {
            const Slot &slot = m_entries[index];
            if (slot.endpoint == endpoint && (!latest || slot.cachedAt > m_entries[*latest].cachedAt))
                latest = index;
        }
        if (!latest)
            return std::nullopt;
        if (std::optional<CacheEntry> entry = readAt(*latest))
            return entry;
    }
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
