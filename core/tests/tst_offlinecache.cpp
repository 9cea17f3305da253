/*
 * Runs the offline cache on real files in a temporary folder and checks what is still there after
 * the stores are destroyed and opened again. Each test starts from a new folder with a Storage on
 * it; restart() swaps that Storage for a new one and hydrates its cache. State is prepared through
 * an API client and a scripted server, through the cache itself, or by writing into the settings
 * or the database file. Tests that write into the database file release m_storage first, and
 * expected warnings are announced before the step that logs them.
 */
#include "core/apiclient.h"
#include "core/localsettingsstore.h"
#include "core/offlinecache.h"
#include "core/offlinedatabase.h"
#include "core/requesturl.h"
#include "core/sessiontokens.h"
#include "shell/shellhttpservice.h"
#include "testsupport/scriptedhttpserver.h"

#include "testsupport/waitfor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Qt SQL comes with the core library, which links it privately, so its headers are
// named by module.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

// Builds the JSON text shared by the legacy copies in the settings and the record column of the
// old database layout. Taking cachedAt as an argument lets a test choose the moment, which put()
// does not offer.
QString recordText(const QJsonValue &data, const QString &cachedAt, const QString &endpoint)
{
    const QJsonObject record { { QStringLiteral("data"), data },
                               { QStringLiteral("cachedAt"), cachedAt },
                               { QStringLiteral("endpoint"), endpoint } };
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// The key under which a GET of /term without parameters is cached: the path, a colon and the empty
// parameter object. The legacy copy uses the same key behind the prefix quillory-cache:.
const QString termKey = QStringLiteral("/term:{}");
const QString legacyTermKey = QStringLiteral("quillory-cache:/term:{}");

} // namespace

// The settings store and the cache as the program holds them, on the test's own
// files: destroying one and making another is a restart.
struct Storage
{
    explicit Storage(const QTemporaryDir &folder)
        : settings(folder.filePath(QStringLiteral("quillory-settings.db")))
        , cache(settings, folder.filePath(QStringLiteral("quillory-offline.db")))
    { }

    // Declared before the cache that is built on it, so it is also destroyed after it.
    LocalSettingsStore settings;
    OfflineCache cache;
};

class TestOfflineCache final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void restartWithoutNetworkServesTheSameList();
    void brokenReplyNeverReplacesTheGoodCopy_data();
    void brokenReplyNeverReplacesTheGoodCopy();
    void namedEntryWinsLatestForPath();
    void entriesOfTheSameMillisecondKeepTheFirstInserted();
    void storedEntriesComeBackInKeyOrderPastUnreadableOnes();
    void unreadableNewestGivesWayToTheNextForItsPath();
    void databaseOfTheOldLayoutKeepsItsReadableEntries();
    void legacyCopiesMoveIntoTheDatabase_data();
    void legacyCopiesMoveIntoTheDatabase();
    void unreadableLegacyCopyEndsTheMigration();
    void clearEmptiesMemoryDatabaseAndLegacyCopies();
    void unavailableDatabaseRunsInMemory();

private:
    std::unique_ptr<Storage> restart();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Storage> m_storage;
};

// Runs before each test function and each data row, so no row sees another's files. The cache is
// not hydrated here; a test that needs that does it itself or goes through restart().
void TestOfflineCache::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_storage = std::make_unique<Storage>(*m_folder);
}

void TestOfflineCache::cleanup()
{
    // The stores work on files inside the folder, and QTemporaryDir deletes those when it is
    // destroyed, so the stores go first.
    m_storage.reset();
    m_folder.reset();
}

// Returns a hydrated Storage on the same files, which the caller puts into m_storage.
std::unique_ptr<Storage> TestOfflineCache::restart()
{
    // Without this the old Storage would live until the caller's assignment, and two would hold
    // the same files open at once.
    m_storage.reset();
    auto storage = std::make_unique<Storage>(*m_folder);
    QCoro::waitFor(storage->cache.hydrate());
    return storage;
}

