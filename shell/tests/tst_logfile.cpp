/*
 * Tests the rotating log file directly and then through the installed message handler. The first
 * two tests build their own RotatingLogFile with a limit of 100 bytes, small enough to rotate
 * after a few lines. The last one calls LogFile::install(), which changes the message handler for
 * the whole process. Each test works in a temporary folder of its own.
 */
#include "shell/logfile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The text ends in a newline, so without SkipEmptyParts the last entry would be an empty
    // string and not the last line.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Enabled from info upwards, so that a warning passes and a debug message does not.
Q_LOGGING_CATEGORY(lcSample, "quillory.sample", QtInfoMsg)

} // namespace

class TestLogFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rotatesBySizeAndKeepsTheNewest();
    void anUnwritableFolderLosesOnlyTheLog();
    void installedLogTakesTheProgramsMessages();
};

void TestLogFile::rotatesBySizeAndKeepsTheNewest()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"quillory.log"_s);
    RotatingLogFile log(path, 100, 2);
    // 20 lines of 20 bytes: five a file, so the first ten are gone by the end.
    for (int number = 0; number < 20; ++number)
        log.append(u"line %1 ............"_s.arg(number, 2, 10, QLatin1Char('0')).left(19));

    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList({ u"quillory.log"_s, u"quillory.log.1"_s, u"quillory.log.2"_s }));
    for (const QString &name : QStringList { path, path + u".1"_s, path + u".2"_s })
        QVERIFY2(QFileInfo(name).size() <= 100, qPrintable(name));
    QCOMPARE(linesOf(path).first(), u"line 15 ..........."_s);
    QCOMPARE(linesOf(path).last(), u"line 19 ..........."_s);
    QCOMPARE(linesOf(path + u".1"_s).first(), u"line 10 ..........."_s);
    QCOMPARE(linesOf(path + u".2"_s).first(), u"line 05 ..........."_s);
}

void TestLogFile::anUnwritableFolderLosesOnlyTheLog()
{
    QTemporaryDir folder;
    // A file where the log's folder should be.
    QFile blocker(folder.filePath(u"logs"_s));
    // With a plain file named "logs" in the way, "logs/quillory.log" cannot be opened, and each
    // append() returns without writing.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RotatingLogFile log(folder.filePath(u"logs/quillory.log"_s), 100, 2);
    for (int number = 0; number < 10; ++number)
        log.append(u"still running"_s);
    // Getting this far shows that no append() stopped the program; the check adds that the
    // blocking file was not replaced by a folder.
    QVERIFY(QFileInfo(folder.filePath(u"logs"_s)).isFile());
}

void TestLogFile::installedLogTakesTheProgramsMessages()
{
    QTemporaryDir folder;
    // The "logs" folder does not exist yet, so this also covers its creation.
    LogFile::install(folder.filePath(u"logs"_s));
    qCWarning(lcSample) << "The installation folder cannot be replaced";
    qCDebug(lcSample) << "not enabled, not written";

    const QStringList lines = linesOf(folder.filePath(u"logs/quillory.log"_s));
    // One line only: the category filters out the debug message before any handler is called.
    QCOMPARE(lines.size(), 1);
    // Only the end is compared, since the line starts with the current time.
    QVERIFY2(
        lines.first().endsWith(u" warning quillory.sample: The installation folder cannot be replaced"_s),
        qPrintable(lines.first()));
    // The first field, up to the first space, must parse as a timestamp.
    QVERIFY(QDateTime::fromString(lines.first().section(u' ', 0, 0), Qt::ISODateWithMs).isValid());
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
