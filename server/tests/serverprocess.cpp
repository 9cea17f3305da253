/*
 * Launches the server binary, learns its port from what it prints and reports how it ended.
 * start() returns once the server announces its address and leaves it running until terminate() or
 * the destructor, while run() waits for a command to finish and collects its exit code and output.
 */
#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int StartTimeoutMs = 10000;
constexpr int StopTimeoutMs = 20000;

QString binary()
{
    return QStringLiteral(QUILLORY_SERVER_BINARY);
}

} // namespace

ServerProcess::~ServerProcess()
{
    // Covers a test that ends without calling terminate(); waiting after the kill ensures the
    // process is gone before its QProcess is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool ServerProcess::start(const QString &dataDir, const QStringList &extraArguments)
{
    m_output.clear();
    m_port = 0;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the system choose a free port, so several servers can run at once; the number is
    // read back from the announced line.
    m_process.start(binary(),
                    QStringList { u"--data"_s, dataDir, u"--listen"_s, u"127.0.0.1:0"_s } + extraArguments);
    static const QRegularExpression listening(u"^Listening on http://127\\.0\\.0\\.1:(\\d+)$"_s,
                                              QRegularExpression::MultilineOption);
    const QDeadlineTimer deadline(StartTimeoutMs);
    // One deadline spans all the reads, so steady output without the expected line cannot stretch
    // the wait past ten seconds.
    while (!deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        const QRegularExpressionMatch match = listening.match(m_output);
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
    }
    // Error output is added only when the start fails, so log() can then show the reason.
    m_output += QString::fromUtf8(m_process.readAllStandardError());
    return false;
}

int ServerProcess::terminate()
{
    m_process.terminate();
    if (!m_process.waitForFinished(StopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished();
        return -1;
    }
    // A crash gives -1, as does a server that had to be killed after 20 seconds.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString ServerProcess::log() const
{
    return m_output;
}

qint64 ServerProcess::peakMemoryKiB() const
{
    QFile status(u"/proc/%1/status"_s.arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression peak(u"^VmHWM:\\s+(\\d+) kB$"_s, QRegularExpression::MultilineOption);
    // A line "VmHWM: 51200 kB" gives 51200; without a match the capture is empty and converts to
    // 0. The process must still be running, since its id is 0 after it ends.
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

ServerProcess::Run ServerProcess::run(const QStringList &arguments)
{
    QProcess process;
    process.start(binary(), arguments);
    Run result;
    if (!process.waitForFinished(StopTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}