void TestOfflineCache::restartWithoutNetworkServesTheSameList()
{
    ScriptedHttpServer server;
    QVERIFY(server.listen());
    const QJsonArray students { QJsonObject { { QStringLiteral("_id"), QStringLiteral("s1") },
                                              { QStringLiteral("firstName"), QStringLiteral("Ada") } } };
    server.route("GET", "/student",
                 ScriptedResponse { 200,
                                    QJsonDocument(QJsonObject { { QStringLiteral("data"), students } })
                                        .toJson(QJsonDocument::Compact) });
    // Both requests use the same options and therefore the same cache key. That is why the offline
    // answer counts as exact and _offlineApproximate is false.
    const RequestOptions limit500 { { { QStringLiteral("limit"), 500 } } };
    {
        // The client is given m_storage->cache, so it has to be gone before restart() destroys
        // that cache.
        ShellHttpService transport(server.apiBaseUrl());
        SessionTokens tokens;
        ApiClient api(transport, server.apiBaseUrl(), tokens, m_storage->cache);
        QCoro::waitFor(m_storage->cache.hydrate());
        QVERIFY(QuilloryTest::waitFor(api.get(QStringLiteral("/student"), limit500)).ok());
    }
    // From here on only the stored copy can answer.
    server.close();

    m_storage = restart();
    ShellHttpService transport(server.apiBaseUrl());
    SessionTokens tokens;
    ApiClient api(transport, server.apiBaseUrl(), tokens, m_storage->cache);
    const ApiResult offline = QuilloryTest::waitFor(api.get(QStringLiteral("/student"), limit500));

    QVERIFY(offline.ok());
    QCOMPARE(offline.value().statusText, QStringLiteral("OK (Offline Cache)"));
    // payload() gives the list inside the reply's data field, while the offline flag checked next
    // sits beside that field in the reply object.
    QCOMPARE(offline.value().payload(), QJsonValue(students));
    QCOMPARE(offline.value().data.toObject().value(QLatin1String("_offlineApproximate")), QJsonValue(false));
}

// Each row is a reply that must not be cached. The rows with parseReply false ask the client to
// leave the body unparsed, so a bad body has to be kept out without the help of a failed parse in
// the caller's result.
void TestOfflineCache::brokenReplyNeverReplacesTheGoodCopy_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parseReply");
    QTest::newRow("HTML error page with 200")
        << 200 << QByteArray("<html><body>Bad gateway</body></html>") << true;
    QTest::newRow("empty 200") << 200 << QByteArray() << true;
    // This and the next two rows are valid JSON, but neither an object nor a list.
    QTest::newRow("null") << 200 << QByteArray("null") << true;
    QTest::newRow("a number") << 200 << QByteArray("42") << true;
    QTest::newRow("a string") << 200 << QByteArray("\"terms\"") << true;
    QTest::newRow("204") << 204 << QByteArray() << true;
    // The brackets balance, so only the depth is wrong: 10000 levels is more than Qt's JSON parser
    // accepts.
    const QByteArray overNested = QByteArray(10000, '[') + QByteArray(10000, ']');
    QTest::newRow("over-nested") << 200 << overNested << true;
    QTest::newRow("over-nested, left unparsed") << 200 << overNested << false;
    QTest::newRow("truncated JSON, left unparsed") << 200 << QByteArray(R"({"data":[{"_id":"t2")") << false;
    // The brackets and quotes are in order; the bytes 0xff and 0xfe cannot occur in UTF-8.
    QTest::newRow("invalid UTF-8, left unparsed") << 200 << QByteArray("[\"\xff\xfe\"]") << false;
}

