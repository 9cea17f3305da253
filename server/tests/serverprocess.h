#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The real quillory-server binary, run as a child process.
class ServerProcess final
{
public:
    ~ServerProcess();

    // Starts `--data dataDir --listen 127.0.0.1:0` plus the extra arguments and waits
    // for the "Listening on" line; false (with the output in `log()`) when it never comes.
    bool start(const QString &dataDir, const QStringList &extraArguments = {});
    int port() const { return m_port; }
    // Sends SIGTERM and waits for the exit; returns the exit code, or -1 on a crash or hang.
    int terminate();
    QString log() const;
    // The most memory the running server has held at once (VmHWM), in KiB; 0 when unknown.
    qint64 peakMemoryKiB() const;

    struct Run
    {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    // Runs the binary to its end with the given arguments (for --seed and bad options).
    static Run run(const QStringList &arguments);

private:
    QProcess m_process;
    int m_port = 0;
    QString m_output;
};
