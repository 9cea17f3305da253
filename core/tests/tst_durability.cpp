/*
 * Starts a writer process twenty times over one folder, stops it at a random moment and reads back
 * what it left through LocalSettingsStore and OfflineCache. DurabilityRecord supplies the keys and
 * turns a stored value into a number, where anything above zero passes as a whole value. The
 * counter in the settings is the yardstick for both stores: it may not fall between rounds, and no
 * slot may be ahead of it. The writer must have ended before the stores are opened.
 */
#include "core/localsettingsstore.h"
#include "core/offlinecache.h"
#include "core/tests/durabilityrecord.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// A writer process is killed with SIGKILL in the middle of its writes, again and
// again; after each kill both stores must open and hold whole values.
class TestDurability final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesSurviveKilledWriters();
};

void TestDurability::storesSurviveKilledWriters()
{
#ifndef Q_OS_UNIX
    QSKIP("SIGKILL is a Unix signal");
#endif
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    int lastCounter = 0;
    for (int round = 0; round < 20; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(QUILLORY_DURABILITY_WRITER), { folder.path() });
        // Output from the writer is the signal to go on; without it the kill could come before the
        // process has done anything.
        QVERIFY2(writer.waitForReadyRead(30000), writer.readAllStandardError().constData());
        // A pause of 0 to 39 ms makes the kill land at a different point of the writes from round
        // to round.
        QThread::msleep(QRandomGenerator::global()->bounded(40));
        writer.kill();
        QVERIFY(writer.waitForFinished(30000));
        // Confirms that the kill ended the writer, and not an exit of its own.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        LocalSettingsStore settings(folder.filePath(QStringLiteral("quillory-settings.db")));
        QVERIFY(settings.isPersistent());
        const int counter
            = DurabilityRecord::numberOf(settings.value(DurabilityRecord::counterKey).value_or(QString()));
        QVERIFY2(counter > 0, qPrintable(settings.value(DurabilityRecord::counterKey).value_or(QString())));
        // Equal is allowed, since a round may be cut off before it commits a new number.
        QVERIFY2(counter >= lastCounter, "a committed write was lost");
        lastCounter = counter;
        for (const QString &key : settings.keysWithPrefix(QStringLiteral("durability:slot/"))) {
            const int number = DurabilityRecord::numberOf(settings.value(key).value_or(QString()));
            // With the counter at 120, a slot holding 121 fails: its write would have survived
            // while the counter's did not.
            QVERIFY2(number > 0 && number <= counter, qPrintable(key));
        }

        OfflineCache cache(settings, folder.filePath(QStringLiteral("quillory-offline.db")));
        QCoro::waitFor(cache.hydrate());
        QVERIFY(cache.size() >= 1 && cache.size() <= 8);
        for (int slot = 0; slot < 8; ++slot) {
            const std::optional<CacheEntry> entry = cache.get(DurabilityRecord::slotKey(slot));
            // Not all eight slots need to be filled when the kill comes; the size check above asks
            // for at least one.
            if (!entry)
                continue;
            const int number = DurabilityRecord::numberOf(entry->data);
            QVERIFY2(number > 0 && number <= counter, qPrintable(DurabilityRecord::slotKey(slot)));
            QCOMPARE(entry->endpoint, QStringLiteral("/slot"));
        }
    }
    QVERIFY2(QDir(folder.path()).entryList({ QStringLiteral("*.unreadable-*") }).isEmpty(),
             "no store was found damaged");
}

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_durability.moc"
