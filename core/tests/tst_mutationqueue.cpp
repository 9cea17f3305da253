/*
 * Exercises MutationQueue, which sends a write at once or keeps it for a later pass, against a
 * scripted local HTTP server and a real settings file. A test queues writes through a client whose
 * address nobody answers, scripts the server's replies, runs processQueue() with the working
 * client, and then compares the counts, the remaining mutations and the requests received. A new
 * queue over the same store or file stands for a restart. The later tests cover writes that name a
 * record whose own create is still waiting: they must be held, rewritten with the server's name
 * for it, or refused.
 */
#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/localsettingsstore.h"
#include "core/mutationqueue.h"
#include "core/offlinecache.h"
#include "core/sessiontokens.h"
#include "shell/shellhttpservice.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The name in the body is also how the scripted handlers tell one queued section from another.
WriteDescriptor sectionCreate(const QString &name)
{
    return { u"general"_s, u"CREATE"_s, "POST", u"/section/create"_s, QJsonObject { { u"name"_s, name } },
             {},           {} };
}

// A session later writes name by its title, as terms do.
WriteDescriptor sessionCreate(const QString &title)
{
    // The last field names the payload field by which later writes refer to this record.
    // sectionCreate() leaves it out, so a section is referred to by the id in the server's reply.
    return {
        u"general"_s, u"CREATE"_s, "POST",      u"/session/create"_s, QJsonObject { { u"session"_s, title } },
        {},           {},          u"session"_s
    };
}

WriteDescriptor termCreate(const QString &session)
{
    // The session argument may be a real title or the local id of a waiting create; the queue has
    // to replace the latter before the term is sent.
    return { u"general"_s,
             u"CREATE"_s,
             "POST",
             u"/term"_s,
             QJsonObject { { u"term"_s, u"1st"_s }, { u"session"_s, session } },
             {},
             {} };
}

// A write that names a record by its id, in the path and in the body.
WriteDescriptor armCreate(const QString &sectionId)
{
    // The id stands in three places, the path, the query and a list in the body, so a test can see
    // that a replacement reaches each of them with the right encoding.
    return { u"classes"_s,
             u"CREATE"_s,
             "POST",
             u"/section/"_s + sectionId + u"/arm?section="_s + sectionId,
             QJsonObject { { u"sections"_s, QJsonArray { sectionId } } },
             {},
             {} };
}

QJsonObject bodyOf(const RecordedRequest &request)
{
    // A body that is not a JSON object gives an empty object here, so the compares fail on missing
    // fields instead of crashing.
    return QJsonDocument::fromJson(request.body).object();
}

// Another connection holding the write lock of a settings file, as another program
// might: every write of the store to it fails once its busy time-out has run out.
class WriteLock final
{
public:
    explicit WriteLock(const QString &path)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        database.setDatabaseName(path);
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
        // first write. Tests check isHeld() first, as without the lock they would prove nothing.
        m_held = database.open() && QSqlQuery(database).exec(u"BEGIN IMMEDIATE"_s);
    }
    ~WriteLock()
    {
        {
            // The handle lives in an inner block because the connection can be removed only after
            // the last object referring to it is gone. The rollback releases the lock, so the
            // store can write again.
            QSqlDatabase database = QSqlDatabase::database(m_name, false);
            QSqlQuery(database).exec(u"ROLLBACK"_s);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    bool isHeld() const { return m_held; }

private:
    // A fixed connection name means that only one WriteLock may exist at a time; a second would
    // replace the connection of the first.
    const QString m_name = u"test-write-lock"_s;
    bool m_held = false;
};

// Call this right before the write that is expected to fail. It covers one warning, and Qt Test
// fails the test if that warning does not come.
void expectNotStoredWarning()
{
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^\\[mutationQueue\\] Could not store on this computer"_s));
}

} // namespace

class TestMutationQueue final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sendsAtOnceWithItsKey();
    void queuesWhenNoReplyComesBackAndSurvivesRestart();
    void serverRefusalIsNotQueued();
    void passGoesOnPastARejection();
    void rejectionWithoutMessageNamesTheStatus();
    void passStopsWhereTheNetworkWent();
    void passStopsOnUnauthorized();
    void twoPassesAtOnceSendEachOnce();
    void pendingCountLeavesOutRejected();
    void retryAndDiscard();
    void writeCutOffMidPassIsSentAfterRestart();
    void queueDocumentOfEarlierReleasesIsTakenOver();
    void writeThatCannotBeStoredFailsAndIsNotKept();
    void heldWritesStayHeldWhileTheyCannotBeRestored();
    void writesBuiltOnAWaitingCreateCarryTheServersName_data();
    void writesBuiltOnAWaitingCreateCarryTheServersName();
    void refusedCreateHoldsItsDependentsUntilCorrected();
    void writeBuiltOnAWaitingCreateIsQueuedEvenOnline();
    void writesBuiltOnADiscardedCreateAreNeverSent();

