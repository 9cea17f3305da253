// A run against the reference server behind a proxy that damages a share of its
// replies in every way listed in ReplyDamage: a sign-in, sync downs and loads of
// the academic period screen must spoil no cached list, show no list empty without
// saying why, and keep the window answering keys; then, against the honest server
// again, the session comes back and everything loads as before.
#include "academic/period/academicperiodpage.h"
#include "academic/tests/academicperioddriver.h"
#include "core/prefetchplan.h"
#include "core/requesturl.h"
#include "kit/cardgrid.h"
#include "kit/errorbanner.h"
#include "kit/recordtable.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/mutatingproxy.h"
#include "testsupport/waitfor.h"
#include "workspace/workspacestore.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A repeatable run by default; QUILLORY_PROXY_SEED replays another.
quint32 proxySeed()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("QUILLORY_PROXY_SEED").toUInt(&given);
    return given ? seed : 27;
}

constexpr qint64 hostilePhaseMs = 25000;
constexpr double damageRate = 0.5;

// Posts a key to a line edit every 100 ms and keeps the longest wait before the
// window took it: a reply that holds the UI thread up shows here.
class KeyProbe final : public QObject
{
public:
    KeyProbe()
    {
        m_field.installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_posted.start();
            QCoreApplication::postEvent(&m_field,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s));
        });
        m_timer.start(100);
    }

    qint64 longestWaitMs() const { return m_longestWaitMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_field && event->type() == QEvent::KeyPress && m_posted.isValid())
            m_longestWaitMs = std::max(m_longestWaitMs, m_posted.elapsed());
        return false;
    }

private:
    QLineEdit m_field;
    QTimer m_timer;
    QElapsedTimer m_posted;
    qint64 m_longestWaitMs = 0;
};

// Every entry a director's sync down and the academic period screen leave in the cache.
QStringList directorCacheKeys()
{
    QStringList keys { cacheKeyFor(u"/schools/dashboard/overview"_s, {}),
                       cacheKeyFor(u"/schools/director/school"_s, {}),
                       cacheKeyFor(u"/staff/last-term-session"_s, {}) };
    for (const PrefetchPlan::Entry &entry : PrefetchPlan::entriesFor(u"director"_s))
        keys.append(cacheKeyFor(entry.path, entry.params));
    keys.removeDuplicates();
    return keys;
}

bool holdsListOrRecord(const std::optional<CacheEntry> &entry)
{
    return entry && (entry->data.isArray() || entry->data.isObject());
}

} // namespace

class TestHostileServerRun final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void brokenRepliesSpoilNothing();

private:
    std::unique_ptr<AcademicPeriodPage> openPage(CoreStores &client);
    // The cache entries holding a list or record now.
    QStringList goodEntries(const CoreStores &client) const;
    // Lists that had records but show none, with no banner saying why.
    QStringList listsShownEmptyWithoutError(const AcademicPeriodPage &page) const;

    DemoServer m_server;
    std::unique_ptr<MutatingProxy> m_proxy;
    QTemporaryDir m_folder;
    std::unique_ptr<WorkspaceStore> m_workspace;
    QStringList m_listsWithRecords;
};

void TestHostileServerRun::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    qInfo("Proxy seed %u", proxySeed());
    m_proxy = std::make_unique<MutatingProxy>(proxySeed());
    QVERIFY(m_proxy->listen());
    m_proxy->setUpstreamPort(quint16(m_server.port()));
}

void TestHostileServerRun::cleanupTestCase()
{
    m_server.terminate();
}

std::unique_ptr<AcademicPeriodPage> TestHostileServerRun::openPage(CoreStores &client)
{
    if (!m_workspace)
        m_workspace = std::make_unique<WorkspaceStore>(client.settings);
    auto page = std::make_unique<AcademicPeriodPage>(client.api, client.queue, client.school, *m_workspace,
                                                     u"session"_s);
    page->resize(1280, 900);
    page->show();
    return page;
}

QStringList TestHostileServerRun::goodEntries(const CoreStores &client) const
{
    QStringList good;
    for (const QString &key : directorCacheKeys()) {
        if (holdsListOrRecord(client.cache.get(key)))
            good.append(key);
    }
    return good;
}

QStringList TestHostileServerRun::listsShownEmptyWithoutError(const AcademicPeriodPage &page) const
{
    if (!page.errorBanner()->message().isEmpty())
        return {};
    const std::pair<QString, const PagedList *> panes[] = {
        { u"sessions"_s, page.sessionsPane() },
        { u"terms"_s, page.termsPane() },
        { u"sections"_s, page.sectionsPane() },
    };
    QStringList empty;
    for (const auto &[name, pane] : panes) {
        if (m_listsWithRecords.contains(name) && pane->isEmptyShown())
            empty.append(name);
    }
    return empty;
}

