/*
 * Listens to two sources: the sync service's finished signal, and an application-wide event filter
 * that catches the sign-in screen's first paint. Both end in report(). A failed sync prints
 * nothing, and a flag keeps the paint line from repeating.
 */
#include "app/milestonereporter.h"

#include "core/syncservice.h"
#include "core/views/signinscreen.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>

bool MilestoneReporter::isRequested()
{
    return !qEnvironmentVariableIsEmpty("QUILLORY_REPORT_MILESTONES");
}

MilestoneReporter::MilestoneReporter(SyncService &sync, QObject *parent)
    : QObject(parent)
{
    connect(&sync, &SyncService::syncDownFinished, this, [](bool succeeded) {
        if (succeeded)
            report("sync-down-finished");
    });
    // Installed on the application object, the filter also sees widgets created later, so no
    // pointer to the sign-in screen is needed.
    QCoreApplication::instance()->installEventFilter(this);
}

bool MilestoneReporter::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_signInPainted && event->type() == QEvent::Paint && qobject_cast<SignInScreen *>(watched)) {
        m_signInPainted = true;
        // The frame is drawn once this event has been handled; report it on the next turn.
        QMetaObject::invokeMethod(
            this, [] { report("sign-in-painted"); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void MilestoneReporter::report(const char *milestone)
{
    std::printf("milestone %s\n", milestone);
    // Standard output to a pipe is buffered in blocks; without the flush the line would arrive
    // late and spoil the timing.
    std::fflush(stdout);
}