// Caches a good reply, lets the same path answer with the broken one, then looks for the good copy
// twice: in memory straight away, and through an offline request after a restart.
void TestOfflineCache::brokenReplyNeverReplacesTheGoodCopy()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, parseReply);
    ScriptedHttpServer server;
    QVERIFY(server.listen());
    const QJsonArray terms { QJsonObject { { QStringLiteral("_id"), QStringLiteral("t1") } } };
    server.route("GET", "/term", ScriptedResponse { 200, QJsonDocument(terms).toJson() });
    RequestOptions options;
    options.parseReply = parseReply;
    {
        ShellHttpService transport(server.apiBaseUrl());
        SessionTokens tokens;
        ApiClient api(transport, server.apiBaseUrl(), tokens, m_storage->cache);
        QCoro::waitFor(m_storage->cache.hydrate());
        // Sent without the row's options, so the good copy is stored the same way for each row.
        QVERIFY(QuilloryTest::waitFor(api.get(QStringLiteral("/term"))).ok());
        ScriptedResponse broken { status, body };
        broken.contentType = "text/html";
        server.route("GET", "/term", broken);
        // The result is left unchecked because some rows may count as a success and others as a
        // failure; only the cached copy matters.
        QuilloryTest::waitFor(api.get(QStringLiteral("/term"), options));
        QCOMPARE(m_storage->cache.get(termKey)->data, QJsonValue(terms));
    }
    server.close();

    m_storage = restart();
    ShellHttpService transport(server.apiBaseUrl());
    SessionTokens tokens;
    ApiClient api(transport, server.apiBaseUrl(), tokens, m_storage->cache);
    const ApiResult offline = QuilloryTest::waitFor(api.get(QStringLiteral("/term")));

    QVERIFY(offline.ok());
    QVERIFY(offline.value().fromOfflineCache);
    QCOMPARE(offline.value().data, QJsonValue(terms));
}

// latestForPath() picks the newest entry whose endpoint has the same path, whatever its key looks
// like. A query is ignored, so /student?limit=50 finds students_list, but the path must match in
// full: /students finds nothing.
void TestOfflineCache::namedEntryWinsLatestForPath()
{
    OfflineCache &cache = m_storage->cache;
    const QJsonObject reply { { QStringLiteral("data"), QJsonArray { 1, 2 } } };
    const QJsonArray bareList { QStringLiteral("named") };
    cache.put(cacheKeyFor(QStringLiteral("/student"), { { QStringLiteral("limit"), 500 } }), reply,
              QStringLiteral("/student"));
    QTest::qWait(5); // "a moment later": the named entry is written in a later millisecond
    cache.put(QStringLiteral("students_list"), bareList, QStringLiteral("/student"));

    QCOMPARE(cache.latestForPath(QStringLiteral("/student?limit=50"))->data, QJsonValue(bareList));
    QCOMPARE(cache.latestForPath(QStringLiteral("/student"))->endpoint, QStringLiteral("/student"));
    QVERIFY(!cache.latestForPath(QStringLiteral("/students")));

    // Written again, the reply keeps its place and, being newer, wins.
    QTest::qWait(5);
    // The endpoint now carries a query of its own and must still count as /student.
    cache.put(cacheKeyFor(QStringLiteral("/student"), { { QStringLiteral("limit"), 500 } }), reply,
              QStringLiteral("/student?limit=500"));
    QCOMPARE(cache.latestForPath(QStringLiteral("/student"))->data, QJsonValue(reply));
}

// Both copies claim the same cachedAt, so time cannot decide between them and the one inserted
// first, from key a, has to win.
void TestOfflineCache::entriesOfTheSameMillisecondKeepTheFirstInserted()
{
    const QString moment = QStringLiteral("2025-03-01T09:15:02.123Z");
    // Planted as legacy copies, which the restart moves into the cache with their cachedAt
    // unchanged.
    m_storage->settings.setValue(QStringLiteral("quillory-cache:a"),
                                 recordText(QStringLiteral("first"), moment, QStringLiteral("/class")));
    m_storage->settings.setValue(QStringLiteral("quillory-cache:b"),
                                 recordText(QStringLiteral("second"), moment, QStringLiteral("/class")));

    m_storage = restart();

    QCOMPARE(m_storage->cache.latestForPath(QStringLiteral("/class"))->data,
             QJsonValue(QStringLiteral("first")));
    QCOMPARE(m_storage->cache.latestForPath(QStringLiteral("/class"))->cachedAt, moment);
}