private:
    QString settingsPath() const { return m_folder.filePath(u"settings.sqlite"_s); }
    QueuedMutation queueOffline(const WriteDescriptor &descriptor);
    std::unique_ptr<MutationQueue> reopenedQueue();

    // One folder serves the whole run, so cleanup() has to delete the settings file between tests.
    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<ShellHttpService> m_transport;
    std::unique_ptr<ShellHttpService> m_offlineTransport;
    std::unique_ptr<SessionTokens> m_tokens;
    std::unique_ptr<OfflineCache> m_cache;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<ApiClient> m_offlineApi;
    std::unique_ptr<LocalSettingsStore> m_settings;
    // Declared last and so destroyed first: the queue works on *m_settings, and the clients above
    // are likewise built on the transports, tokens and cache declared before them. Keep this order
    // when adding members.
    std::unique_ptr<MutationQueue> m_queue;
};

void TestMutationQueue::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_transport = std::make_unique<ShellHttpService>(m_server->apiBaseUrl());
    // Points at a port where no server listens, so a request fails without a reply. That is the
    // condition under which a write is queued and not refused.
    const QUrl nowhere(u"http://127.0.0.1:%1/api/v1"_s.arg(ScriptedHttpServer::closedPort()));
    m_offlineTransport = std::make_unique<ShellHttpService>(nowhere);
    m_tokens = std::make_unique<SessionTokens>();
    // Both clients share one token object and one cache, so they differ only in whether their
    // server can be reached.
    m_tokens->setTokens(u"access"_s, u"refresh"_s);
    m_cache = std::make_unique<OfflineCache>();
    m_api = std::make_unique<ApiClient>(*m_transport, m_server->apiBaseUrl(), *m_tokens, *m_cache);
    m_offlineApi = std::make_unique<ApiClient>(*m_offlineTransport, nowhere, *m_tokens, *m_cache);
    m_settings = std::make_unique<LocalSettingsStore>(m_folder.filePath(u"settings.sqlite"_s));
    m_queue = std::make_unique<MutationQueue>(*m_settings);
}

void TestMutationQueue::cleanup()
{
    // Objects go before the things they refer to: the queue before its store, and the clients
    // before transports, tokens and cache. The store is closed before its file is removed, so that
    // the next init() starts with an empty one.
    m_queue.reset();
    m_settings.reset();
    QFile::remove(m_folder.filePath(u"settings.sqlite"_s));
    m_offlineApi.reset();
    m_api.reset();
    m_cache.reset();
    m_tokens.reset();
    m_offlineTransport.reset();
    m_transport.reset();
    m_server.reset();
}

QueuedMutation TestMutationQueue::queueOffline(const WriteDescriptor &descriptor)
{
    const WriteResult result = QuilloryTest::waitFor(m_queue->run(*m_offlineApi, descriptor));
    // QVERIFY cannot be used in a function that returns a value, so a failed setup ends the
    // program with qFatal. Going on would make last() return some other write, or fail on an empty
    // list.
    if (!result || !result.value().pending)
        qFatal("a write without a server was not queued");
    // New writes are appended, so the last mutation is the one just queued. It is returned as a
    // copy, which stays usable after the queue has sent or dropped its own.
    return m_queue->mutations().last();
}

std::unique_ptr<MutationQueue> TestMutationQueue::reopenedQueue()
{
    // This reads through the store that is already open. Tests that must show the data is in the
    // file also replace m_settings, after resetting the queue that refers to it.
    return std::make_unique<MutationQueue>(*m_settings);
}

void TestMutationQueue::sendsAtOnceWithItsKey()
{
    // Any request to this route gets the reply given. The "_id" is found directly in payload()
    // below, without the surrounding "data" record.
    m_server->route("POST", "/section/create", ScriptedResponse { 201, R"({"data":{"_id":"sec-1"}})" });

    const WriteResult result = QuilloryTest::waitFor(m_queue->run(*m_api, sectionCreate(u"Nursery"_s)));

    QVERIFY(result.ok());
    QVERIFY(!result.value().pending);
    QCOMPARE(result.value().reply->payload().toObject().value(u"_id"_s).toString(), u"sec-1"_s);
    const RecordedRequest sent = m_server->requestsTo("/section/create").first();
    // The key sent as Idempotency-Key equals the local id given back to the caller, even for a
    // write that never enters the queue.
    QCOMPARE(QString::fromLatin1(sent.headers.value("idempotency-key")), result.value().localId);
    QVERIFY(result.value().localId.startsWith(u"offline-mut-"_s));
    QCOMPARE(bodyOf(sent), (QJsonObject { { u"name"_s, u"Nursery"_s } }));
    QVERIFY(m_queue->mutations().isEmpty());
}