void TestHostileServerRun::brokenRepliesSpoilNothing()
{
    QStringList good;
    {
        // The honest server fills the cache and says which lists have records.
        CoreStores client(m_proxy->apiBaseUrl(), m_folder.path());
        QuilloryTest::waitFor(client.cache.hydrate());
        auto signingIn = client.auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
        QVERIFY(QuilloryTest::waitFor(std::move(signingIn)).ok());
        QVERIFY(QuilloryTest::waitFor(client.sync.syncDown()));
        const auto page = openPage(client);
        QVERIFY(AcademicPeriodDriver::settle(*page));
        QVERIFY(page->errorBanner()->message().isEmpty());
        if (!page->sessionsPane()->isEmptyShown())
            m_listsWithRecords.append(u"sessions"_s);
        if (!page->termsPane()->isEmptyShown())
            m_listsWithRecords.append(u"terms"_s);
        if (!page->sectionsPane()->isEmptyShown())
            m_listsWithRecords.append(u"sections"_s);
        QVERIFY(!m_listsWithRecords.isEmpty());
        good = goodEntries(client);
        QVERIFY(good.size() > 5);

        m_proxy->setDamageRate(damageRate);
        // A sign-in on another computer: a broken reply signs nobody in, and keeps nothing.
        {
            QTemporaryDir elsewhere;
            CoreStores other(m_proxy->apiBaseUrl(), elsewhere.path());
            bool signedIn = false;
            for (int attempt = 0; attempt < 30 && !signedIn; ++attempt) {
                auto again = other.auth.login(m_server.emailFor(u"director"_s), DemoServer::testPassword());
                signedIn = QuilloryTest::waitFor(std::move(again)).ok();
                QCOMPARE(other.auth.isAuthenticated(), signedIn);
                if (signedIn)
                    QVERIFY(!other.auth.user()->value("_id"_L1).toString().isEmpty());
            }
            QVERIFY2(signedIn, "no sign-in went through in 30 attempts");
        }

        // From here on: the other computer's stores above waited for their disk writes as they
        // closed, which a program does only as it ends.
        KeyProbe keys;
        QElapsedTimer hostile;
        hostile.start();
        int rounds = 0;
        while (hostile.elapsed() < hostilePhaseMs) {
            ++rounds;
            QuilloryTest::waitFor(client.sync.syncDown());
            page->reloadAll(false);
            QVERIFY(AcademicPeriodDriver::settle(*page));
            const QStringList emptied = listsShownEmptyWithoutError(*page);
            QVERIFY2(emptied.isEmpty(),
                     qPrintable(u"shown empty without an error: "_s + emptied.join(u", "_s)));
            QStringList spoiled;
            for (const QString &key : good) {
                if (!holdsListOrRecord(client.cache.get(key)))
                    spoiled.append(key);
            }
            QVERIFY2(spoiled.isEmpty(), qPrintable(u"spoiled cache entries: "_s + spoiled.join(u", "_s)));
        }
        m_proxy->setDamageRate(0);
        qInfo("%d rounds of a sync down and a screen load in %lld ms", rounds, hostile.elapsed());
        qInfo("The window waited at most %lld ms for a key while the server was hostile",
              keys.longestWaitMs());
        QVERIFY2(keys.longestWaitMs() < 1000, "a reply held the window up");
    }

    // Restarted against the honest server: the session is back and every list loads.
    CoreStores client(m_proxy->apiBaseUrl(), m_folder.path());
    QuilloryTest::waitFor(client.cache.hydrate());
    QuilloryTest::waitFor(client.auth.initAuth());
    QVERIFY(client.auth.isAuthenticated());
    QVERIFY(QuilloryTest::waitFor(client.sync.syncDown()));
    const auto page = openPage(client);
    QVERIFY(AcademicPeriodDriver::settle(*page));
    QCOMPARE(page->errorBanner()->message(), QString());
    QVERIFY(listsShownEmptyWithoutError(*page).isEmpty());
    QCOMPARE(goodEntries(client), good);

    for (auto count = m_proxy->damageCounts().cbegin(); count != m_proxy->damageCounts().cend(); ++count)
        qInfo().noquote() << MutatingProxy::nameOf(count.key()) << count.value();
}

QTEST_MAIN(TestHostileServerRun)
#include "tst_hostileserverrun.moc"
