/*
 * Exercises LocalSettingsStore against real SQLite files in a temporary folder: plain values,
 * ordered lists, file permissions, and recovery from a blocked folder, an unreadable file and a
 * damaged page. Several tests write through one store, let its scope end, and read through a
 * second store on the same path, so that what they check has come from disk and not from memory.
 * The damage test goes round the store with its own SQLite connection and raw file writes, then
 * checks what a new store salvages and what the user is told. The last tests lay PersistedDocument
 * over the store and check its JSON form and its fallback to defaults.
 */
#include "core/credentialindex.h"
#include "core/localsettingsstore.h"
#include "core/mutationqueue.h"
#include "core/offlinedatabase.h"
#include "core/persisteddocument.h"
#include "core/schoolstore.h"
#include "core/securestorage.h"
#include "core/settingsrecoverynotice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// supplies rows for the slot of the same name without that ending, and init() runs before each
// test and before each row.
class TestLocalSettingsStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void valuesSurviveReopening();
    void keysWithPrefixListsInKeyOrder();
    void listsKeepOrderAndChangesAcrossReopening();
    void filesAreReadableOnlyByTheUser();
    void unusableLocationKeepsWorkingInMemory();
    void unreadableFileIsKeptAsideAndReplaced();
    void damagedPageLosesOnlyItsOwnRows_data();
    void damagedPageLosesOnlyItsOwnRows();
    void onlyCopiesMayBeLostToAPowerCut();

    void documentsRoundTrip();
    void badDocumentsAreIgnored_data();
    void badDocumentsAreIgnored();