void TestMutationQueue::queuesWhenNoReplyComesBackAndSurvivesRestart()
{
    WriteDescriptor descriptor { u"students"_s,
                                 u"CREATE"_s,
                                 "POST",
                                 u"/student/create"_s,
                                 QJsonObject { { u"firstName"_s, u"Ada"_s } },
                                 {},
                                 {} };
    const WriteResult result = QuilloryTest::waitFor(m_queue->run(*m_offlineApi, descriptor));

    // Queuing counts as success: ok() is true, and only the pending flag tells the caller that the
    // server has not seen the write.
    QVERIFY(result.ok());
    QVERIFY(result.value().pending);
    QCOMPARE(m_queue->mutations().size(), 1);

    // A new queue over the same store is what the next start of the program sees.
    const auto restarted = reopenedQueue();
    QCOMPARE(restarted->mutations().size(), 1);
    const QueuedMutation &queued = restarted->mutations().first();
    // Each part that a later pass needs is compared, since the restarted queue has nothing but the
    // stored text to rebuild the request from.
    QCOMPARE(queued.localId, result.value().localId);
    QCOMPARE(queued.feature, u"students"_s);
    QCOMPARE(queued.operation, u"CREATE"_s);
    QCOMPARE(queued.method, u"POST"_s);
    QCOMPARE(queued.path, u"/student/create"_s);
    QCOMPARE(queued.payload, QJsonValue(QJsonObject { { u"firstName"_s, u"Ada"_s } }));
    QCOMPARE(queued.status, MutationStatus::Pending);
    QVERIFY(QDateTime::fromString(queued.createdAt, Qt::ISODateWithMs).isValid());
}

void TestMutationQueue::serverRefusalIsNotQueued()
{
    m_server->route("POST", "/section/create",
                    ScriptedResponse { 422, R"({"message":"Section already exists"})" });

    const WriteResult result = QuilloryTest::waitFor(m_queue->run(*m_api, sectionCreate(u"Nursery"_s)));

    // A reply did arrive, so the refusal goes to the caller with its status and nothing is queued.
    // Repeating the same write later would not help.
    QVERIFY(!result.ok());
    QCOMPARE(result.error().status(), 422);
    QVERIFY(m_queue->mutations().isEmpty());
}

void TestMutationQueue::passGoesOnPastARejection()
{
    const QueuedMutation first = queueOffline(sectionCreate(u"Nursery"_s));
    const QueuedMutation second = queueOffline(sectionCreate(u"Primary"_s));
    const QueuedMutation third = queueOffline(sectionCreate(u"Junior Secondary"_s));
    // Refuses only the middle one of three writes, so the test can tell whether the pass goes on
    // behind a refusal.
    m_server->route("POST", "/section/create", [](const RecordedRequest &request) {
        return bodyOf(request).value(u"name"_s) == u"Primary"_s
            ? ScriptedResponse { 422, R"({"message":"Section name already exists"})" }
            : ScriptedResponse { 201, R"({"data":{}})" };
    });

    const QueuePassCounts counts = QuilloryTest::waitFor(m_queue->processQueue(*m_api));

    QCOMPARE(counts.success, 2);
    QCOMPARE(counts.failed, 1);
    // The two accepted writes leave the queue; the refused one stays as Failed with the server's
    // own message, so the user can correct, retry or discard it.
    QCOMPARE(m_queue->mutations().size(), 1);
    const QueuedMutation &left = m_queue->mutations().first();
    QCOMPARE(left.localId, second.localId);
    QCOMPARE(left.status, MutationStatus::Failed);
    QCOMPARE(left.errorMessage.value_or(QString()), u"Section name already exists"_s);
    const auto sent = m_server->requestsTo("/section/create");
    QCOMPARE(sent.size(), 3);
    // Requests 0 and 2 carry the keys of the first and third writes, so the queue is sent in the
    // order it was made. The refused write went out between them.
    QCOMPARE(QString::fromLatin1(sent.at(0).headers.value("idempotency-key")), first.localId);
    QCOMPARE(QString::fromLatin1(sent.at(2).headers.value("idempotency-key")), third.localId);
    // The Failed status has to be stored too, or a restart would send the refused write again.
    QCOMPARE(reopenedQueue()->mutations().first().status, MutationStatus::Failed);
}

void TestMutationQueue::rejectionWithoutMessageNamesTheStatus()
{
    queueOffline(sectionCreate(u"Nursery"_s));
    // The body is not JSON and holds no message, so the stored error is built from the status. A
    // 500 is a reply like any other here: it marks the write as failed and does not count as a
    // lost network.
    m_server->route("POST", "/section/create", ScriptedResponse { 500, "<html>oops</html>" });

    QuilloryTest::waitFor(m_queue->processQueue(*m_api));

    QCOMPARE(m_queue->mutations().first().errorMessage.value_or(QString()), u"Rejected by server (500)"_s);
}

