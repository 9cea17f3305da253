#include "core/localsettingsstore.h"
#include "core/persisteddocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

    void documentsRoundTrip();
    void badDocumentsAreIgnored_data();
    void badDocumentsAreIgnored();

private:
    QString databasePath() const { return m_folder->filePath(QStringLiteral("data/quillory-settings.db")); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestLocalSettingsStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestLocalSettingsStore::valuesSurviveReopening()
{
    const QString awkwardKey = QStringLiteral("quillory-cache:/student:{\"limit\":500}");
    const QString value = QStringLiteral("{\"name\":\"Adébáyọ̀ ₦5,000\"}");
    {
        LocalSettingsStore settings(databasePath());
        QVERIFY(settings.isPersistent());
        QVERIFY(settings.setValue(awkwardKey, value));
        QVERIFY(settings.setValue(QStringLiteral("quillory-school-store"), QStringLiteral("{}")));
        QVERIFY(settings.setValue(QStringLiteral("quillory-school-store"), QStringLiteral("{\"v\":2}")));
        QVERIFY(settings.setValue(QStringLiteral("quillory-gone"), QStringLiteral("1")));
        QVERIFY(settings.remove(QStringLiteral("quillory-gone")));
        QCOMPARE(settings.value(awkwardKey), value);
    }

    LocalSettingsStore reopened(databasePath());
    QCOMPARE(reopened.value(awkwardKey), value);
    QCOMPARE(reopened.value(QStringLiteral("quillory-school-store")), QStringLiteral("{\"v\":2}"));
    QVERIFY(!reopened.value(QStringLiteral("quillory-gone")));
    QVERIFY(!reopened.contains(QStringLiteral("quillory-gone")));
}

void TestLocalSettingsStore::listsKeepOrderAndChangesAcrossReopening()
{
    using Item = LocalSettingsStore::ListItem;
    const QString queue = QStringLiteral("quillory-mutation-queue");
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
        for (const QString &id :
             { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d") })
            QVERIFY(settings.appendListItem(queue, { id, QStringLiteral("text of ") + id }));
        QVERIFY(settings.replaceListItem(queue, { QStringLiteral("a"), QStringLiteral("changed") }));
        QVERIFY(settings.replaceListItem(queue, { QStringLiteral("unknown"), QStringLiteral("ignored") }));
        QVERIFY(settings.removeListItem(queue, QStringLiteral("b")));
        QVERIFY(settings.appendListItem(QStringLiteral("another list"), { QStringLiteral("x"), QString() }));
        expected = QStringList { QStringLiteral("c=text of c"), QStringLiteral("a=changed"),
                                 QStringLiteral("d=text of d") };
        QCOMPARE(idsAndTexts(settings.listItems(queue)), expected);
    }
    LocalSettingsStore reopened(databasePath());
    QCOMPARE(idsAndTexts(reopened.listItems(queue)), expected);
    QCOMPARE(idsAndTexts(reopened.listItems(QStringLiteral("another list"))),
             QStringList { QStringLiteral("x=") });
    QCOMPARE(reopened.value(queue), QStringLiteral("a value under the same name"));

    // Appending after reopening goes to the end, and a whole new list replaces the old one.
    QVERIFY(reopened.appendListItem(queue, { QStringLiteral("e"), QStringLiteral("last") }));
    QCOMPARE(idsAndTexts(reopened.listItems(queue)).last(), QStringLiteral("e=last"));
    QVERIFY(reopened.replaceList(queue, { { QStringLiteral("z"), QStringLiteral("only") } }));
    LocalSettingsStore again(databasePath());
    QCOMPARE(idsAndTexts(again.listItems(queue)), QStringList { QStringLiteral("z=only") });
}

void TestLocalSettingsStore::keysWithPrefixListsInKeyOrder()
{
    LocalSettingsStore settings(databasePath());
    for (const char *key : { "quillory-cache:/term", "quillory-cache:/class:{}", "quillory-cachet",
                             "quillory-c", "quillory-cache:" })
        settings.setValue(QString::fromLatin1(key), QStringLiteral("x"));

    QCOMPARE(settings.keysWithPrefix(QStringLiteral("quillory-cache:")),
             QStringList({ QStringLiteral("quillory-cache:"), QStringLiteral("quillory-cache:/class:{}"),
                           QStringLiteral("quillory-cache:/term") }));
    QVERIFY(settings.keysWithPrefix(QStringLiteral("nothing")).isEmpty());
}

void TestLocalSettingsStore::filesAreReadableOnlyByTheUser()
{
#ifdef Q_OS_UNIX
    LocalSettingsStore settings(databasePath());
    QVERIFY(settings.setValue(QStringLiteral("quillory-secure-fallback:quillory_access_token"),
                              QStringLiteral("secret")));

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
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^\\[localSettings\\] Local settings are unavailable")));
    LocalSettingsStore settings(databasePath());

    QVERIFY(!settings.isPersistent());
    QVERIFY(!settings.setValue(QStringLiteral("quillory-mutation-queue"), QStringLiteral("{}")));
    QCOMPARE(settings.value(QStringLiteral("quillory-mutation-queue")), QStringLiteral("{}"));
    QCOMPARE(settings.keysWithPrefix(QStringLiteral("quillory-")).size(), 1);
}

void TestLocalSettingsStore::unreadableFileIsKeptAsideAndReplaced()
{
    QVERIFY(QDir().mkpath(QFileInfo(databasePath()).absolutePath()));
    QFile garbage(databasePath());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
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
    QCOMPARE(kept.size(), 1);
    QFile keptFile(QFileInfo(databasePath()).absolutePath() + QLatin1Char('/') + kept.first());
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), QByteArray(8192, 'z'));
}

void TestLocalSettingsStore::documentsRoundTrip()
{
    LocalSettingsStore settings(databasePath());
    const QString key = QStringLiteral("quillory-desktop-store");
    QVERIFY(!PersistedDocument::readState(settings, key));

    const QJsonObject state { { QStringLiteral("tabs"), QJsonArray { QStringLiteral("students") } } };
    QVERIFY(PersistedDocument::write(settings, key, state));
    QCOMPARE(settings.value(key), QStringLiteral("{\"state\":{\"tabs\":[\"students\"]},\"version\":0}"));
    QCOMPARE(PersistedDocument::readState(settings, key), state);

    const QJsonObject defaults { { QStringLiteral("tabs"), QJsonArray {} }, { QStringLiteral("active"), 1 } };
    const QJsonObject merged = PersistedDocument::readOverDefaults(settings, key, defaults);
    QCOMPARE(merged.value(QLatin1String("tabs")), state.value(QLatin1String("tabs")));
    QCOMPARE(merged.value(QLatin1String("active")), QJsonValue(1));
}

void TestLocalSettingsStore::badDocumentsAreIgnored_data()
{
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

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[localSettings\\] Ignoring the stored "
                                                           "quillory-desktop-store - ")
                                            + QRegularExpression::escape(reason)));
    QCOMPARE(PersistedDocument::readOverDefaults(settings, key, defaults), defaults);
    QCOMPARE(settings.value(key), stored);
}

QTEST_GUILESS_MAIN(TestLocalSettingsStore)
#include "tst_localsettingsstore.moc"