private:
    // init() does not make the data folder, so a store opened on this path has to create it. Two
    // tests use that gap: one puts a file where the folder belongs, the other makes the folder
    // itself to plant a bad database in it.
    QString databasePath() const { return m_folder->filePath(QStringLiteral("data/quillory-settings.db")); }

    // Owns the folder on disk: replacing or destroying this object deletes the folder together
    // with the databases in it.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestLocalSettingsStore::init()
{
    // The assignment drops the previous run's folder, so no test sees data left by another. Stores
    // are locals of the tests and are closed by then.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestLocalSettingsStore::valuesSurviveReopening()
{
    // The key holds a slash, braces, quotes and a colon, and the value holds combining marks and a
    // currency sign, so a slip in SQL quoting or text encoding shows up as a failed compare.
    const QString awkwardKey = QStringLiteral("quillory-cache:/student:{\"limit\":500}");
    const QString value = QStringLiteral("{\"name\":\"Adébáyọ̀ ₦5,000\"}");
    {
        LocalSettingsStore settings(databasePath());
        QVERIFY(settings.isPersistent());
        QVERIFY(settings.setValue(awkwardKey, value));
        QVERIFY(settings.setValue(QStringLiteral("quillory-school-store"), QStringLiteral("{}")));
        // The second write to one key has to replace the first: after reopening, the key reads
        // {"v":2} and not {}.
        QVERIFY(settings.setValue(QStringLiteral("quillory-school-store"), QStringLiteral("{\"v\":2}")));
        QVERIFY(settings.setValue(QStringLiteral("quillory-gone"), QStringLiteral("1")));
        QVERIFY(settings.remove(QStringLiteral("quillory-gone")));
        QCOMPARE(settings.value(awkwardKey), value);
    }

    LocalSettingsStore reopened(databasePath());
    QCOMPARE(reopened.value(awkwardKey), value);
    QCOMPARE(reopened.value(QStringLiteral("quillory-school-store")), QStringLiteral("{\"v\":2}"));
    // A removed key reads as an empty optional, which is distinct from a stored empty string, and
    // contains() has to agree with it.
    QVERIFY(!reopened.value(QStringLiteral("quillory-gone")));
    QVERIFY(!reopened.contains(QStringLiteral("quillory-gone")));
}

void TestLocalSettingsStore::listsKeepOrderAndChangesAcrossReopening()
{
    using Item = LocalSettingsStore::ListItem;
    const QString queue = QStringLiteral("quillory-mutation-queue");
    // Flattens the items to texts such as "a=changed", so that one compare covers order, ids and
    // contents together.
    const auto idsAndTexts = [](const QList<Item> &items) {
        QStringList flat;
        for (const Item &item : items)
            flat << item.id + u'=' + item.text;
        return flat;
    };
    QStringList expected;
    {
        LocalSettingsStore settings(databasePath());
        QVERIFY(settings.setValue(queue, QStringLiteral("a value under the same name")));
        // The ids are appended out of alphabetical order on purpose. After b is removed the list
        // reads c, a, d, which neither sorting by id nor moving a replaced item to the end would
        // give.
        for (const QString &id :
             { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d") })
            QVERIFY(settings.appendListItem(queue, { id, QStringLiteral("text of ") + id }));
        QVERIFY(settings.replaceListItem(queue, { QStringLiteral("a"), QStringLiteral("changed") }));
        // Replacing an id that is not in the list counts as success but adds nothing: "unknown" is
        // absent from the expected list below.
        QVERIFY(settings.replaceListItem(queue, { QStringLiteral("unknown"), QStringLiteral("ignored") }));
        QVERIFY(settings.removeListItem(queue, QStringLiteral("b")));
        // A null text is accepted and reads back as empty, giving "x=" after reopening. It goes to
        // a list of its own, which must not mix with the queue.
        QVERIFY(settings.appendListItem(QStringLiteral("another list"), { QStringLiteral("x"), QString() }));
        expected = QStringList { QStringLiteral("c=text of c"), QStringLiteral("a=changed"),
                                 QStringLiteral("d=text of d") };
        QCOMPARE(idsAndTexts(settings.listItems(queue)), expected);
    }
    LocalSettingsStore reopened(databasePath());
    QCOMPARE(idsAndTexts(reopened.listItems(queue)), expected);
    QCOMPARE(idsAndTexts(reopened.listItems(QStringLiteral("another list"))),
             QStringList { QStringLiteral("x=") });
    // Values and lists are kept apart, so the value stored under the list's own name is untouched
    // by the list's changes.
    QCOMPARE(reopened.value(queue), QStringLiteral("a value under the same name"));

    // Appending after reopening goes to the end, and a whole new list replaces the old one.
    QVERIFY(reopened.appendListItem(queue, { QStringLiteral("e"), QStringLiteral("last") }));
    QCOMPARE(idsAndTexts(reopened.listItems(queue)).last(), QStringLiteral("e=last"));
    QVERIFY(reopened.replaceList(queue, { { QStringLiteral("z"), QStringLiteral("only") } }));
    // Opened while the earlier store is still open, so the replacement must already be committed
    // to the file and not wait for that store to close.
    LocalSettingsStore again(databasePath());
    QCOMPARE(idsAndTexts(again.listItems(queue)), QStringList { QStringLiteral("z=only") });
}

void TestLocalSettingsStore::keysWithPrefixListsInKeyOrder()
{
    LocalSettingsStore settings(databasePath());
    for (const char *key : { "quillory-cache:/term", "quillory-cache:/class:{}", "quillory-cachet",
                             "quillory-c", "quillory-cache:" })
        settings.setValue(QString::fromLatin1(key), QStringLiteral("x"));

    // The prefix ends in a colon, so "quillory-cachet" and "quillory-c" stay out, while the key
    // equal to the prefix itself counts as a match and sorts first. "/class:{}" comes before
    // "/term" although it was written after it.
    QCOMPARE(settings.keysWithPrefix(QStringLiteral("quillory-cache:")),
             QStringList({ QStringLiteral("quillory-cache:"), QStringLiteral("quillory-cache:/class:{}"),
                           QStringLiteral("quillory-cache:/term") }));
    QVERIFY(settings.keysWithPrefix(QStringLiteral("nothing")).isEmpty());
}

void TestLocalSettingsStore::filesAreReadableOnlyByTheUser()
{
#ifdef Q_OS_UNIX
    // The store has to stay open during the checks: SQLite normally removes the -wal and -shm
    // files when the last connection closes, and the existence check below would then fail.
    LocalSettingsStore settings(databasePath());
    QVERIFY(settings.setValue(QStringLiteral("quillory-secure-fallback:quillory_access_token"),
                              QStringLiteral("secret")));

    // Only the bits of the group and of others are tested. The user's own bits are left open,
    // since a folder needs the execute bit and a file does not.
    const QFileDevice::Permissions othersAndGroup = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString folder = QFileInfo(databasePath()).absolutePath();
    QVERIFY2(!(QFile::permissions(folder) & othersAndGroup), qPrintable(folder));
    for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        const QString path = databasePath() + suffix;
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY2(!(QFile::permissions(path) & othersAndGroup), qPrintable(path));
    }
#else
    QSKIP("File permission bits are a Unix matter");
#endif
}

void TestLocalSettingsStore::unusableLocationKeepsWorkingInMemory()
{
    // A file where the folder should be: nothing can be created below it.
    QFile blocker(m_folder->filePath(QStringLiteral("data")));
    // Opening for writing creates the empty file; closing it leaves it in place, so making a
    // folder named "data" has to fail.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The expected warning is registered before the store is built, because the constructor is
    // what logs it. Qt Test also fails the test if the message does not come.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^\\[localSettings\\] Local settings are unavailable")));
    LocalSettingsStore settings(databasePath());

    QVERIFY(!settings.isPersistent());
    // setValue() reports whether the value reached the disk, not whether it was taken: it returns
    // false here, yet the value can be read back and listed for as long as this store lives.
    QVERIFY(!settings.setValue(QStringLiteral("quillory-mutation-queue"), QStringLiteral("{}")));
    QCOMPARE(settings.value(QStringLiteral("quillory-mutation-queue")), QStringLiteral("{}"));
    QCOMPARE(settings.keysWithPrefix(QStringLiteral("quillory-")).size(), 1);
}

void TestLocalSettingsStore::unreadableFileIsKeptAsideAndReplaced()
{
    // No store has run yet to create the folder, so the test makes it before planting the bad
    // file.
    QVERIFY(QDir().mkpath(QFileInfo(databasePath()).absolutePath()));
    QFile garbage(databasePath());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // Text of one repeated letter lacks the header that an SQLite file begins with, so the file as
    // a whole is refused, unlike the single bad page in the damage test.
    garbage.write(QByteArray(8192, 'z'));
    garbage.close();

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[localSettings\\] The database file .* "
                                                           "cannot be read; keeping it aside")));
    {
        LocalSettingsStore settings(databasePath());
        QVERIFY(settings.isPersistent());
        QVERIFY(settings.setValue(QStringLiteral("quillory-school-store"), QStringLiteral("{}")));
    }
    LocalSettingsStore reopened(databasePath());
    QCOMPARE(reopened.value(QStringLiteral("quillory-school-store")), QStringLiteral("{}"));

    const QStringList kept = QDir(QFileInfo(databasePath()).absolutePath())
                                 .entryList({ QStringLiteral("quillory-settings.db.unreadable-*") });
    // Exactly one file is set aside: the second opening finds a good database and must not move it
    // away as well. The bytes compared below show that the original was kept unaltered.
    QCOMPARE(kept.size(), 1);
    QFile keptFile(QFileInfo(databasePath()).absolutePath() + QLatin1Char('/') + kept.first());
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), QByteArray(8192, 'z'));
}