void TestMutationQueue::passStopsWhereTheNetworkWent()
{
    queueOffline(sectionCreate(u"Nursery"_s));
    const QueuedMutation second = queueOffline(sectionCreate(u"Primary"_s));
    queueOffline(sectionCreate(u"Junior Secondary"_s));
    // The server answers the first write and then goes away.
    m_server->route("POST", "/section/create", [this](const RecordedRequest &) {
        // Closing the server inside the handler still lets the first write succeed. The second
        // gets no reply, and the pass must stop there without trying the third.
        m_server->close();
        return ScriptedResponse { 201, R"({"data":{}})" };
    });

    const QueuePassCounts counts = QuilloryTest::waitFor(m_queue->processQueue(*m_api));

    QCOMPARE(counts.success, 1);
    // A write without a reply is not a failed one: both that are left go back to Pending, in their
    // old order, for the next pass.
    QCOMPARE(counts.failed, 0);
    QCOMPARE(m_server->requestsTo("/section/create").size(), 1);
    QCOMPARE(m_queue->mutations().size(), 2);
    QCOMPARE(m_queue->mutations().first().localId, second.localId);
    for (const QueuedMutation &mutation : m_queue->mutations())
        QCOMPARE(mutation.status, MutationStatus::Pending);
}

void TestMutationQueue::passStopsOnUnauthorized()
{
    queueOffline(sectionCreate(u"Nursery"_s));
    queueOffline(sectionCreate(u"Primary"_s));
    m_server->route("POST", "/section/create", ScriptedResponse { 401, R"({"message":"jwt expired"})" });
    // The refresh fails as well, so the client cannot renew its session and the 401 stands as the
    // answer.
    m_server->route("GET", "/staff/refresh-access-token", ScriptedResponse { 500, "{}" });

    const QueuePassCounts counts = QuilloryTest::waitFor(m_queue->processQueue(*m_api));

    // A 401 says something about the session and not about the write, so neither write is marked
    // as failed. The single request shows that the pass stopped instead of collecting a 401 for
    // each write.
    QCOMPARE(counts.failed, 0);
    QCOMPARE(m_queue->getPendingCount(), 2);
    QCOMPARE(m_server->requestsTo("/section/create").size(), 1);
}

void TestMutationQueue::twoPassesAtOnceSendEachOnce()
{
    queueOffline(sectionCreate(u"Nursery"_s));
    queueOffline(sectionCreate(u"Primary"_s));
    ScriptedResponse slow { 201, R"({"data":{}})" };
    // The delay keeps the first pass waiting for a reply while the second is started, so the two
    // really overlap.
    slow.delayMs = 50;
    m_server->route("POST", "/section/create", slow);

    auto firstPass = m_queue->processQueue(*m_api);
    auto secondPass = m_queue->processQueue(*m_api);
    const QueuePassCounts second = QuilloryTest::waitFor(std::move(secondPass));
    const QueuePassCounts first = QuilloryTest::waitFor(std::move(firstPass));

    // The second pass finds one running and ends with zero counts. It must not send the same
    // writes again, so the server sees two requests and not four.
    QCOMPARE(second.success + second.failed, 0);
    QCOMPARE(first.success, 2);
    QCOMPARE(m_server->requestsTo("/section/create").size(), 2);
    QVERIFY(!m_queue->isSyncing());
}

void TestMutationQueue::pendingCountLeavesOutRejected()
{
    queueOffline(sectionCreate(u"Nursery"_s));
    queueOffline({ u"expenses"_s, u"CREATE"_s, "POST", u"/expenses"_s, QJsonObject {}, {}, {} });
    queueOffline(
        { u"expenses"_s, u"UPDATE"_s, "PATCH", u"/expenses/9/approve"_s, QJsonObject {}, u"9"_s, {} });
    // The order of the writes matters: the refused section becomes Failed and the pass goes on,
    // then the 401 on the first expense stops it, leaving both expenses Pending. That gives 2 in
    // total, 2 for expenses and 0 for general.
    m_server->route("POST", "/section/create", ScriptedResponse { 422, R"({"message":"no"})" });
    m_server->route("POST", "/expenses", ScriptedResponse { 401, "{}" });

    QuilloryTest::waitFor(m_queue->processQueue(*m_api));

    QCOMPARE(m_queue->getPendingCount(), 2);
    QCOMPARE(m_queue->getPendingCount(u"expenses"_s), 2);
    QCOMPARE(m_queue->getPendingCount(u"general"_s), 0);
}

