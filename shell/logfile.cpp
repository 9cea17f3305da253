/*
 * Writes log lines to a file of limited size and feeds it from Qt's message handling. install()
 * creates the one shared RotatingLogFile and then replaces the message handler; after that a
 * message is formatted by lineFor(), appended to the file and passed on to the previous handler.
 * append() holds a mutex, because Qt calls the handler on whichever thread logs.
 */
#include "shell/logfile.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<RotatingLogFile> installedFile;
QtMessageHandler handlerBefore = nullptr;

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return u"debug"_s;
    case QtInfoMsg:
        return u"info"_s;
    case QtWarningMsg:
        return u"warning"_s;
    case QtCriticalMsg:
        return u"critical"_s;
    case QtFatalMsg:
        return u"fatal"_s;
    }
    return u"message"_s;
}

void writeToFileToo(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (installedFile)
        installedFile->append(
            LogFile::lineFor(type, context.category, message, QDateTime::currentDateTimeUtc()));
    if (handlerBefore)
        handlerBefore(type, context, message);
}

} // namespace

RotatingLogFile::RotatingLogFile(QString path, qint64 maximumBytes, int keptOlderFiles)
    : m_path(std::move(path))
    , m_maximumBytes(maximumBytes)
    , m_keptOlderFiles(keptOlderFiles)
    , m_file(m_path)
{ }

void RotatingLogFile::append(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    const QMutexLocker locker(&m_mutex);
    if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    // An empty file is not rotated, so a single line longer than the limit is still written.
    // Reaching the limit exactly is allowed: with 100 bytes and 20-byte lines, the sixth line
    // rotates.
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_maximumBytes) {
        rotate();
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
    }
    m_file.write(bytes);
    m_file.flush();
}

// Called with m_mutex held; leaves m_file closed, so append() has to open it again.
void RotatingLogFile::rotate()
{
    m_file.close();
    const auto older = [this](int number) -> QString { return m_path + u"."_s + QString::number(number); };
    QFile::remove(older(m_keptOlderFiles));
    // Works from the oldest down, because QFile::rename() does not overwrite. With three kept, .3
    // is removed, .2 becomes .3, .1 becomes .2, and the log itself becomes .1.
    for (int number = m_keptOlderFiles - 1; number >= 1; --number)
        QFile::rename(older(number), older(number + 1));
    if (m_keptOlderFiles > 0)
        QFile::rename(m_path, older(1));
    else
        QFile::remove(m_path);
}

void LogFile::install(const QString &folder)
{
    // A second call changes nothing; replacing the handler twice would make writeToFileToo() its
    // own predecessor and recurse.
    if (installedFile || !QDir().mkpath(folder))
        return;
    constexpr qint64 maximumBytes = 1 << 20;
    constexpr int keptOlderFiles = 3;
    installedFile = std::make_unique<RotatingLogFile>(QDir(folder).filePath(u"quillory.log"_s), maximumBytes,
                                                      keptOlderFiles);
    handlerBefore = qInstallMessageHandler(writeToFileToo);
}

QString LogFile::lineFor(QtMsgType type, const char *category, const QString &message, const QDateTime &when)
{
    return u"%1 %2 %3: %4"_s.arg(when.toUTC().toString(Qt::ISODateWithMs), levelName(type),
                                 QString::fromLatin1(category ? category : "default"), message);
}