void TestOfflineCache::storedEntriesComeBackInKeyOrderPastUnreadableOnes()
{
    // Written straight into the database, against key order, all in one millisecond,
    // with the data of a few in the middle damaged.
    m_storage.reset();
    const QString moment = QStringLiteral("2025-03-01T09:15:02.123Z");
    // Padding to two digits makes text order equal to number order: /class:02 sorts before
    // /class:10, which /class:2 would not.
    const auto keyOf
        = [](int entry) { return QStringLiteral("/class:%1").arg(entry, 2, 10, QLatin1Char('0')); };
    // Entries 7, 27 and 47 get a broken object and entry 30 a string without its closing quote.
    // The others hold their own number, so a value found under the wrong key would show.
    const auto dataOf = [](int entry) {
        if (entry == 30)
            return QByteArrayLiteral("\"30");
        if (entry % 20 == 7)
            return QByteArrayLiteral("{not json");
        return QByteArray::number(entry);
    };
    const auto isUnreadable = [](int entry) { return entry % 20 == 7 || entry == 30; };
    {
        // The block closes this database before restart() opens the same file.
        OfflineDatabase database(m_folder->filePath(QStringLiteral("quillory-offline.db")));
        QVERIFY(database.open());
        // Counts down, so /class:59 is written first and /class:00 last. A cache filled in that
        // order would answer with 59 below instead of 0.
        for (int entry = 59; entry >= 0; --entry)
            QVERIFY(database.write(keyOf(entry), { moment, QStringLiteral("/class"), dataOf(entry) }));
    }
    qsizetype readable = 0;
    for (int entry = 0; entry < 60; ++entry) {
        if (!isUnreadable(entry)) {
            ++readable;
        } else {
            // Qt Test fails a test when an announced message does not come, so this demands a
            // warning for each damaged entry as well as allowing it.
            QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("[offlineCache] Skipping the unreadable stored entry ")
                           + keyOf(entry)));
        }
    }

    m_storage = restart();

    // Of entries from the same millisecond the first inserted wins, so this shows they
    // went in by key, not in the order they were written.
    QCOMPARE(m_storage->cache.latestForPath(QStringLiteral("/class"))->data, QJsonValue(0));
    for (int entry = 0; entry < 60; ++entry) {
        const std::optional<CacheEntry> found = m_storage->cache.get(keyOf(entry));
        if (isUnreadable(entry)) {
            QVERIFY2(!found, qPrintable(keyOf(entry)));
            QVERIFY2(!m_storage->cache.get(keyOf(entry)), "an unreadable entry stays gone");
            continue;
        }
        QVERIFY2(found, qPrintable(keyOf(entry)));
        QCOMPARE(found->data, QJsonValue(entry));
        QCOMPARE(found->endpoint, QStringLiteral("/class"));
        QCOMPARE(found->cachedAt, moment);
    }
    // The 60 entries less 7, 27, 30 and 47 leave 56, and the damaged ones must not be counted.
    QCOMPARE(m_storage->cache.size(), readable);
}

