#pragma once

#include <QFile>
#include <QMutex>
#include <QString>

// The program's messages kept in a small file the user can send: on Windows a windowed
// program has no console, and its warnings would otherwise reach only a debugger. The file
// is rotated by size, the newest lines in `path`, older ones in "path.1", "path.2"…; the
// messages are the program's own log lines, which never carry a token or a password.
class RotatingLogFile final
{
public:
    RotatingLogFile(QString path, qint64 maximumBytes, int keptOlderFiles);

    // Appends one line, rotating first when it would make the file larger than allowed. A
    // file that cannot be written is given up silently: logging must never stop the program.
    void append(const QString &line);

private:
    void rotate();

    QMutex m_mutex;
    QString m_path;
    qint64 m_maximumBytes;
    int m_keptOlderFiles;
    QFile m_file;
};

namespace LogFile {

// "quillory.log" in the folder given, 1 MB a file and three older ones kept. Every message
// the program logs goes there as well as where it went before.
void install(const QString &folder);

// One line as the file holds it: UTC time, level, category, message.
QString lineFor(QtMsgType type, const char *category, const QString &message, const QDateTime &when);

} // namespace LogFile