void TestMutationQueue::retryAndDiscard()
{
    const QueuedMutation first = queueOffline(sectionCreate(u"Nursery"_s));
    // The second is not kept here: the queue holds the only copy of its key.
    queueOffline(sectionCreate(u"Primary"_s));
    m_server->route("POST", "/section/create", ScriptedResponse { 422, R"({"message":"no"})" });
    QuilloryTest::waitFor(m_queue->processQueue(*m_api));
    QCOMPARE(m_queue->getPendingCount(), 0);

    // Retrying only puts the write back to Pending and clears its error; nothing is sent until the
    // next pass.
    m_queue->retryMutation(first.localId);
    // Discarded by the queue's own key, as a caller may pass it.
    m_queue->removeMutation(m_queue->mutations().last().localId);

    const auto restarted = reopenedQueue();
    // Both the retry and the removal have to be stored at once, as the new queue reads them from
    // the store without any save in between.
    QCOMPARE(restarted->mutations().size(), 1);
    QCOMPARE(restarted->mutations().first().localId, first.localId);
    QCOMPARE(restarted->mutations().first().status, MutationStatus::Pending);
    QVERIFY(!restarted->mutations().first().errorMessage);
    m_server->route("POST", "/section/create", ScriptedResponse { 201, R"({"data":{}})" });
    // The server's new answer accepts the write. A count of 1 shows that the discarded second
    // write was not sent along.
    QCOMPARE(QuilloryTest::waitFor(m_queue->processQueue(*m_api)).success, 1);
    QVERIFY(m_queue->mutations().isEmpty());
}

void TestMutationQueue::writeCutOffMidPassIsSentAfterRestart()
{
    const QueuedMutation queued = queueOffline(sectionCreate(u"Nursery"_s));
    ScriptedResponse silent;
    // The server takes the request and never replies, which leaves the pass waiting with its write
    // marked as being sent.
    silent.neverAnswer = true;
    m_server->route("POST", "/section/create", silent);

    // The program dies while the write is on its way: the store holds it as being sent.
    auto interrupted = m_queue->processQueue(*m_api);
    // Waits until the server has the request. Opening the second store sooner could read the file
    // before the write was marked as Syncing.
    QTRY_COMPARE(m_server->requestsTo("/section/create").size(), 1);
    LocalSettingsStore reopenedSettings(m_folder.filePath(u"settings.sqlite"_s));
    MutationQueue restarted(reopenedSettings);
    QCOMPARE(restarted.mutations().size(), 1);
    // Syncing is stored before the reply comes. The restarted queue keeps that status, and its
    // pass must send such a write too, or a write cut off midway would stay behind for good.
    QCOMPARE(restarted.mutations().first().status, MutationStatus::Syncing);

    m_server->route("POST", "/section/create", ScriptedResponse { 201, R"({"data":{}})" });
    const QueuePassCounts counts = QuilloryTest::waitFor(restarted.processQueue(*m_api));

    QCOMPARE(counts.success, 1);
    QVERIFY(restarted.mutations().isEmpty());
    const auto sent = m_server->requestsTo("/section/create");
    QCOMPARE(sent.size(), 2);
    // Both sends carry one key, so a server that applied the first answers the second from its record.
    QCOMPARE(QString::fromLatin1(sent.at(1).headers.value("idempotency-key")), queued.localId);
}

void TestMutationQueue::queueDocumentOfEarlierReleasesIsTakenOver()
{
    // Earlier releases kept the queue as one document. A start cut off after the list
    // was written, but before the document was removed, finds both.
    const QueuedMutation inBoth = queueOffline(sectionCreate(u"Nursery"_s));
    const QueuedMutation onlyInList = queueOffline(sectionCreate(u"Primary"_s));
    // A copy of the first write under another local id stands for one that exists only in the old
    // document.
    QJsonObject documentOnly = inBoth.toJson();
    documentOnly.insert(u"localId"_s, u"offline-mut-1700000000000-abcde"_s);
    QJsonObject inBothChanged = inBoth.toJson();
    // The document's version of the shared write differs from the one in the list, so the test can
    // see which of the two wins.
    inBothChanged.insert(u"status"_s, u"FAILED"_s);
    inBothChanged.insert(u"errorMessage"_s, u"Section exists"_s);
    // The document is a value under the same key as the list. The store keeps the two apart, so
    // this does not overwrite the list.
    QVERIFY(m_settings->setValue(
        MutationQueue::storageKey,
        QString::fromUtf8(
            QJsonDocument(QJsonObject { { u"state"_s,
                                          QJsonObject { { u"mutations"_s,
                                                          QJsonArray { documentOnly, inBothChanged,
                                                                       u"not a mutation"_s } } } },
                                        { u"version"_s, 0 } })
                .toJson())));
    m_queue.reset();

    const auto localIds = [](const MutationQueue &queue) {
        QStringList ids;
        for (const QueuedMutation &mutation : queue.mutations())
            ids << mutation.localId;
        return ids;
    };
    // The document's writes come first, in their order, and those found only in the list follow.
    // The shared write appears once, and the entry that is no mutation is dropped.
    const QStringList expected { documentOnly.value(u"localId"_s).toString(), inBoth.localId,
                                 onlyInList.localId };
    m_queue = reopenedQueue();
    QCOMPARE(localIds(*m_queue), expected);
    // The shared write was Pending in the list and Failed in the document; Failed here shows that
    // the document's version is the one kept.
    QCOMPARE(m_queue->mutations().at(1).status, MutationStatus::Failed);
    // Once taken over, the document is gone, so the next start does not bring back writes that
    // were sent in the meantime.
    QVERIFY(!m_settings->contains(MutationQueue::storageKey));

    // This second round opens the file anew, to show that the merged list itself was stored and
    // not just held in memory.
    m_queue.reset();
    m_settings = std::make_unique<LocalSettingsStore>(m_folder.filePath(u"settings.sqlite"_s));
    m_queue = reopenedQueue();
    QCOMPARE(localIds(*m_queue), expected);
    QCOMPARE(m_queue->mutations().at(1).errorMessage.value_or(QString()), u"Section exists"_s);
}