// The newer entry for /term, terms_list of 2 March, lacks its closing bracket. The lookup has to
// pass over it and answer with the list of 1 March instead of finding nothing.
void TestOfflineCache::unreadableNewestGivesWayToTheNextForItsPath()
{
    m_storage.reset();
    {
        OfflineDatabase database(m_folder->filePath(QStringLiteral("quillory-offline.db")));
        QVERIFY(database.open());
        QVERIFY(database.write(
            QStringLiteral("/term:{}"),
            { QStringLiteral("2025-03-01T09:00:00.000Z"), QStringLiteral("/term"), "[\"autumn\"]" }));
        QVERIFY(database.write(
            QStringLiteral("terms_list"),
            { QStringLiteral("2025-03-02T09:00:00.000Z"), QStringLiteral("/term"), "[\"spring\"" }));
    }
    QTest::ignoreMessage(QtWarningMsg, "[offlineCache] Skipping the unreadable stored entry terms_list");

    m_storage = restart();

    const std::optional<CacheEntry> latest = m_storage->cache.latestForPath(QStringLiteral("/term"));
    QVERIFY(latest);
    QCOMPARE(latest->data, QJsonValue(QJsonArray { QStringLiteral("autumn") }));
    QCOMPARE(latest->cachedAt, QStringLiteral("2025-03-01T09:00:00.000Z"));
    // The damaged entry no longer counts once the lookup has passed over it.
    QCOMPARE(m_storage->cache.size(), 1);
    QVERIFY(!m_storage->cache.get(QStringLiteral("terms_list")));
}

