#include "testsupport/corestores.h"

#include <QNetworkInformation>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The platform's network backend is a plugin talking to the system's network
// service; building the stores must not load it, starting the watcher must.
class TestNetworkStatus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePlatformIsAskedOnlyOnceTheWatcherStarts();
};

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

QTEST_MAIN(TestNetworkStatus)
#include "tst_networkstatus.moc"