namespace {

// The pages of one table's rows, in the order a scan reads them.
QList<qint64> leafPagesOf(const QString &path, const QString &table, qint64 &pageSize)
{
    QList<qint64> pages;
    const QString name = QStringLiteral("inspect-damage");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        database.open();
        QSqlQuery query(database);
        // Moves what is still in the write-ahead log into the main file and empties the log.
        // Otherwise SQLite could go on reading a good copy of a page from the log after the page
        // in the main file was overwritten.
        query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        query.exec(QStringLiteral("PRAGMA page_size"));
        pageSize = query.next() ? query.value(0).toLongLong() : 0;
        // dbstat lists the pages of each b-tree. A table small enough for one page has its root
        // page listed as the leaf. If SQLite was built without dbstat the query gives no rows, and
        // the caller's size check fails.
        query.exec(
            QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' AND pagetype = 'leaf' ORDER BY path")
                .arg(table));
        while (query.next())
            pages.append(query.value(0).toLongLong());
        query.finish();
        database.close();
    }
    // The connection may be removed only once no QSqlDatabase or QSqlQuery still refers to it,
    // which is why the work above sits in its own block.
    QSqlDatabase::removeDatabase(name);
    return pages;
}

// SQLite numbers pages from 1, so page 3 of a file with 4096-byte pages starts at (3 - 1) * 4096 =
// 8192. The file length stays the same, as the page lies inside it.
bool overwritePage(const QString &path, qint64 page, qint64 pageSize)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize)
        && file.write(QByteArray(pageSize, '\xA5')) == pageSize;
}

} // namespace