void TestOfflineCache::databaseOfTheOldLayoutKeepsItsReadableEntries()
{
    // The database a release of the old layout left behind, in place of the one made at init.
    m_storage.reset();
    const QString path = m_folder->filePath(QStringLiteral("quillory-offline.db"));
    // SQLite keeps recent writes in the -wal file and its index in -shm. Left behind, they would
    // belong to the removed database and not to the one created next.
    for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(path + suffix);
    const QJsonObject reply { { QStringLiteral("data"), QJsonArray { QStringLiteral("Ada") } } };
    const QString connection = QStringLiteral("old-layout");
    {
        // The connection and the query must be destroyed before removeDatabase(), since Qt
        // complains about a connection that is still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        QVERIFY(database.open());
        QSqlQuery query(database);
        QVERIFY(query.exec(
            QStringLiteral("CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, record TEXT NOT NULL)")));
        // The old layout is this version number together with a single record column holding the
        // whole JSON text.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 1")));
        // Three of the records can be read, and their data is an object, a string and a number, so
        // each kind has to survive the move. The one for /term is not JSON; the one for /class is
        // valid JSON, but a list where an object is needed.
        const QList<std::pair<QString, QString>> records {
            { QStringLiteral("/student:{}"),
              recordText(reply, QStringLiteral("2025-03-01T09:15:02.123Z"), QStringLiteral("/student")) },
            { QStringLiteral("/term:{}"), QStringLiteral("{not json") },
            { QStringLiteral("school_name"),
              recordText(QStringLiteral("Hillside"), QStringLiteral("2025-03-02T10:00:00.000Z"),
                         QStringLiteral("/school")) },
            { QStringLiteral("student_count"),
              recordText(412.5, QStringLiteral("2025-03-03T11:30:00.000Z"), QStringLiteral("/student")) },
            { QStringLiteral("/class:{}"), QStringLiteral("[1, 2]") },
        };
        for (const auto &[key, record] : records) {
            QVERIFY(query.prepare(QStringLiteral("INSERT INTO entries (key, record) VALUES (?, ?)")));
            query.addBindValue(key);
            query.addBindValue(record);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // Records the old layout could not read never reach the new one.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("unreadable")));

    m_storage = restart();

    QCOMPARE(m_storage->cache.size(), 3);
    const std::optional<CacheEntry> students = m_storage->cache.get(QStringLiteral("/student:{}"));
    QVERIFY(students);
    QCOMPARE(students->data, QJsonValue(reply));
    QCOMPARE(students->cachedAt, QStringLiteral("2025-03-01T09:15:02.123Z"));
    QCOMPARE(students->endpoint, QStringLiteral("/student"));
    const std::optional<CacheEntry> school = m_storage->cache.get(QStringLiteral("school_name"));
    QVERIFY(school);
    QCOMPARE(school->data, QJsonValue(QStringLiteral("Hillside")));
    QCOMPARE(school->cachedAt, QStringLiteral("2025-03-02T10:00:00.000Z"));
    QCOMPARE(school->endpoint, QStringLiteral("/school"));
    // Two entries share the path /student, and student_count of 3 March is newer than the reply of
    // 1 March.
    const std::optional<CacheEntry> count = m_storage->cache.latestForPath(QStringLiteral("/student"));
    QVERIFY(count);
    QCOMPARE(count->data, QJsonValue(412.5));
    QCOMPARE(count->cachedAt, QStringLiteral("2025-03-03T11:30:00.000Z"));
    QVERIFY(!m_storage->cache.get(QStringLiteral("/term:{}")));
    QVERIFY(!m_storage->cache.get(QStringLiteral("/class:{}")));

    // Written again in the new layout, the entries read back the same.
    m_storage->cache.put(QStringLiteral("school_name"), QStringLiteral("Hillside Academy"),
                         QStringLiteral("/school"));
    m_storage = restart();
    // Writing school_name again replaced its entry, so there are still three. This start opens the
    // file already converted by the one before.
    QCOMPARE(m_storage->cache.size(), 3);
    QCOMPARE(m_storage->cache.get(QStringLiteral("school_name"))->data,
             QJsonValue(QStringLiteral("Hillside Academy")));
    QCOMPARE(m_storage->cache.get(QStringLiteral("/student:{}"))->data, QJsonValue(reply));
}

void TestOfflineCache::legacyCopiesMoveIntoTheDatabase_data()
{
    QTest::addColumn<bool>("databaseHoldsKey");
    QTest::newRow("new key") << false;
    QTest::newRow("key already in the database") << true;
}

// Plants a legacy copy in the settings and restarts. If the database already has the key, its own
// copy stays and the legacy one is thrown away; otherwise the legacy copy moves in. Either way the
// settings key is gone afterwards.
void TestOfflineCache::legacyCopiesMoveIntoTheDatabase()
{
    QFETCH(bool, databaseHoldsKey);
    const QJsonArray current { QStringLiteral("current term") };
    const QJsonArray legacy { QStringLiteral("legacy term") };
    // Written before the restart, so the new cache finds this key in the database when it comes to
    // the legacy copy.
    if (databaseHoldsKey)
        m_storage->cache.put(termKey, current, QStringLiteral("/term"));
    m_storage->settings.setValue(
        legacyTermKey,
        recordText(legacy, QStringLiteral("2024-01-01T00:00:00.000Z"), QStringLiteral("/term")));

    m_storage = restart();

    QVERIFY(!m_storage->settings.contains(legacyTermKey));
    const QJsonArray expected = databaseHoldsKey ? current : legacy;
    QCOMPARE(m_storage->cache.get(termKey)->data, QJsonValue(expected));
    QCOMPARE(m_storage->cache.get(termKey)->endpoint, QStringLiteral("/term"));

    // The migrated copy now lives in the database alone.
    m_storage = restart();
    QCOMPARE(m_storage->cache.get(termKey)->data, QJsonValue(expected));
    // Both rows end with one entry, as the two copies share a key.
    QCOMPARE(m_storage->cache.size(), 1);
}

// The copies are taken in key order. The first start moves /a, drops /b with a warning and stops
// there, so /c and /d stay in the settings. The second start moves /c, while /d leaves the
// settings without becoming an entry.
void TestOfflineCache::unreadableLegacyCopyEndsTheMigration()
{
    LocalSettingsStore &settings = m_storage->settings;
    // The time given here is not a date, and the copy moves all the same.
    settings.setValue(QStringLiteral("quillory-cache:/a"),
                      recordText(1, QStringLiteral("t"), QStringLiteral("/a")));
    settings.setValue(QStringLiteral("quillory-cache:/b"), QStringLiteral("{not json"));
    settings.setValue(QStringLiteral("quillory-cache:/c"),
                      recordText(3, QStringLiteral("t"), QStringLiteral("/c")));
    settings.setValue(QStringLiteral("quillory-cache:/d"), QString());

    // The pattern is anchored only at its start, so the warning may go on after the key.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^\\[offlineCache\\] Dropping the unreadable legacy "
                                          "copy quillory-cache:/b")));
    m_storage = restart();

    QCOMPARE(m_storage->cache.get(QStringLiteral("/a"))->data, QJsonValue(1));
    QVERIFY(!m_storage->cache.get(QStringLiteral("/b")));
    QVERIFY(!m_storage->cache.get(QStringLiteral("/c")));
    // The key of /b is missing here although it was not moved. Were it kept, each later start
    // would stop at it again and /c would never move.
    QCOMPARE(m_storage->settings.keysWithPrefix(QStringLiteral("quillory-cache:")),
             QStringList({ QStringLiteral("quillory-cache:/c"), QStringLiteral("quillory-cache:/d") }));

    // The copies left over move at the next start.
    m_storage = restart();
    QCOMPARE(m_storage->cache.get(QStringLiteral("/c"))->data, QJsonValue(3));
    QVERIFY(!m_storage->cache.get(QStringLiteral("/d")));
    QVERIFY(m_storage->settings.keysWithPrefix(QStringLiteral("quillory-cache:")).isEmpty());
}

