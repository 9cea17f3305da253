/*
 * Launches a detached copy of the program and then asks the current one to quit.
 */
#include "shell/processservice.h"

#include "shell/shelllogging.h"

#include <QCoreApplication>
#include <QProcess>

bool ProcessService::restart()
{
    return restart(QCoreApplication::applicationFilePath());
}

bool ProcessService::restart(const QString &program)
{
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program's own name, which startDetached() takes separately.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    if (!QProcess::startDetached(program, arguments)) {
        qCWarning(lcShell) << "Could not start a new instance of the program; it keeps running";
        return false;
    }
    // Only asks the event loop to end, so the caller still receives the result.
    QCoreApplication::quit();
    return true;
}
