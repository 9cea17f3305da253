/*
 * Checks the rules that turn queue counts, updater status and single changes into the words and
 * tones of the status bar. The functions are called directly with plain values, so no window,
 * store or server is involved. The two indicator tests run once for each row of their _data
 * function, which lists the inputs next to the expected results; the last test covers the
 * remaining texts.
 */
#include "core/views/syncstatusrules.h"

#include <QTest>

class TestSyncStatusRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queueIndicator_data();
    void queueIndicator();
    void updateIndicator_data();
    void updateIndicator();
    void mutationLines();
};

void TestSyncStatusRules::queueIndicator_data()
{
    QTest::addColumn<int>("rejected");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<bool>("syncing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tone");
    // The expected answer when offline mode is off. With offline mode on, the test expects a
    // refusal for every row.
    QTest::addColumn<bool>("canSyncOnline");

    // The text counts just the one rejected change, but the two waiting ones can still be sent, so
    // syncing is allowed.
    QTest::newRow("one rejected wins over waiting") << 1 << 2 << false << "1 change needs attention"
                                                    << "rose" << true;
    // Rejected changes alone give a sync nothing to send.
    QTest::newRow("two rejected") << 2 << 0 << false << "2 changes need attention"
                                  << "rose" << false;
    QTest::newRow("one waiting") << 0 << 1 << false << "Waiting to sync: 1 change"
                                 << "amber" << true;
    // Three changes are waiting, yet a sync is already running and a second must not be started
    // beside it.
    QTest::newRow("syncing three") << 0 << 3 << true << "Syncing: 3 changes"
                                   << "amber" << false;
    QTest::newRow("nothing") << 0 << 0 << false << "All changes synced"
                             << "green" << false;
}

void TestSyncStatusRules::queueIndicator()
{
    QFETCH(int, rejected);
    QFETCH(int, waiting);
    QFETCH(bool, syncing);
    QFETCH(QString, text);
    QFETCH(QString, tone);
    QFETCH(bool, canSyncOnline);

    QList<QueuedMutation> mutations;
    for (int i = 0; i < rejected; ++i)
        mutations.append({ .status = MutationStatus::Failed });
    // Odd positions are Syncing and even ones Pending. Three waiting changes are thus Pending,
    // Syncing, Pending, and all three must be counted as waiting.
    for (int i = 0; i < waiting; ++i)
        mutations.append({ .status = i % 2 ? MutationStatus::Syncing : MutationStatus::Pending });
    const SyncStatusRules::QueueCounts counts = SyncStatusRules::countQueue(mutations);
    QCOMPARE(counts.rejected, rejected);
    QCOMPARE(counts.waiting, waiting);
    QCOMPARE(SyncStatusRules::queueIndicatorText(counts, syncing), text);
    // The tone depends on the counts alone, while the text and canSyncNow() also take the syncing
    // flag.
    QCOMPARE(SyncStatusRules::toneName(SyncStatusRules::queueIndicatorTone(counts)), tone);
    QCOMPARE(SyncStatusRules::canSyncNow(false, syncing, counts), canSyncOnline);
    // Offline mode overrules everything else, even a row with changes waiting.
    QVERIFY(!SyncStatusRules::canSyncNow(true, syncing, counts));
}

void TestSyncStatusRules::updateIndicator_data()
{
    QTest::addColumn<UpdaterStore::Status>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opensDialog");

    QTest::newRow("available") << UpdaterStore::Status::Available << "Update Available (v1.2.0)" << true;
    QTest::newRow("downloading") << UpdaterStore::Status::Downloading << "Downloading Update..." << true;
    QTest::newRow("downloaded") << UpdaterStore::Status::Downloaded << "Restart to Apply Update" << true;
    // From here on the bar shows only the installed version and a click does not lead to the
    // dialog. A failed check is among these, so an error is not announced on the bar.
    QTest::newRow("idle") << UpdaterStore::Status::Idle << "Quillory Desktop v1.1.0" << false;
    QTest::newRow("checking") << UpdaterStore::Status::Checking << "Quillory Desktop v1.1.0" << false;
    QTest::newRow("error") << UpdaterStore::Status::Error << "Quillory Desktop v1.1.0" << false;
}

void TestSyncStatusRules::updateIndicator()
{
    QFETCH(UpdaterStore::Status, status);
    QFETCH(QString, text);
    QFETCH(bool, opensDialog);
    // Both versions are passed for each status, and the rule has to pick: 1.2.0 for an available
    // release, 1.1.0 when there is nothing to offer, neither while downloading or once downloaded.
    QCOMPARE(SyncStatusRules::updateIndicatorText(status, QStringLiteral("1.2.0"), QStringLiteral("1.1.0")),
             text);
    QCOMPARE(SyncStatusRules::updateIndicatorOpensDialog(status), opensDialog);
}

void TestSyncStatusRules::mutationLines()
{
    // The time cannot be parsed on purpose. It must then be shown as it stands, which also keeps
    // the expected text the same on any computer.
    const QueuedMutation mutation { .feature = QStringLiteral("attendance"),
                                    .operation = QStringLiteral("RECORD"),
                                    .method = QStringLiteral("PUT"),
                                    .path = QStringLiteral("/attendance/register"),
                                    .createdAt = QStringLiteral("not a time") };
    QCOMPARE(SyncStatusRules::mutationDetail(mutation), QStringLiteral("Made not a time"));
    // The same change with an author. Without one, as above, the " by " part is left out.
    QueuedMutation signedWrite = mutation;
    signedWrite.author = QStringLiteral("Ada Obi");
    QCOMPARE(SyncStatusRules::mutationDetail(signedWrite), QStringLiteral("Made not a time by Ada Obi"));
    QCOMPARE(SyncStatusRules::mutationRequest(mutation), QStringLiteral("PUT /attendance/register"));
    // The second argument marks the change as blocked. Left at its default, the same Pending
    // status reads "Waiting", as checked below.
    QCOMPARE(SyncStatusRules::mutationStateText(MutationStatus::Pending, true), QStringLiteral("Blocked"));
    QCOMPARE(SyncStatusRules::mutationStateText(MutationStatus::Failed), QStringLiteral("Rejected"));
    QCOMPARE(SyncStatusRules::mutationStateText(MutationStatus::Syncing), QStringLiteral("Syncing"));
    QCOMPARE(SyncStatusRules::mutationStateText(MutationStatus::Pending), QStringLiteral("Waiting"));
    // The scheme is dropped, while host and path are kept.
    QCOMPARE(SyncStatusRules::apiHostText(QUrl(QStringLiteral("https://api.quillory.app/api/v1"))),
             QStringLiteral("api.quillory.app/api/v1"));
    QCOMPARE(SyncStatusRules::lastSyncText(std::nullopt), QStringLiteral("Not yet synced"));
}

// No widgets are used, so a main without a GUI application is enough. A test that creates a widget
// would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestSyncStatusRules)
#include "tst_syncstatusrules.moc"