void TestLocalSettingsStore::damagedPageLosesOnlyItsOwnRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("damagedLeaf");
    QTest::addColumn<QStringList>("queueLeft");
    QTest::addColumn<bool>("settingsLeft");
    QTest::addColumn<QString>("noticeNames");
    const QStringList queue = { QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3"),
                                QStringLiteral("w4"), QStringLiteral("w5") };
    // Leaves count from 0, so leaf 2 is the third page and holds w3. mid(0, 2) gives w1 and w2,
    // mid(3) gives w4 and w5, and the notice speaks of one lost change.
    QTest::newRow("a page of the queue")
        << LocalSettingsStore::listsTable << 2 << QStringList { queue.mid(0, 2) + queue.mid(3) } << true
        << QStringLiteral("Could not be recovered: 1 change waiting to be sent.");
    // The three short values share a single page, so losing leaf 0 loses them together while the
    // queue, in its own table, keeps its five items.
    QTest::newRow("the page of the settings")
        << LocalSettingsStore::valuesTable << 0 << queue << false
        << QStringLiteral(
               "Could not be recovered: the saved sign-in (please sign in again); the school details");
}

void TestLocalSettingsStore::damagedPageLosesOnlyItsOwnRows()
{
    QFETCH(QString, table);
    QFETCH(int, damagedLeaf);
    QFETCH(QStringList, queueLeft);
    QFETCH(bool, settingsLeft);
    QFETCH(QString, noticeNames);
    const QString session = SecureStorage::fallbackPrefix + QStringLiteral("quillory_access_token");
    {
        LocalSettingsStore settings(databasePath());
        QVERIFY(settings.setValue(CredentialIndex::storageKey, QStringLiteral("{\"state\":{}}")));
        QVERIFY(settings.setValue(session, QStringLiteral("sealed-token")));
        QVERIFY(settings.setValue(SchoolStore::storageKey, QStringLiteral("{\"state\":{}}")));
        // Each queued write fills most of a page, so that one page holds one of them.
        for (int i = 1; i <= 5; ++i) {
            const QString id = QStringLiteral("w%1").arg(i);
            // With 4096-byte pages, two rows of about 3000 bytes do not fit on one page, so each
            // gets its own leaf and the leaf index picks the queued write that is lost.
            QVERIFY(settings.appendListItem(MutationQueue::storageKey, { id, id + QString(3000, u'x') }));
        }
    }
    qint64 pageSize = 0;
    const QList<qint64> leaves = leafPagesOf(databasePath(), table, pageSize);
    // Guards the at() below and prints how many leaves were found if the rows were not laid out as
    // the test assumes.
    QVERIFY2(leaves.size() > damagedLeaf, qPrintable(QString::number(leaves.size())));
    QVERIFY(overwritePage(databasePath(), leaves.at(damagedLeaf), pageSize));

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("cannot be read; keeping it aside")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Salvaged what could be read")));
    {
        LocalSettingsStore salvaged(databasePath());
        QVERIFY(salvaged.isPersistent());
        // A salvaged store is not fresh even though its file was newly written: callers can tell
        // it from a first start, and salvageReport() says what was lost.
        QVERIFY(!salvaged.isFresh());
        QVERIFY(salvaged.salvageReport());
        QVERIFY(salvaged.salvageReport()->lostAnything());
        const QString notice = settingsRecoveryNotice(*salvaged.salvageReport());
        QVERIFY2(notice.startsWith(QStringLiteral("The settings file on this computer was damaged.")),
                 qPrintable(notice));
        QVERIFY2(notice.contains(noticeNames), qPrintable(notice));
    }
    // What was salvaged is in the file now, and the file passes its check.
    LocalSettingsStore reopened(databasePath());
    // The report belongs to the opening that did the salvage. The next opening finds a sound file
    // and has nothing to report, so the notice is not repeated.
    QVERIFY(!reopened.salvageReport());
    QStringList queue;
    for (const LocalSettingsStore::ListItem &item : reopened.listItems(MutationQueue::storageKey)) {
        queue.append(item.id);
        QCOMPARE(item.text, item.id + QString(3000, u'x'));
    }
    QCOMPARE(queue, queueLeft);
    QCOMPARE(reopened.value(session).has_value(), settingsLeft);
    QCOMPARE(reopened.value(SchoolStore::storageKey).has_value(), settingsLeft);
    const QStringList kept = QDir(QFileInfo(databasePath()).absolutePath())
                                 .entryList({ QStringLiteral("quillory-settings.db.unreadable-*") });
    // The damaged file was set aside once, by the salvage, and not again by the second opening.
    QCOMPARE(kept.size(), 1);
}

