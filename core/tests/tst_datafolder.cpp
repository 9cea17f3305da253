// Databases of an earlier release move from the roaming folder to the local one, once,
// with their log files, and nothing is lost when a move is cut off.
#include "core/datafolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A failed QVERIFY leaves only this helper: the test is marked as failed, but its caller runs on.
// The file is closed on return, so the content is on disk before a move starts.
void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The marker keeps a missing file apart from an empty one, and shows up in the output of a failed
// comparison.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestDataFolder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void movesEachDatabaseWithItsLogs();
    void neverOverwritesWhatTheLocalFolderHolds();
    void finishesAMoveThatWasCutOff();
    void oneFolderForBothIsLeftAlone();
    void aChosenFolderNeverTakesTheUsersData();
};

void TestDataFolder::movesEachDatabaseWithItsLogs()
{
    QTemporaryDir roaming;
    QTemporaryDir local;
    // This subfolder does not exist yet, so the move has to create it.
    const QString target = local.filePath(u"Quillory"_s);
    write(roaming.filePath(u"quillory-settings.db"_s), "settings");
    write(roaming.filePath(u"quillory-settings.db-wal"_s), "settings log");
    write(roaming.filePath(u"quillory-offline.db"_s), "cache");

    // The result names databases only; a log travels with its database and is not listed. The
    // comparison covers the order of the names too.
    QCOMPARE(DataFolder::adopt(roaming.path(), target), DataFolder::databases);

    const QDir moved(target);
    QCOMPARE(read(moved.filePath(u"quillory-settings.db"_s)), "settings");
    QCOMPARE(read(moved.filePath(u"quillory-settings.db-wal"_s)), "settings log");
    QCOMPARE(read(moved.filePath(u"quillory-offline.db"_s)), "cache");
    // The offline database had no log, so none may appear beside it.
    QVERIFY(!moved.exists(u"quillory-offline.db-wal"_s));
    QVERIFY(QDir(roaming.path()).entryList(QDir::Files).isEmpty());
    QVERIFY2(moved.entryList({ u"*.moving"_s }, QDir::Files).isEmpty(), "no temporary file is left");
    QVERIFY2(DataFolder::adopt(roaming.path(), target).isEmpty(),
             "once moved, there is nothing more to move");
}

void TestDataFolder::neverOverwritesWhatTheLocalFolderHolds()
{
    QTemporaryDir roaming;
    QTemporaryDir local;
    write(roaming.filePath(u"quillory-settings.db"_s), "old settings");
    write(roaming.filePath(u"quillory-offline.db"_s), "old cache");
    write(local.filePath(u"quillory-settings.db"_s), "new settings");

    // Each database is decided on its own: the settings stay where they are because the local
    // folder has its own, while the cache still moves. The copy that was passed over is kept in
    // the roaming folder, not deleted.
    QCOMPARE(DataFolder::adopt(roaming.path(), local.path()), QStringList { u"quillory-offline.db"_s });
    QCOMPARE(read(local.filePath(u"quillory-settings.db"_s)), "new settings");
    QCOMPARE(read(roaming.filePath(u"quillory-settings.db"_s)), "old settings");
    QCOMPARE(read(local.filePath(u"quillory-offline.db"_s)), "old cache");
}

void TestDataFolder::finishesAMoveThatWasCutOff()
{
    // Cut off after the log was put in place, before the database was: the roaming folder
    // still has both, the local one a log, a half-copied database and no database.
    QTemporaryDir roaming;
    QTemporaryDir local;
    write(roaming.filePath(u"quillory-settings.db"_s), "settings");
    write(roaming.filePath(u"quillory-settings.db-wal"_s), "settings log");
    write(local.filePath(u"quillory-settings.db-wal"_s), "settings log");
    // Holds 4 of the 8 bytes of "settings". If the move took this leftover for a finished copy,
    // the database would read "sett" below.
    write(local.filePath(u"quillory-settings.db.moving"_s), "sett");

    // A local log without its database does not count as local data. If it did, the settings would
    // be passed over as in the test above and stay in the roaming folder.
    QCOMPARE(DataFolder::adopt(roaming.path(), local.path()), QStringList { u"quillory-settings.db"_s });
    QCOMPARE(read(local.filePath(u"quillory-settings.db"_s)), "settings");
    QCOMPARE(read(local.filePath(u"quillory-settings.db-wal"_s)), "settings log");
    QVERIFY(!QFile::exists(local.filePath(u"quillory-settings.db.moving"_s)));
    QVERIFY(!QFile::exists(roaming.filePath(u"quillory-settings.db"_s)));
}

void TestDataFolder::oneFolderForBothIsLeftAlone()
{
    QTemporaryDir folder;
    write(folder.filePath(u"quillory-settings.db"_s), "settings");
    // The added slash spells the same folder differently, so comparing the two strings as they
    // stand would see two folders and move a file onto itself. The next call covers an empty
    // source path, which yields no moves either.
    QVERIFY(DataFolder::adopt(folder.path(), folder.path() + u"/"_s).isEmpty());
    QVERIFY(DataFolder::adopt(QString(), folder.path()).isEmpty());
    QCOMPARE(read(folder.filePath(u"quillory-settings.db"_s)), "settings");
}

void TestDataFolder::aChosenFolderNeverTakesTheUsersData()
{
    const QString roaming = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The folder may not exist yet on a new account, and writing the file below would then fail.
    QVERIFY(QDir().mkpath(roaming));
    write(roaming + u"/quillory-settings.db"_s, "the user's own");
    QTemporaryDir chosen;
    // Set before path() and adoptRoamingData() are called, since both must act on the chosen
    // folder. The variable belongs to the whole process, so it is removed again at the end.
    qputenv(DataFolder::chosenFolderVariable, chosen.path().toLocal8Bit());

    QCOMPARE(DataFolder::path(), chosen.path());
    DataFolder::adoptRoamingData();
    QVERIFY(!QFile::exists(chosen.filePath(u"quillory-settings.db"_s)));
    // The roaming file has to be unchanged as well as absent from the chosen folder: a copy would
    // be as wrong as a move.
    QCOMPARE(read(roaming + u"/quillory-settings.db"_s), "the user's own");
    qunsetenv(DataFolder::chosenFolderVariable);
    QFile::remove(roaming + u"/quillory-settings.db"_s);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
