/*
 * Exercises the updater's version ordering, platform choice, address filter and number formatting
 * as plain function calls. Qt Test runs each `_data` slot first, then calls the slot of the same
 * name once per row. That slot fetches the row's values by column name and type, so both halves of
 * a pair must agree on these. Rows share no state, so their order has no effect on the results.
 */
#include "core/updaterrules.h"

#include <QJsonObject>
#include <QTest>

class TestUpdaterRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionsOrder_data();
    void versionsOrder();
    void platformEntry_data();
    void platformEntry();
    void downloadAddresses_data();
    void downloadAddresses();
    void byteSizes_data();
    void byteSizes();
    void percentages_data();
    void percentages();
};

void TestUpdaterRules::versionsOrder_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order"); // -1, 0, 1, or 2 when either is not a version

    // The tested slot also compares each valid pair the other way round, so a row covers both
    // directions and needs no mirrored twin.
    QTest::newRow("patch") << "1.1.1"
                           << "1.1.0" << 1;
    QTest::newRow("equal") << "1.1.0"
                           << "1.1.0" << 0;
    QTest::newRow("older minor") << "1.0.9"
                                 << "1.1.0" << -1;
    // As text "1.10.0" would sort below "1.9.0", because '1' comes before '9'; as numbers 10 beats
    // 9, so the expected answer is 1.
    QTest::newRow("numeric not textual") << "1.10.0"
                                         << "1.9.0" << 1;
    QTest::newRow("release above its pre-release") << "1.2.0"
                                                   << "1.2.0-rc.1" << 1;
    QTest::newRow("pre-release above the previous release") << "1.2.0-alpha"
                                                            << "1.1.0" << 1;
    // From here to "beta.11 < rc.1" the rows follow one rising chain, each showing a different
    // reason: fewer identifiers rank lower, numbers rank below words, words sort by character, and
    // numbers sort by value (2 before 11).
    QTest::newRow("alpha < alpha.1") << "1.0.0-alpha"
                                     << "1.0.0-alpha.1" << -1;
    QTest::newRow("alpha.1 < alpha.beta") << "1.0.0-alpha.1"
                                          << "1.0.0-alpha.beta" << -1;
    QTest::newRow("alpha.beta < beta") << "1.0.0-alpha.beta"
                                       << "1.0.0-beta" << -1;
    QTest::newRow("beta.2 < beta.11") << "1.0.0-beta.2"
                                      << "1.0.0-beta.11" << -1;
    QTest::newRow("beta.11 < rc.1") << "1.0.0-beta.11"
                                    << "1.0.0-rc.1" << -1;
    QTest::newRow("build metadata ignored") << "1.1.0+build.7"
                                            << "1.1.0" << 0;
    QTest::newRow("leading v") << "v1.2.0"
                               << "1.1.0" << 1;
    // A number part is either 0 or starts with a non-zero digit, so "01" makes the whole text
    // unparsable instead of being read as 1.
    QTest::newRow("leading zero") << "01.2.0"
                                  << "1.1.0" << 2;
    QTest::newRow("two parts") << "1.2"
                               << "1.1.0" << 2;
    QTest::newRow("empty") << ""
                           << "1.1.0" << 2;
}

void TestUpdaterRules::versionsOrder()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    const auto compared = UpdaterRules::compareVersions(left, right);
    // The marker 2 stands outside the real results. For such rows isNewer must be false as well,
    // so a malformed version is not offered as an update.
    if (order == 2) {
        QVERIFY2(!compared, qPrintable(left));
        QVERIFY(!UpdaterRules::isNewer(left, right));
        return;
    }
    QVERIFY(compared);
    // The comparison is with exactly -1, 0 or 1, so compareVersions has to reduce its result to
    // those values and not merely get the sign right.
    QCOMPARE(*compared, order);
    QCOMPARE(*UpdaterRules::compareVersions(right, left), -order);
    QCOMPARE(UpdaterRules::isNewer(left, right), order > 0);
}