// Fills the three places a cached copy can be in, plus one settings key without the cache prefix,
// which clear() has to leave alone.
void TestOfflineCache::clearEmptiesMemoryDatabaseAndLegacyCopies()
{
    m_storage->cache.put(termKey, QJsonArray { 1 }, QStringLiteral("/term"));
    m_storage->cache.put(QStringLiteral("students_list"), QJsonArray { 2 }, QStringLiteral("/student"));
    m_storage->settings.setValue(QStringLiteral("quillory-cache:/class:{}"), QStringLiteral("{}"));
    m_storage->settings.setValue(QStringLiteral("quillory-school-store"), QStringLiteral("{}"));

    QCoro::waitFor(m_storage->cache.clear());

    QCOMPARE(m_storage->cache.size(), 0);
    QVERIFY(!m_storage->cache.get(termKey));
    QVERIFY(!m_storage->cache.latestForPath(QStringLiteral("/student")));
    QVERIFY(m_storage->settings.keysWithPrefix(QStringLiteral("quillory-cache:")).isEmpty());
    QVERIFY2(m_storage->settings.contains(QStringLiteral("quillory-school-store")), "other keys stay");

    // An empty cache after a restart shows that the database was emptied too and that no legacy
    // copy moved back in.
    m_storage = restart();
    QCOMPARE(m_storage->cache.size(), 0);
}

void TestOfflineCache::unavailableDatabaseRunsInMemory()
{
    m_storage.reset();
    // An ordinary file stands where the database path needs a folder, so nothing can be opened or
    // created beneath it.
    const QString blocked = m_folder->filePath(QStringLiteral("blocked"));
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // m_storage stays empty in this test. The settings are declared before the cache that uses
    // them, so they outlive it.
    LocalSettingsStore settings(m_folder->filePath(QStringLiteral("quillory-settings.db")));

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[offlineCache\\] Offline database "
                                                           "unavailable, using memory only")));
    OfflineCache cache(settings, blocked + QStringLiteral("/quillory-offline.db"));
    QCoro::waitFor(cache.hydrate());
    // With no database behind it, the cache still has to store, find and clear entries for as long
    // as it lives.
    cache.put(termKey, QJsonArray { 1 }, QStringLiteral("/term"));

    QCOMPARE(cache.get(termKey)->data, QJsonValue(QJsonArray { 1 }));
    QCoro::waitFor(cache.clear());
    QCOMPARE(cache.size(), 0);
}

QTEST_GUILESS_MAIN(TestOfflineCache)
#include "tst_offlinecache.moc"
