#include "testsupport/corestores.h"

#include <QNetworkInformation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestNetworkStatus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePlatformIsAskedOnlyOnceTheWatcherStarts();
    void passesOnWhatThePlatformReports_data();
    void passesOnWhatThePlatformReports();
};

// The platform's network backend is a plugin talking to the system's network
// service; building the stores must not load it, starting the watcher must.
void TestNetworkStatus::thePlatformIsAskedOnlyOnceTheWatcherStarts()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CoreStores stores(QUrl(u"http://127.0.0.1:9/api/v1"_s), folder.path());
    QVERIFY(!QNetworkInformation::instance());
    QVERIFY2(stores.network.isOnline(), "an unknown network counts as connected");
    QVERIFY(!stores.school.isOfflineMode());

    stores.sync.startWatcher();
    const QNetworkInformation *information = QNetworkInformation::instance();
    if (!information)
        QSKIP("this computer has no network information backend");
    const bool disconnected = information->reachability() == QNetworkInformation::Reachability::Disconnected;
    QCOMPARE(stores.network.isOnline(), !disconnected);
    // With no flag left by an earlier run, the platform's first answer sets it.
    QCOMPARE(stores.school.isOfflineMode(), disconnected);
}

void TestNetworkStatus::passesOnWhatThePlatformReports_data()
{
    QTest::addColumn<bool>("onlineAtStart");
    QTest::newRow("connected at start") << true;
    QTest::newRow("disconnected at start") << false;
}

void TestNetworkStatus::passesOnWhatThePlatformReports()
{
    QFETCH(bool, onlineAtStart);
    int timesAsked = 0;
    std::function<void(bool)> report;
    NetworkStatus network([&](std::function<void(bool)> reportChange) {
        ++timesAsked;
        report = std::move(reportChange);
        return onlineAtStart;
    });
    QSignalSpy changes(&network, &NetworkStatus::onlineChanged);
    QCOMPARE(timesAsked, 0);

    network.start();
    network.start();

    QCOMPARE(timesAsked, 1);
    QCOMPARE(network.isOnline(), onlineAtStart);
    // Only a missing network is worth saying at start: connected is what was assumed.
    QCOMPARE(changes.size(), onlineAtStart ? 0 : 1);
    report(false);
    report(true);
    // A report that repeats the answer is passed on too: the network may have changed kind.
    report(true);
    QCOMPARE(network.isOnline(), true);
    QList<bool> reported;
    for (const QList<QVariant> &change : changes)
        reported.append(change.first().toBool());
    const QList<bool> expected
        = onlineAtStart ? QList<bool> { false, true, true } : QList<bool> { false, false, true, true };
    QCOMPARE(reported, expected);
}

QTEST_MAIN(TestNetworkStatus)
#include "tst_networkstatus.moc"