void TestMutationQueue::writeThatCannotBeStoredFailsAndIsNotKept()
{
    const QueuedMutation kept = queueOffline(sectionCreate(u"Kept"_s));
    QSignalSpy changed(m_queue.get(), &MutationQueue::mutationsChanged);
    // Declared outside the block so that it outlives the lock. It starts as a failure that the
    // call below replaces.
    WriteResult result = Failure { ApiFailure {} };
    {
        WriteLock lock(settingsPath());
        QVERIFY(lock.isHeld());
        expectNotStoredWarning();
        result = QuilloryTest::waitFor(m_queue->run(*m_offlineApi, sectionCreate(u"Lost"_s)));
    }

    QVERIFY(!result.ok());
    const ApiFailure &failure = result.error();
    // The write could neither be sent nor stored, so the caller gets a failure and not a pending
    // result. Calling it pending would promise a change that a restart loses.
    QCOMPARE(failure.kind, FailureKind::NotStored);
    QVERIFY(!failure.reply);
    const QString expected = u"This change could not be saved on this computer, so it was not kept. "
                             "Try again when the connection returns."_s;
    QCOMPARE(failure.message, expected);
    // errorText() passes this message on and does not use the general text it is offered, so the
    // user learns that the change was not kept.
    QCOMPARE(errorText(failure, u"Could not create section."_s), expected);
    // No signal and no new mutation: a write that could not be stored leaves no trace in the queue
    // that a view might show for a moment.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_queue->mutations().size(), 1);
    QCOMPARE(reopenedQueue()->mutations().size(), 1);

    // Once the file can be written again, the next write is kept after the first.
    const QueuedMutation next = queueOffline(sectionCreate(u"Next"_s));
    // The queue goes first because it refers to the store that is replaced next. The new store
    // then reads from the file alone.
    m_queue.reset();
    m_settings = std::make_unique<LocalSettingsStore>(settingsPath());
    QStringList ids;
    for (const QueuedMutation &mutation : reopenedQueue()->mutations())
        ids.append(mutation.localId);
    QCOMPARE(ids, (QStringList { kept.localId, next.localId }));
}

void TestMutationQueue::heldWritesStayHeldWhileTheyCannotBeRestored()
{
    queueOffline(sectionCreate(u"First"_s));
    queueOffline(sectionCreate(u"Second"_s));
    m_queue->holdForUser(u"u1"_s);
    {
        WriteLock lock(settingsPath());
        QVERIFY(lock.isHeld());
        expectNotStoredWarning();
        // Restoring has to be stored to count. With the file locked it reports 0, and the writes
        // stay held instead of being live in memory but held on disk.
        QCOMPARE(m_queue->resumeForUser(u"u1"_s), 0);
    }
    QVERIFY(m_queue->mutations().isEmpty());
    // The writes belong to u1, who has just been resumed, so they do not count as held for other
    // accounts although they could not be restored.
    QCOMPARE(m_queue->heldForOtherAccounts(), 0);

    m_queue.reset();
    m_settings = std::make_unique<LocalSettingsStore>(settingsPath());
    m_queue = reopenedQueue();
    // After reopening, both writes are still held in the file and come back in their old order,
    // First before Second.
    QCOMPARE(m_queue->resumeForUser(u"u1"_s), 2);
    QCOMPARE(m_queue->mutations().first().payload.toObject().value(u"name"_s).toString(), u"First"_s);
}

// The class needs its .moc included here because it is declared in a .cpp file. The remaining
// tests are ordinary member definitions and may follow it.
QTEST_GUILESS_MAIN(TestMutationQueue)
#include "tst_mutationqueue.moc"