void TestUpdaterRules::platformEntry_data()
{
    QTest::addColumn<QJsonObject>("platforms");
    QTest::addColumn<QString>("chosenUrl"); // empty when none fits

    // Builds an entry that has both fields choosePlatformEntry insists on; the signature's content
    // does not matter to the choice, only that it is not empty.
    const auto entry = [](const char *url) {
        return QJsonObject { { QStringLiteral("url"), QLatin1String(url) },
                             { QStringLiteral("signature"), QStringLiteral("sig") } };
    };
    QTest::newRow("plain key") << QJsonObject { { QStringLiteral("linux-x86_64"), entry("https://a/plain") } }
                               << "https://a/plain";
    // The keys tried are "linux-x86_64-tar.gz" and then "linux-x86_64", so the qualified entry
    // wins although the plain one is complete too.
    QTest::newRow("installer kind preferred")
        << QJsonObject { { QStringLiteral("linux-x86_64"), entry("https://a/plain") },
                         { QStringLiteral("linux-x86_64-tar.gz"), entry("https://a/kind") } }
        << "https://a/kind";
    QTest::newRow("other systems only")
        << QJsonObject { { QStringLiteral("windows-x86_64"), entry("https://a/win") },
                         { QStringLiteral("linux-aarch64"), entry("https://a/arm") } }
        << "";
    // An entry with an address but no signature counts as absent, even though its key matches.
    QTest::newRow("entry without signature")
        << QJsonObject { { QStringLiteral("linux-x86_64"),
                           QJsonObject { { QStringLiteral("url"), QStringLiteral("https://a/x") } } } }
        << "";
}

void TestUpdaterRules::platformEntry()
{
    QFETCH(QJsonObject, platforms);
    QFETCH(QString, chosenUrl);
    const auto chosen = UpdaterRules::choosePlatformEntry(
        platforms, UpdaterRules::platformKeys(QStringLiteral("linux-x86_64"), QStringLiteral("tar.gz")));
    // An empty chosenUrl means that no entry is expected, so presence is compared before the
    // address is read.
    QCOMPARE(chosen.has_value(), !chosenUrl.isEmpty());
    if (chosen)
        QCOMPARE(chosen->value(QLatin1String("url")).toString(), chosenUrl);
}

void TestUpdaterRules::downloadAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://updates.example.org/q.tar.gz" << true;
    QTest::newRow("http elsewhere") << "http://updates.example.org/q.tar.gz" << false;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/q.tar.gz" << true;
    QTest::newRow("http localhost") << "http://localhost/q.tar.gz" << true;
    QTest::newRow("file") << "file:///tmp/q.tar.gz" << false;
    // User information in the address leads to refusal even over https.
    QTest::newRow("credentials") << "https://user:pw@updates.example.org/q" << false;
    QTest::newRow("not an address") << "updates" << false;
}

void TestUpdaterRules::downloadAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(UpdaterRules::isAllowedDownloadUrl(url), allowed);
}

void TestUpdaterRules::byteSizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << "0 B";
    QTest::newRow("bytes") << qint64(512) << "512 B";
    QTest::newRow("just under a kilobyte") << qint64(1023) << "1023 B";
    QTest::newRow("one and a half KB") << qint64(1536) << "1.5 KB";
    QTest::newRow("exact MB drops .0") << qint64(1048576) << "1 MB";
    // 5557453 bytes are about 5.3000002 MB, which rounds to 5.3.
    QTest::newRow("rounded to one decimal") << qint64(5 * 1048576 + 314573) << "5.3 MB";
    QTest::newRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 << "3 GB";
    // GB is the last unit, so 2048 GB is not turned into 2 TB.
    QTest::newRow("beyond GB stays GB") << qint64(2048) * 1024 * 1024 * 1024 << "2048 GB";
}

void TestUpdaterRules::byteSizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(UpdaterRules::formatBytes(bytes), text);
}

void TestUpdaterRules::percentages_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    // A total of 0 means the size is unknown; the answer is 0 and no division takes place.
    QTest::newRow("unknown size") << qint64(5000) << qint64(0) << 0;
    QTest::newRow("rounded") << qint64(1) << qint64(3) << 33;
    QTest::newRow("rounded up") << qint64(2) << qint64(3) << 67;
    // 120 of 100 bytes would be 120 percent and is capped at 100.
    QTest::newRow("more than announced") << qint64(120) << qint64(100) << 100;
}

void TestUpdaterRules::percentages()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    QCOMPARE(UpdaterRules::downloadPercent(received, total), percent);
}

QTEST_GUILESS_MAIN(TestUpdaterRules)
#include "tst_updaterrules.moc"