namespace {

// SQLite's synchronous setting of the connection a store opened on path: 2 is FULL
// (each commit waits for the disk), 1 is NORMAL.
int synchronousSettingOf(const QString &path)
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // Passing false fetches the connection without opening it, so looking through the names
        // has no side effect on connections that are closed.
        QSqlDatabase connection = QSqlDatabase::database(name, false);
        // The setting belongs to a connection and not to the file, so a checkpoint connection on
        // the same path could give a different answer and is passed over.
        if (name.startsWith(QStringLiteral("quillory-checkpoint-")) || connection.databaseName() != path)
            continue;
        QSqlQuery query(connection);
        if (query.exec(QStringLiteral("PRAGMA synchronous")) && query.next())
            return query.value(0).toInt();
    }
    // No connection matched or the query failed. SQLite does not use -1 for this setting, so the
    // compare in the caller fails.
    return -1;
}

} // namespace

void TestLocalSettingsStore::onlyCopiesMayBeLostToAPowerCut()
{
    LocalSettingsStore settings(databasePath());
    QVERIFY(settings.isPersistent());
    // Settings include writes that exist nowhere else until they are sent, so their commits wait
    // for the disk. The offline database below holds copies and may use the faster NORMAL.
    QCOMPARE(synchronousSettingOf(databasePath()), 2);

    const QString copiesPath = m_folder->filePath(QStringLiteral("data/quillory-offline.db"));
    OfflineDatabase copies(copiesPath);
    QVERIFY(copies.open());
    QCOMPARE(synchronousSettingOf(copiesPath), 1);
}

void TestLocalSettingsStore::documentsRoundTrip()
{
    LocalSettingsStore settings(databasePath());
    const QString key = QStringLiteral("quillory-desktop-store");
    QVERIFY(!PersistedDocument::readState(settings, key));

    const QJsonObject state { { QStringLiteral("tabs"), QJsonArray { QStringLiteral("students") } } };
    QVERIFY(PersistedDocument::write(settings, key, state));
    // The exact text is compared to pin the stored form: compact, with the state wrapped beside a
    // version. QJsonObject keeps its keys sorted, so "state" comes before "version" on each run.
    QCOMPARE(settings.value(key), QStringLiteral("{\"state\":{\"tabs\":[\"students\"]},\"version\":0}"));
    QCOMPARE(PersistedDocument::readState(settings, key), state);

    const QJsonObject defaults { { QStringLiteral("tabs"), QJsonArray {} }, { QStringLiteral("active"), 1 } };
    const QJsonObject merged = PersistedDocument::readOverDefaults(settings, key, defaults);
    // A field present in the stored state wins over the default, so tabs stays ["students"] and is
    // not emptied, while active is missing from the state and comes from the defaults as 1.
    QCOMPARE(merged.value(QLatin1String("tabs")), state.value(QLatin1String("tabs")));
    QCOMPARE(merged.value(QLatin1String("active")), QJsonValue(1));
}

void TestLocalSettingsStore::badDocumentsAreIgnored_data()
{
    // Each row pairs a stored text with the reason expected in the warning. The rows go from text
    // that does not parse, through wrong shapes, to a well-formed document whose version is 3 and
    // not 0.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not json") << QStringLiteral("{\"state\":") << QStringLiteral("not JSON");
    QTest::newRow("a list") << QStringLiteral("[1,2]") << QStringLiteral("no state record");
    QTest::newRow("no state") << QStringLiteral("{\"version\":0}") << QStringLiteral("no state record");
    QTest::newRow("state not a record")
        << QStringLiteral("{\"state\":[],\"version\":0}") << QStringLiteral("no state record");
    QTest::newRow("other version") << QStringLiteral("{\"state\":{\"tabs\":[]},\"version\":3}")
                                   << QStringLiteral("unknown version");
}

void TestLocalSettingsStore::badDocumentsAreIgnored()
{
    QFETCH(QString, stored);
    QFETCH(QString, reason);
    LocalSettingsStore settings(databasePath());
    const QString key = QStringLiteral("quillory-desktop-store");
    settings.setValue(key, stored);
    const QJsonObject defaults { { QStringLiteral("tabs"), QJsonArray { QStringLiteral("dashboard") } } };

    // The reason is escaped so that it is matched as plain text inside the pattern.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[localSettings\\] Ignoring the stored "
                                                           "quillory-desktop-store - ")
                                            + QRegularExpression::escape(reason)));
    QCOMPARE(PersistedDocument::readOverDefaults(settings, key, defaults), defaults);
    // Ignoring a document must not erase or overwrite it: the stored text is still there after the
    // defaults were returned.
    QCOMPARE(settings.value(key), stored);
}

// Runs the tests with a QCoreApplication and no GUI. The .moc include after it is needed because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLocalSettingsStore)
#include "tst_localsettingsstore.moc"