void TestMutationQueue::writesBuiltOnAWaitingCreateCarryTheServersName_data()
{
    QTest::addColumn<bool>("byId");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("reference");
    // The session is named by the title that was sent, not by anything in the reply: "ses-9" and
    // "other" must both be ignored. The title is queued with a leading space and is expected
    // without it.
    QTest::newRow("named by a payload field")
        << false << QByteArray(R"({"data":{"_id":"ses-9","session":"other"}})") << u"2027/2028"_s;
    // The space in the id shows the difference between places: it stays "sec 7" in the body but
    // must become "sec%207" in the path and the query.
    QTest::newRow("named by the id in data")
        << true << QByteArray(R"({"data":{"_id":"sec 7"}})") << u"sec 7"_s;
    // The id stands outside any "data" record and is a number; it is used as the text "7".
    QTest::newRow("named by a bare numeric id") << true << QByteArray(R"({"id":7})") << u"7"_s;
}

void TestMutationQueue::writesBuiltOnAWaitingCreateCarryTheServersName()
{
    QFETCH(bool, byId);
    QFETCH(QByteArray, reply);
    QFETCH(QString, reference);
    m_server->route("POST", byId ? "/section/create" : "/session/create", ScriptedResponse { 201, reply });
    m_server->route("POST", "/term", ScriptedResponse { 201, R"({"data":{}})" });
    const QByteArray encoded = QUrl::toPercentEncoding(reference);
    // Registered under the encoded path, so an arm sent with an unencoded id or with the local id
    // would not reach this answer.
    m_server->route("POST", "/section/" + encoded + "/arm", ScriptedResponse { 201, R"({"data":{}})" });

    const QueuedMutation created
        = queueOffline(byId ? sectionCreate(u"Adult Literacy"_s) : sessionCreate(u" 2027/2028"_s));
    const QueuedMutation dependent
        = queueOffline(byId ? armCreate(created.localId) : termCreate(created.localId));
    // Kept as the user made them until the server has the record, also across a restart.
    m_queue = reopenedQueue();
    // The stored write still carries the local id. It is replaced when the write is sent, because
    // the server's name is not known before the create has been answered.
    QCOMPARE(m_queue->mutations().at(1).payload, dependent.payload);

    const QueuePassCounts counts = QuilloryTest::waitFor(m_queue->processQueue(*m_api));

    QCOMPARE(counts.success, 2);
    QVERIFY(m_queue->mutations().isEmpty());
    // Two requests in all: one pass sends the create, learns the name from it and sends the
    // dependent write straight after.
    QCOMPARE(m_server->requests().size(), 2);
    const RecordedRequest sent = m_server->requests().at(1);
    if (byId) {
        QCOMPARE(bodyOf(sent), (QJsonObject { { u"sections"_s, QJsonArray { reference } } }));
        QCOMPARE(sent.target, "/api/v1/section/" + encoded + "/arm?section=" + encoded);
    } else {
        QCOMPARE(bodyOf(sent).value(u"session"_s).toString(), reference);
    }
}

