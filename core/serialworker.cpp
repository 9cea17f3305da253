#include "core/serialworker.h"

#include <QMetaObject>
#include <QPointer>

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
    post([thread = &m_thread] { thread->quit(); });
    m_thread.wait();
}

void SerialWorker::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

SerialWorker::Completion::Completion(SerialWorker &worker, QObject *context, std::function<void()> work)
    : m_worker(worker)
    , m_context(context)
    , m_work(std::move(work))
{ }

void SerialWorker::Completion::await_suspend(std::coroutine_handle<> waiting)
{
    // The resumption is posted to context's thread, and Qt drops the posted event
    // when context is destroyed first.
    QObject *context = m_context;
    m_worker.post([work = std::move(m_work), context, waiting] {
        work();
        QMetaObject::invokeMethod(
            context, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    });
}
