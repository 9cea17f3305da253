#include "serialworker.h"

SerialWorker::SerialWorker(const QString &name)
    : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(name);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SerialWorker::~SerialWorker()
{
    // Queued after everything handed over so far, so that work runs first.
    QMetaObject::invokeMethod(
        m_context.get(), [thread = &m_thread] { thread->quit(); }, Qt::QueuedConnection);
    m_thread.wait();
}