void TestMutationQueue::refusedCreateHoldsItsDependentsUntilCorrected()
{
    int sessionSends = 0;
    // Refuses one title and accepts the rest, so the corrected session passes without changing the
    // route. The counter is captured by reference and outlives the handler's use in this test.
    m_server->route("POST", "/session/create", [&sessionSends](const RecordedRequest &request) {
        ++sessionSends;
        if (bodyOf(request).value(u"session"_s).toString() == u"2025/2026"_s)
            return ScriptedResponse { 409, R"({"message":"The session 2025/2026 already exists."})" };
        return ScriptedResponse { 201, R"({"data":{}})" };
    });
    m_server->route("POST", "/term", ScriptedResponse { 201, R"({"data":{}})" });
    m_server->route("POST", "/section/create", ScriptedResponse { 201, R"({"data":{"_id":"s1"}})" });
    const QueuedMutation session = queueOffline(sessionCreate(u"2025/2026"_s));
    const QueuedMutation term = queueOffline(termCreate(session.localId));
    queueOffline(sectionCreate(u"Evening"_s));

    const QueuePassCounts first = QuilloryTest::waitFor(m_queue->processQueue(*m_api));
    // The section that depends on nothing is sent and the session is refused. The held term counts
    // as neither, which gives 1 and 1 for three writes.
    QCOMPARE(first.success, 1);
    QCOMPARE(first.failed, 1);
    QVERIFY2(m_server->requestsTo("/term").isEmpty(), "a term under a refused session is never sent");
    QCOMPARE(m_queue->mutations().size(), 2);
    QCOMPARE(m_queue->mutations().at(0).status, MutationStatus::Failed);
    // The term stays Pending with its payload unchanged: it has not been refused itself, and it
    // can still go once the session does.
    QCOMPARE(m_queue->mutations().at(1).status, MutationStatus::Pending);
    QCOMPARE(m_queue->mutations().at(1).payload, term.payload);

    WriteDescriptor corrected = sessionCreate(u"2027/2028"_s);
    QVERIFY(m_queue->replaceMutation(session.localId, corrected));
    m_queue = reopenedQueue();
    const QueuedMutation replaced = m_queue->mutations().first();
    // The local id has to survive the correction, because the waiting term refers to the session
    // by it.
    QCOMPARE(replaced.localId, session.localId);
    QCOMPARE(replaced.status, MutationStatus::Pending);
    QVERIFY(!replaced.errorMessage);
    // The corrected write gets a new key to send with. Under the old one, a server that remembers
    // keys could answer with the refusal it gave before.
    QVERIFY(replaced.sendKey() != session.localId);

    const QueuePassCounts second = QuilloryTest::waitFor(m_queue->processQueue(*m_api));
    QCOMPARE(second.success, 2);
    QVERIFY(m_queue->mutations().isEmpty());
    QCOMPARE(sessionSends, 2);
    const QList<RecordedRequest> sessions = m_server->requestsTo("/session/create");
    QCOMPARE(QString::fromLatin1(sessions.last().headers.value("idempotency-key")), replaced.sendKey());
    // The term carries the corrected title, so the reference is worked out from the payload that
    // was accepted and not from the one first queued.
    QCOMPARE(bodyOf(m_server->requestsTo("/term").first()).value(u"session"_s).toString(), u"2027/2028"_s);
}

void TestMutationQueue::writeBuiltOnAWaitingCreateIsQueuedEvenOnline()
{
    m_server->route("POST", "/session/create", ScriptedResponse { 201, R"({"data":{}})" });
    m_server->route("POST", "/term", ScriptedResponse { 201, R"({"data":{}})" });
    const QueuedMutation session = queueOffline(sessionCreate(u"2027/2028"_s));

    // The working client is used here, so it is the reference to a waiting create that puts the
    // term in the queue and not a missing network.
    const WriteResult queued = QuilloryTest::waitFor(m_queue->run(*m_api, termCreate(session.localId)));
    QVERIFY(queued.ok());
    QVERIFY(queued.value().pending);
    QVERIFY2(m_server->requests().isEmpty(), "the server cannot know a session it has not been sent");

    // The session was queued before the term, so one pass in queue order sends both.
    QCOMPARE(QuilloryTest::waitFor(m_queue->processQueue(*m_api)).success, 2);
    // A form that still holds the waiting session's id once it was sent gets the server's name for it.
    const WriteResult late = QuilloryTest::waitFor(m_queue->run(*m_api, termCreate(session.localId)));
    QVERIFY(late.ok());
    // The queue still knows what the local id came to stand for after the create has left it, so
    // the term is sent at once with the title in its place.
    QVERIFY(!late.value().pending);
    QCOMPARE(bodyOf(m_server->requestsTo("/term").last()).value(u"session"_s).toString(), u"2027/2028"_s);
}

void TestMutationQueue::writesBuiltOnADiscardedCreateAreNeverSent()
{
    // The route would accept a term, so the checks for no requests below show that the queue held
    // it back and not that the server refused it.
    m_server->route("POST", "/term", ScriptedResponse { 201, R"({"data":{}})" });
    const QueuedMutation session = queueOffline(sessionCreate(u"2027/2028"_s));
    queueOffline(termCreate(session.localId));

    m_queue->removeMutation(session.localId);
    QCOMPARE(m_queue->mutations().size(), 1);
    // Discarding the create fails the write that depends on it at once, with a message that gives
    // the reason, since no server name can come for it any more.
    QCOMPARE(m_queue->mutations().first().status, MutationStatus::Failed);
    QVERIFY(m_queue->mutations().first().errorMessage->contains(u"discarded"_s));
    m_queue->retryMutation(m_queue->mutations().first().localId);
    const QueuePassCounts pass = QuilloryTest::waitFor(m_queue->processQueue(*m_api));
    // A retry does not get round this: the pass finds the reference still without a name and
    // counts the write as failed without sending it.
    QCOMPARE(pass.failed, 1);
    QVERIFY(m_server->requests().isEmpty());

    const WriteResult refused = QuilloryTest::waitFor(m_queue->run(*m_api, termCreate(session.localId)));
    QVERIFY(!refused.ok());
    // A new write that refers to the discarded session is refused outright. It is not queued, as
    // waiting could not make it sendable, so the queue still holds just the earlier term.
    QCOMPARE(refused.error().kind, FailureKind::NotSendable);
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(m_queue->mutations().size(), 1);
}
